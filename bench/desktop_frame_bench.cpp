// Frames per second of the desktop window: one whole frame (events, the engine's frame,
// drawing the scene and its user interface, swap) at 1280x720. Run it through
// scripts/bench-desktop, which pins it to 2 cores under Xvfb with Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#if BUSLINE_DESKTOP_BENCH

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/components/renderer.h"
#include "platform/core/scene_manager.h"

#include "app/desktop/desktop.h"
#include "app/desktop/gl.h"
#include "app/game/engine_factory.h"

namespace {

// Opens the window on a game with `config` and loads `scene`; false (the benchmark marked
// skipped) when there is no display or the scene cannot load.
bool open(benchmark::State& state, const engine::EngineConfig& config, int scene, std::unique_ptr<engine::Engine>& game,
          std::unique_ptr<app::desktop::Window>& window, const std::function<void(engine::Engine&)>& prepare = {}) {
    std::string why;
    if (app::desktop::available(&why)) {
        game = app::makeEngine(config);
        if (prepare)
            prepare(*game);
        app::desktop::WindowOptions wo;
        wo.audio = false;
        window = app::desktop::Window::open(*game, wo, &why);
        if (window && game->scenes().loadNow(scene)) {
            game->time().vSyncCount = 0;  // measure the drawing, not the display's refresh
            return true;
        }
        why = "cannot open the window or the scene: " + why;
    } else {
        why += " (run scripts/bench-desktop, which starts Xvfb)";
    }
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
    return false;
}

void frames(engine::Engine& game, app::desktop::Window& window, int n) {
    for (int i = 0; i < n; ++i) {
        window.pollEvents();
        game.frame(1.0 / 60);
        window.present();
    }
}

void measure(benchmark::State& state, engine::Engine& game, app::desktop::Window& window) {
    for (auto _ : state) {
        window.pollEvents();
        game.frame(1.0 / 60);
        window.present();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(game.objectCount());
}

void DesktopFrame(benchmark::State& state) {
    engine::EngineConfig config;
    config.contentDir = BUSLINE_DESKTOP_BENCH_CONTENT;
    config.echoLog = false;
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<app::desktop::Window> window;
    if (!open(state, config, static_cast<int>(state.range(0)), game, window))
        return;
    engine::RenderSettings::ambientLight = {0.32f, 0.32f, 0.34f, 1};
    frames(*game, *window, 10);
    measure(state, *game, *window);
}
// Scene 1 is the test menu (canvas-heavy), 2 the daytime driving level (3D-heavy).
BENCHMARK(DesktopFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The shipped game: the menu, and the sixth level of the Day, Night and parking series
// (no opening, so the bus stands on its road with the whole driving screen up).
void ShippedGameFrame(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    engine::EngineConfig config;  // the shipped content, on a data directory of its own
    config.dataDir = std::filesystem::temp_directory_path() / ("busline-bench-" + std::to_string(scene));
    config.echoLog = false;
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<app::desktop::Window> window;
    auto chooseLevel = [scene](engine::Engine& e) {  // before the scene reads the choice
        e.store().deleteAll();
        e.store().setInt("TypeToPlay", scene == 3 ? 1 : 0);
        e.store().setInt("ModeToPlay", scene == 4 ? 3 : 0);
        e.store().setInt("LevelToPlay", 5);
        e.store().setInt("ParkingLevelToPlay", 5);
    };
    if (!open(state, config, scene, game, window, chooseLevel))
        return;
    frames(*game, *window, 180);  // three seconds in, past the level's start
    measure(state, *game, *window);
}
// 1 menu, 2 a Day level, 4 a Night level, 3 a parking level.
BENCHMARK(ShippedGameFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

#else

namespace {
void DesktopFrame(benchmark::State& state) {
    state.SkipWithError("built without the desktop window (configure with -DBUSLINE_DESKTOP=ON)");
    for (auto _ : state) {
    }
}
BENCHMARK(DesktopFrame);
}  // namespace

#endif

BENCHMARK_MAIN();
