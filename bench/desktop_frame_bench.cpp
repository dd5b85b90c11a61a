// Frames per second of the desktop window: one whole frame (events, the engine's frame,
// drawing the scene and its user interface, swap) at 1280x720. Run it through
// scripts/bench-desktop, which pins it to 2 cores under Xvfb with Mesa's llvmpipe.
#include <benchmark/benchmark.h>

#if BUSLINE_DESKTOP_BENCH

#include <cstdlib>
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
