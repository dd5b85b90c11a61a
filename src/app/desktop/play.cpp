/*
 * Runs the game in a window from start to exit code: checks for a display, claims the data folder,
 * builds the engine, opens the window, loads scene 0 and then loops. Each turn polls events,
 * advances the game, and presents and paces the frame. A failure before the loop prints its reason
 * and returns 1.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include <SDL.h>

#include "platform/core/printable.h"
#include "platform/core/saved_store.h"
#include "platform/core/scene_manager.h"
#include "platform/services/application.h"

#include "app/desktop/desktop.h"
#include "app/game/engine_factory.h"

namespace app::desktop {

std::string noDisplayMessage() {
    return "busline: no display to open the game's window on; run it headless with `busline run`";
}

// A variable set to an empty string counts as unset. SDL's video is started only as a trial and
// closed again; `why` is written only on failure.
bool available(std::string* why) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool hasDisplay = (x11 && *x11) || (wayland && *wayland) || (driver && *driver);
    if (hasDisplay && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return true;
    }
    if (why)
        *why = noDisplayMessage();
    return false;
}

int play(const PlayOptions& options) {
    std::string why;
    if (!available(&why)) {
        std::cerr << why << "\n";
        return 1;
    }
    engine::EngineConfig config;
    if (!options.contentDir.empty())
        config.contentDir = options.contentDir;
    config.dataDir = engine::SavedStore::resolveDataDir(options.dataDir);
    config.seed = options.seed.value_or(0);
    config.echoLog = false;
    // Held until the game has quit: no second copy writes the same store meanwhile.
    const auto claim = engine::DataDirLock::claim(*config.dataDir);
    if (claim.inUse) {
        std::cerr << "busline: " << claim.problem << "\n";
        return 1;
    }
    auto game = makeEngine(config);
    auto print = [&options](const engine::LogLine& l) {
        if (options.echoLog)
            std::cout << "[" << engine::logLevelName(l.level) << "] " << engine::printable(l.text) << "\n";
    };
    // These lines were logged before a listener was set, so they are printed from the log first.
    for (const auto& l : game->log().lines()) print(l);
    game->log().setListener(print);

    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    auto window = Window::open(*game, wo, &why);
    if (!window) {
        std::cerr << "busline: " << why << "\n";
        return 1;
    }
    if (!game->scenes().loadNow(0)) {
        std::cerr << "busline: scene 0 (" << engine::printable(game->scenes().scenePath(0).string())
                  << ") cannot be loaded; its problems are listed above\n";
        return 1;
    }
    auto* application = game->system<engine::Application>();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    int code = 0;
    while (window->pollEvents()) {
        auto now = Clock::now();
        // A long stall (a dragged window, a debugger) plays as one slow frame, not a burst.
        double dt = std::clamp(std::chrono::duration<double>(now - last).count(), 1e-4, 0.1);
        // The real time is stored, not the clamped step: after a 2 s stall the game advances 0.1 s
        // and the rest is dropped.
        last = now;
        game->frame(dt);
        const double played = std::chrono::duration<double>(Clock::now() - start).count();
        // Tested before the time limit, so a picture due in the last frame is still taken.
        if (options.screenshot && played >= options.screenshotAfter) {
            code = window->screenshot(*options.screenshot) ? 0 : 1;
            break;
        }
        window->present();
        if (application && application->quitRequested())
            break;
        // Zero or less means no limit.
        if (options.seconds > 0 && played >= options.seconds)
            break;
        window->pace();
    }
    // The window was opened on the game, so it goes first.
    window.reset();
    game.reset();  // the saved store is written out
    std::cout.flush();
    return code;
}

}  // namespace app::desktop
