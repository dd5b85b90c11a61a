/*
 * Starts the command-line runner. With BUSLINE_HAS_DESKTOP it passes a Frontend that can play the
 * game and open a window for a scenario; otherwise it passes an empty one.
 */
#include "app/headless/commands.h"
#include "app/headless/frontend.h"

#ifdef BUSLINE_HAS_DESKTOP
#include "app/desktop/desktop.h"
#endif

namespace {

#ifdef BUSLINE_HAS_DESKTOP
// The scenario runner's window: the desktop window on the scenario's own engine.
class DesktopScenarioWindow : public app::headless::ScenarioWindow {
public:
    explicit DesktopScenarioWindow(std::unique_ptr<app::desktop::Window> window) : window_(std::move(window)) {}
    // Pending window events are handled before the frame is shown.
    void afterFrame() override {
        window_->pollEvents();
        window_->present();
    }
    bool screenshot(const std::filesystem::path& file, std::string* error) override {
        if (window_->screenshot(file))
            return true;
        // The caller may pass null when it does not want the reason.
        if (error)
            *error = "the window could not be written as a PNG";
        return false;
    }

private:
    std::unique_ptr<app::desktop::Window> window_;
};

app::headless::Frontend desktopFrontend() {
    app::headless::Frontend f;
    f.play = app::desktop::play;
    // On failure the null window is passed on, and error has already been handed to open. On
    // success the adapter takes ownership of the window.
    f.openWindow = [](engine::Engine& engine, std::string* error) -> std::unique_ptr<app::headless::ScenarioWindow> {
        auto window = app::desktop::Window::open(engine, {}, error);
        if (!window)
            return nullptr;
        return std::make_unique<DesktopScenarioWindow>(std::move(window));
    };
    return f;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef BUSLINE_HAS_DESKTOP
    return app::headless::runCommandLine(argc, argv, desktopFrontend());
#else
    return app::headless::runCommandLine(argc, argv, {});
#endif
}
