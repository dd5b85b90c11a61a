/*
 * Checks the Device service's memory size and vibration count, and what the device:: functions
 * answer once the service is gone.
 */
#include "platform/services/device.h"

#include "platform/services/services_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

class DeviceTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        installServices(e());
    }
    Device& dev() { return *e().system<Device>(); }
};

TEST_F(DeviceTest, MemorySizeDefaultsTo4096AndCanBeSet) {
    EXPECT_EQ(device::systemMemorySize(), 4096);
    dev().setSystemMemorySize(1000);
    EXPECT_EQ(device::systemMemorySize(), 1000);
    EXPECT_EQ(e().log().lines().size(), 0u);

    // A size of zero or less is refused, not corrected: the earlier 1000 stays. The log is cleared
    // each time so that one line means one refusal.
    for (int bad : {0, -512}) {
        e().log().clear();
        dev().setSystemMemorySize(bad);
        EXPECT_EQ(device::systemMemorySize(), 1000) << bad;
        EXPECT_EQ(e().log().lines().size(), 1u) << bad;
    }

    restart();  // a new process starts from the default again
    installServices(e());
    EXPECT_EQ(device::systemMemorySize(), 4096);
}

TEST_F(DeviceTest, VibrationsAreCounted) {
    EXPECT_EQ(dev().vibrations(), 0);
    device::vibrate();
    device::vibrate();
    EXPECT_EQ(dev().vibrations(), 2);
}

TEST_F(DeviceTest, WithoutTheServiceVibrateLogsAndMemoryAnswersTheDefault) {
    // No installServices() follows, so dev() can't be used here; only the free functions still
    // answer.
    restart();
    device::vibrate();
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_EQ(device::systemMemorySize(), Device::kDefaultMemoryMB);
    EXPECT_FALSE(device::deviceModel().empty());
}

}  // namespace
