#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/headless/play_options.h"

namespace engine {
class Engine;
}

// What the command line needs from a front end with a window. The headless runner knows
// nothing of windows; the `busline` binary hands it these when it was built with one.
namespace app::headless {

// A window showing a scenario's engine as it runs (`busline scenario --window`).
class ScenarioWindow {
public:
    virtual ~ScenarioWindow() = default;
    // After every frame: takes the window's events and shows the frame.
    virtual void afterFrame() = 0;
    // Writes what the window shows as a PNG; false with `error` set when it cannot.
    virtual bool screenshot(const std::filesystem::path& file, std::string* error) = 0;
};

struct Frontend {
    // Empty in a build without a window.
    // `busline` / `busline play`: answers the exit code.
    std::function<int(const PlayOptions&)> play;
    // Null (with `error` set) when no window can be opened here.
    std::function<std::unique_ptr<ScenarioWindow>(engine::Engine&, std::string* error)> openWindow;
};

}  // namespace app::headless
