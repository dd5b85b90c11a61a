/*
 * Browses, buys and unlocks in a three-vehicle garage, checking stored ownership, cash, animator
 * states and which objects show. The fixture writes the scene as JSON text, opens it with the
 * garage object inactive, binds the arrows to the garage's methods and only then activates it.
 * Each test therefore begins one frame after activation, while the arrows still refuse presses, so
 * the tests that browse or buy first run 3.1 seconds.
 */
#include <string>

#include "platform/components/animator.h"

#include "garage/busselectionbyozrin.h"
#include "menus/menus_fixture.h"

namespace {

using busline::busselectionbyozrin;

// The price list in SetUp is written out with three entries and the browsing test expects 2 as the
// last index, so another count means changing those too.
constexpr int kVehicles = 3;

class AnimatedGarage : public menus_tests::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::string objects = menuController() + R"(,{"id":"canvas","name":"canvas","components":[{"type":"Canvas"}]})";
        for (const char* dir : {"right", "left"}) objects += "," + button(dir, "canvas");
        std::string vehicles, specs;
        for (int i = 0; i < kVehicles; ++i) {
            const std::string n = std::to_string(i);
            // Each vehicle starts inactive, and its two state names end in its index: vehicle 2
            // has BusForward2 and busArrive2, which the browsing test reads back.
            objects += R"(,{"id":"v)" + n + R"(","name":"v)" + n + R"(","active":false,"components":[{"type":"Animator",
                "states":[{"name":"BusForward)" +
                       n + R"("},{"name":"busArrive)" + n + R"("}]}]})";
            objects += "," + plain("spec" + n, false);
            vehicles += std::string(i ? "," : "") + "\"#v" + n + "\"";
            specs += std::string(i ? "," : "") + "\"#spec" + n + "\"";
        }
        // Vehicles, spec panels and prices are listed in the same order, so one index picks all
        // three: index 2 is v2, spec2 and 900.
        objects += "," + plain("buy", false) + "," + plain("select", false) + "," + plain("notOk", false) + "," + label("price") +
                   R"(,{"id":"garage","name":"garage","active":false,"components":[{"type":"busselectionbyozrin",
                       "vehcanvas":"#canvas","vehicle":[)" +
                   vehicles + R"(],"SPEC":[)" + specs +
                   R"(],"buybutton":"#buy","selectbutton":"#select","notenoughcoipanel":"#notOk","priceholder":"#price:Text",
                       "priceofvehicle":[0,700,900]}]})";
        open(objects);
        // The arrows call the garage, as the scene binds them.
        wire("/canvas/right", "rightvehicle");
        wire("/canvas/left", "leftvehicle");
        find("/garage").setActive(true);
        frames(1);
    }
    // The listener keeps a Ref and asks it at each press, so a press that finds no garage does
    // nothing. Any method name other than rightvehicle ends up calling leftvehicle.
    void wire(const std::string& path, const std::string& method) {
        auto* garage = find("/garage").getComponent<busselectionbyozrin>();
        engine::Ref<busselectionbyozrin> target(garage);
        component<engine::Button>(path).onClick.addListener([target, method] {
            if (auto* g = target.get())
                method == "rightvehicle" ? g->rightvehicle() : g->leftvehicle();
        });
    }
    busselectionbyozrin& garage() { return *busselectionbyozrin::_instance; }
    bool press(const char* dir) { return component<engine::Button>(std::string("/canvas/") + dir).press(); }
    std::string state(int vehicle) { return component<engine::Animator>("/v" + std::to_string(vehicle)).currentState(); }
    // One digit per vehicle in index order, 1 where its spec panel is active: 001 means only
    // vehicle 2's panel shows.
    std::string specs() {
        std::string out;
        for (int i = 0; i < kVehicles; ++i) out += active("/spec" + std::to_string(i)) ? '1' : '0';
        return out;
    }
};

TEST_F(AnimatedGarage, OpeningBlocksTheButtonsForThreeSecondsAndVehicleZeroIsOwned) {
    EXPECT_TRUE(active("/v0"));
    EXPECT_TRUE(active("/select"));
    EXPECT_FALSE(active("/buy"));
    EXPECT_EQ(getInt("buyvehicle0"), 1);
    EXPECT_FALSE(press("right"));
    // The checks at 2.9 and 3.1 seconds bracket the three-second limit, so the test does not
    // depend on the exact frame on which the block ends.
    runFor(2.9);
    EXPECT_FALSE(press("right"));
    runFor(0.2);
    EXPECT_TRUE(press("right"));
    EXPECT_EQ(garage().currentvehicle, 1);
}

TEST_F(AnimatedGarage, BrowsingWrapsAtBothEndsAndIgnoresPressesWhileAVehicleDrivesIn) {
    runFor(3.1);
    ASSERT_TRUE(press("left"));  // before vehicle 0 comes the last one
    EXPECT_EQ(garage().currentvehicle, 2);
    EXPECT_EQ(state(0), "BusForward0");
    EXPECT_EQ(state(2), "busArrive2");
    EXPECT_EQ(specs(), "001");
    EXPECT_TRUE(active("/buy"));
    EXPECT_EQ(text("/price"), "900");

    EXPECT_FALSE(press("right"));  // within 3 s of the step
    EXPECT_EQ(garage().currentvehicle, 2);
    // The step started a new three-second block, and the vehicle left behind is switched off in
    // the same window: still active at 2.9 seconds, gone at 3.1.
    runFor(2.9);
    EXPECT_FALSE(press("left"));
    EXPECT_TRUE(active("/v0"));  // still driving out
    runFor(0.2);
    EXPECT_FALSE(active("/v0"));

    ASSERT_TRUE(press("right"));  // after the last vehicle comes 0
    EXPECT_EQ(garage().currentvehicle, 0);
    EXPECT_TRUE(active("/v0"));
    EXPECT_EQ(state(0), "busArrive0");
    EXPECT_EQ(specs(), "100");
    EXPECT_TRUE(active("/select"));
}

TEST_F(AnimatedGarage, BuyingNeedsThePriceAndUnlockingAllOpensEveryVehicle) {
    runFor(3.1);
    ASSERT_TRUE(press("right"));
    // Vehicle 1 costs 700, so 699 is one short and must change neither cash nor ownership; exactly
    // 700 is enough and leaves 0.
    setInt("TotalCash", 699);
    garage().buyvehicle();
    EXPECT_TRUE(active("/notOk"));
    EXPECT_EQ(getInt("buyvehicle1"), 0);
    EXPECT_EQ(cash(), 699);
    runFor(2.1);
    EXPECT_FALSE(active("/notOk"));
    setInt("TotalCash", 700);
    garage().buyvehicle();
    EXPECT_EQ(getInt("buyvehicle1"), 1);
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(text("/coins1"), "0");
    EXPECT_TRUE(active("/select"));

    // Vehicles 0 and 1 are already owned here, so vehicle 2 is the one that proves the unlock; the
    // loop also checks that the others stay owned.
    garage().unlockallvehicle();
    for (int i = 0; i < kVehicles; ++i) EXPECT_EQ(getInt(("buyvehicle" + std::to_string(i)).c_str()), 1);
}

}  // namespace
