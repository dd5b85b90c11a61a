#pragma once

#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace engine {

// The device the game runs on, as far as the scripts ask: its memory (the ad system skips
// low-memory devices), vibration on a crash, and its model name. The values are settable so
// that tests and the scenario runner can play any device.
class Device : public System {
public:
    static constexpr int kDefaultMemoryMB = 4096;
    static constexpr std::string_view kDefaultModel = "Desktop PC";

    explicit Device(Engine& engine) : engine_(engine) {}

    // System memory in megabytes.
    int systemMemorySize() const { return memoryMB_; }
    // A size below 1 MB is refused with a warning.
    void setSystemMemorySize(int megabytes);

    // Counted only; a front end may buzz a pad or flash the window.
    void vibrate();
    int vibrations() const { return vibrations_; }

    const std::string& deviceModel() const { return model_; }
    void setDeviceModel(std::string model);

private:
    Engine& engine_;
    int memoryMB_ = kDefaultMemoryMB;
    int vibrations_ = 0;
    std::string model_{kDefaultModel};
};

// What scripts call. Without a running engine or an installed Device these answer the
// defaults; vibrate() then logs one error line.
namespace device {
int systemMemorySize();
void vibrate();
std::string deviceModel();
}  // namespace device

}  // namespace engine
