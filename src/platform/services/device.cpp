/*
 * Keeps settable values for the device and lets scripts reach them through free functions, which
 * look up the installed service anew on each call. A value that is refused leaves the earlier one
 * in place. The getters need neither an engine nor a service, as they fall back to the class's
 * constants.
 */
#include "platform/services/device.h"

#include <utility>

#include <fmt/format.h>

namespace engine {

void Device::setSystemMemorySize(int megabytes) {
    if (megabytes < 1) {
        engine_.log().warning(
            fmt::format("Device.setSystemMemorySize: {} MB is not a memory size; kept {} MB", megabytes, memoryMB_));
        return;
    }
    memoryMB_ = megabytes;
}

void Device::vibrate() {
    ++vibrations_;
}

void Device::setDeviceModel(std::string model) {
    if (model.empty()) {
        engine_.log().warning("Device.setDeviceModel: empty model name ignored");
        return;
    }
    model_ = std::move(model);
}

namespace device {
namespace {
Device* quietService() {
    Engine* e = Engine::currentOrNull();
    return e ? e->system<Device>() : nullptr;
}
}  // namespace

int systemMemorySize() {
    auto* d = quietService();
    return d ? d->systemMemorySize() : Device::kDefaultMemoryMB;
}

void vibrate() {
    if (auto* d = quietService()) {
        // With no engine there is no log to write to either, so the call does nothing.
        d->vibrate();
    } else if (Engine* e = Engine::currentOrNull()) {
        e->log().error("Device.vibrate: no device service installed");
    }
}

std::string deviceModel() {
    auto* d = quietService();
    return d ? d->deviceModel() : std::string(Device::kDefaultModel);
}

}  // namespace device
}  // namespace engine
