// Frames per second of the desktop window: one whole frame (events, the engine's frame,
// drawing the scene and its user interface, swap) at 1280x720. Run it through
// scripts/bench-desktop, which pins it to 2 cores under Xvfb with Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#if BUSLINE_DESKTOP_BENCH

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/components/renderer.h"
#include "platform/core/scene_manager.h"

#include "app/desktop/desktop.h"
#include "app/desktop/gl.h"
#include "app/engine_factory.h"

namespace {

void DesktopFrame(benchmark::State& state) {
    std::string why;
    if (!app::desktop::available(&why)) {
        state.SkipWithError((why + " (run scripts/bench-desktop, which starts Xvfb)").c_str());
        for (auto _ : state) {
        }
        return;
    }
    engine::EngineConfig config;
    config.contentDir = BUSLINE_DESKTOP_BENCH_CONTENT;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    app::desktop::WindowOptions wo;
    wo.audio = false;
    auto window = app::desktop::Window::open(*game, wo, &why);
    if (!window || !game->scenes().loadNow(static_cast<int>(state.range(0)))) {
        state.SkipWithError(("cannot open the window or the scene: " + why).c_str());
        for (auto _ : state) {
        }
        return;
    }
    game->time().vSyncCount = 0;  // measure the drawing, not the display's refresh
    engine::RenderSettings::ambientLight = {0.32f, 0.32f, 0.34f, 1};
    for (int i = 0; i < 10; ++i) {
        window->pollEvents();
        game->frame(1.0 / 60);
        window->present();
    }
    for (auto _ : state) {
        window->pollEvents();
        game->frame(1.0 / 60);
        window->present();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(game->objectCount());
}
// Scene 1 is the test menu (canvas-heavy), 2 the daytime driving level (3D-heavy).
BENCHMARK(DesktopFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The shipped game: the menu, and the sixth level of the Day, Night and parking series
// (no opening, so the bus stands on its road with the whole driving screen up).
void ShippedGameFrame(benchmark::State& state) {
    std::string why;
    if (!app::desktop::available(&why)) {
        state.SkipWithError((why + " (run scripts/bench-desktop, which starts Xvfb)").c_str());
        for (auto _ : state) {
        }
        return;
    }
    const int scene = static_cast<int>(state.range(0));
    engine::EngineConfig config;  // the shipped content, on a data directory of its own
    config.dataDir = std::filesystem::temp_directory_path() / ("busline-bench-" + std::to_string(scene));
    config.echoLog = false;
    auto game = app::makeEngine(config);
    game->store().deleteAll();
    game->store().setInt("TypeToPlay", scene == 3 ? 1 : 0);
    game->store().setInt("ModeToPlay", scene == 4 ? 3 : 0);
    game->store().setInt("LevelToPlay", 5);
    game->store().setInt("ParkingLevelToPlay", 5);
    app::desktop::WindowOptions wo;
    wo.audio = false;
    auto window = app::desktop::Window::open(*game, wo, &why);
    if (!window || !game->scenes().loadNow(scene)) {
        state.SkipWithError(("cannot open the window or the scene: " + why).c_str());
        for (auto _ : state) {
        }
        return;
    }
    game->time().vSyncCount = 0;
    for (int i = 0; i < 180; ++i) {  // three seconds in, past the level's start
        window->pollEvents();
        game->frame(1.0 / 60);
        window->present();
    }
    for (auto _ : state) {
        window->pollEvents();
        game->frame(1.0 / 60);
        window->present();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(game->objectCount());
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
