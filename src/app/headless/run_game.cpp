/*
 * Launches scene 0 of the game and steps it at a fixed time step until the asked-for time has
 * passed or the game quits, sending its log lines to `out` and its own complaints to `err`. The
 * data directory is claimed before the engine is built and stays claimed until the function
 * returns. The engine is destroyed before the figures are printed. A claim in use, a missing scene
 * 0 or one that does not load returns 1.
 */
#include <chrono>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "platform/core/printable.h"
#include "platform/core/saved_store.h"
#include "platform/core/scene_manager.h"
#include "platform/services/application.h"

#include "app/game/engine_factory.h"
#include "app/headless/commands.h"

namespace app::headless {

namespace fs = std::filesystem;

int runGame(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    engine::EngineConfig config;
    config.contentDir = options.contentDir;
    config.dataDir = engine::SavedStore::resolveDataDir(options.dataDir);
    config.seed = options.seed.value_or(0);
    config.echoLog = false;
    // Held until the game has quit: no second copy writes the same store meanwhile.
    const auto claim = engine::DataDirLock::claim(*config.dataDir);
    if (claim.inUse) {
        err << "busline run: " << claim.problem << "\n";
        return 1;
    }

    // The log quotes names and strings from the scene files: shown escaped.
    auto print = [&out](const engine::LogLine& l) {
        out << "[" << engine::logLevelName(l.level) << "] " << engine::printable(l.text) << "\n";
    };
    auto game = makeEngine(config);
    // Scene 0 is the game's: its engine knows which file that is.
    const fs::path scene0 = game->scenes().scenePath(0);
    std::error_code ec;
    if (!fs::is_regular_file(scene0, ec)) {
        err << engine::printable(fmt::format("busline run: there is no scene 0 to launch ({} does not exist)", shownPath(scene0)))
            << "\n";
        return 1;
    }
    // Lines logged while the engine was being built came before there was a listener, so they are
    // printed first and the listener takes over from there.
    for (const auto& l : game->log().lines()) print(l);
    game->log().setListener(print);

    if (!game->scenes().loadNow(0)) {
        out.flush();
        err << engine::printable(
                   fmt::format("busline run: scene 0 ({}) cannot be loaded; its problems are listed above", shownPath(scene0)))
            << "\n";
        return 1;
    }

    const double dt = 1.0 / options.fps;
    // The run is counted in whole frames: 2.5 s at 60 frames per second is 150 frames.
    const long long frames = std::llround(options.seconds * options.fps);
    auto* application = game->system<engine::Application>();
    auto start = std::chrono::steady_clock::now();
    long long ran = 0;
    for (; ran < frames; ++ran) {
        // Each frame waits for its own moment counted from `start`, so one late frame does not
        // push back those after it.
        if (options.realtime)
            std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(ran) * dt));
        game->frame(dt);
        if (application && application->quitRequested()) {
            // The break skips the loop's own increment, so the frame in which the game quit is
            // counted here.
            ++ran;
            out << "[busline] the game asked to quit\n";
            break;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    game.reset();  // quits cleanly: the store is written out
    if (options.stats) {
        double simulated = static_cast<double>(ran) * dt;
        out << fmt::format("stats: {} frames, {:.3f} s simulated, {:.3f} s wall, {:.1f}x real time\n", ran, simulated, wall,
                           simulated / std::max(wall, 1e-9));
    }
    out.flush();
    return 0;
}

}  // namespace app::headless
