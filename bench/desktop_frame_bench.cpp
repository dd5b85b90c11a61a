// Whole frames of the desktop window at 1280x720: the window's events, the engine's frame,
// the 3D pass, the user interface pass and the swap. Run it through scripts/bench-desktop,
// which pins it to 2 cores under Xvfb with Mesa's llvmpipe.
//
// The driving cases play a shipped level as the player does: the start objective is taken
// from the keyboard (Tab to its button, Enter) and the throttle key is held down, so the
// bus moves along its road through the measured frames. Each case measures a fixed
// number of frames from the same point, so every repetition sees the same stretch.
//
// Counters, per frame: the split of the wall time (ms) between the game (events and the
// engine's frame: scripts, physics), the CPU side of the 3D and user interface passes, the
// wait for the GPU to finish each pass, and the swap; draw calls and triangles; the bus's
// mean speed (km/h) over the measured frames.
#include <benchmark/benchmark.h>

#if BUSLINE_DESKTOP_BENCH

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/components/renderer.h"
#include "platform/components/scenery_instances.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"

#include "app/desktop/desktop.h"
#include "app/game/engine_factory.h"
#include "level/game_manager.h"
#include "menus/main_menu_manager.h"
#include "state/scene_switch_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;
constexpr int kMeasuredFrames = 180;  // three seconds of play

void skip(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
}

// Opens the window on a game with `config` and loads `scene`; false (the benchmark marked
// skipped) when there is no display or the scene cannot load.
bool open(benchmark::State& state, const engine::EngineConfig& config, int scene, std::unique_ptr<engine::Engine>& game,
          std::unique_ptr<app::desktop::Window>& window, const std::function<void(engine::Engine&)>& prepare = {}) {
    std::string why;
    if (!app::desktop::available(&why)) {
        skip(state, why + " (run scripts/bench-desktop, which starts Xvfb)");
        return false;
    }
    game = app::makeEngine(config);
    if (prepare)
        prepare(*game);
    app::desktop::WindowOptions wo;
    wo.audio = false;
    // Each pass waits for the GPU before the next phase starts, so that the drawing is
    // timed where it is queued and the swap's time is the swap alone. Normal play does not
    // wait: there the GPU draws while the CPU goes on with the next frame.
    wo.finishEachPass = true;
    // The 3D view's scale when asked for (BUSLINE_SCENE_SCALE=1 draws it at the window's size).
    if (const char* scale = std::getenv("BUSLINE_SCENE_SCALE"))
        wo.sceneScale = std::strtof(scale, nullptr);
    window = app::desktop::Window::open(*game, wo, &why);
    if (!window || !game->scenes().loadNow(scene)) {
        skip(state, "cannot open the window or the scene: " + why);
        return false;
    }
    game->time().vSyncCount = 0;  // measure the drawing, not the display's refresh
    return true;
}

void frames(engine::Engine& game, app::desktop::Window& window, int n) {
    for (int i = 0; i < n; ++i) {
        window.pollEvents();
        game.frame(kFrame);
        window.present();
    }
}

void pushKey(SDL_Scancode key, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = key;
    SDL_PushEvent(&ev);
}

// A key tapped as the player taps it: down for one frame, then up.
void tap(engine::Engine& game, app::desktop::Window& window, SDL_Scancode key) {
    pushKey(key, true);
    frames(game, window, 1);
    pushKey(key, false);
    frames(game, window, 1);
}

double ms(double seconds) {
    return seconds * 1000;
}

// Runs the measured frames and reports the counters. `bus`, when there is one, gives the
// mean speed over them.
void measure(benchmark::State& state, engine::Engine& game, app::desktop::Window& window, engine::GameObject* bus = nullptr) {
    double gameTime = 0, sceneCpu = 0, sceneGpu = 0, uiCpu = 0, uiGpu = 0, swap = 0;
    double draws = 0, triangles = 0, shadowDraws = 0;
    engine::Ref<engine::GameObject> busRef(bus);
    const engine::Vector3 from = bus ? bus->transform().position() : engine::Vector3{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        window.pollEvents();
        game.frame(kFrame);
        gameTime += std::chrono::duration<double>(Clock::now() - start).count();
        window.present();
        const app::desktop::FrameStats& f = window.frameStats();
        sceneCpu += f.scene - f.sceneWait;
        sceneGpu += f.sceneWait;
        uiCpu += f.uiBuild + f.ui - f.uiWait;
        uiGpu += f.uiWait;
        swap += f.swap;
        draws += static_cast<double>(f.drawCalls());
        triangles += static_cast<double>(f.triangles());
        shadowDraws += static_cast<double>(f.shadowDraws);
    }
    using benchmark::Counter;
    auto perFrame = [&state](const char* name, double total) { state.counters[name] = Counter(total, Counter::kAvgIterations); };
    state.counters["fps"] = Counter(static_cast<double>(state.iterations()), Counter::kIsRate);
    perFrame("game_ms", ms(gameTime));
    perFrame("3d_ms", ms(sceneCpu));
    perFrame("3d_gpu_ms", ms(sceneGpu));
    perFrame("ui_ms", ms(uiCpu));
    perFrame("ui_gpu_ms", ms(uiGpu));
    perFrame("swap_ms", ms(swap));
    perFrame("draws", draws);
    perFrame("tris", triangles);
    perFrame("shadow_draws", shadowDraws);
    state.counters["objects"] = static_cast<double>(game.objectCount());
    state.counters["scale"] = static_cast<double>(window.frameStats().sceneScale);
    if (engine::GameObject* b = busRef.get()) {
        const double metres = (b->transform().position() - from).magnitude();
        state.counters["kmh"] = metres / (static_cast<double>(state.iterations()) * kFrame) * 3.6;
        if (metres < 1)  // a parked frame is not what this case is for
            state.SkipWithError("the bus did not move with the throttle held");
    }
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
BENCHMARK(DesktopFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kMeasuredFrames);

// The daytime test level with 10,000 small buildings on a 500 m square around the camera,
// as objects with a renderer each (arg 0) or as the instances of one scenery component,
// each a solid box as the game's scenery is (arg 1): the draw calls and the time one
// instanced draw per chunk saves.
void DesktopInstances(benchmark::State& state) {
    engine::EngineConfig config;
    config.contentDir = BUSLINE_DESKTOP_BENCH_CONTENT;
    config.echoLog = false;
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<app::desktop::Window> window;
    if (!open(state, config, 2, game, window))
        return;
    engine::RenderSettings::ambientLight = {0.32f, 0.32f, 0.34f, 1};
    const bool instanced = state.range(0) != 0;
    const std::vector<engine::Color> palette{{0.6f, 0.6f, 0.62f, 1}, {0.7f, 0.35f, 0.25f, 1}, {0.85f, 0.8f, 0.7f, 1}};
    engine::GameObject& root = game->createObject("Town");
    auto* scenery = instanced ? &root.addComponent<engine::SceneryInstances>() : nullptr;
    if (scenery) {
        scenery->palette = palette;
        scenery->collide = true;
    }
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const float x = static_cast<float>(i) * 5 - 250, z = static_cast<float>(j) * 5 - 250;
            const float h = 3.0f + static_cast<float>((i * 7 + j * 3) % 10);
            const auto colour = static_cast<std::size_t>((i + j) % 3);
            if (scenery) {
                scenery->instances.insert(scenery->instances.end(),
                                          {x, h / 2, z, static_cast<float>((i * j) % 90), 3, h, 3, static_cast<float>(colour)});
                continue;
            }
            engine::GameObject& g = game->createObject("Building", &root.transform());
            g.transform().setPosition({x, h / 2, z});
            g.transform().setEulerAngles({0, static_cast<float>((i * j) % 90), 0});
            auto& r = g.addComponent<engine::Renderer>();
            r.size = {3, h, 3};
            r.color = palette[colour];
        }
    if (scenery)
        scenery->fieldsChanged();
    frames(*game, *window, 10);
    measure(state, *game, *window);
}
BENCHMARK(DesktopInstances)
    ->ArgName("instanced")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kMeasuredFrames);

// A screen of the shipped game.
struct Screen {
    enum class Kind { Menu, Garage, Drive };
    Kind kind;
    int scene;
    int type;  // TypeToPlay: 0 a driving level, 1 a parking level
    int mode;  // ModeToPlay
    const char* levelsCompleted;
};
constexpr int kLevel = 5;  // the sixth level of its series

void ShippedGameFrame(benchmark::State& state, Screen screen) {
    engine::EngineConfig config;  // the shipped content, on a data directory of its own
    config.dataDir = std::filesystem::temp_directory_path() /
                     ("busline-bench-" + std::to_string(screen.scene) + "-" + std::to_string(screen.mode));
    config.echoLog = false;
    std::unique_ptr<engine::Engine> game;
    std::unique_ptr<app::desktop::Window> window;
    auto chooseLevel = [&screen](engine::Engine& e) {  // before the scene reads the choice
        e.store().deleteAll();
        e.store().setInt("TypeToPlay", screen.type);
        e.store().setInt("ModeToPlay", screen.mode);
        e.store().setInt(screen.type == 1 ? "ParkingLevelToPlay" : "LevelToPlay", kLevel);
        if (screen.levelsCompleted)
            e.store().setInt(screen.levelsCompleted, kLevel);
    };
    if (!open(state, config, screen.scene, game, window, chooseLevel))
        return;
    if (screen.kind != Screen::Kind::Drive) {
        frames(*game, *window, 2);
        if (auto* menu = game->findObjectOfType<busline::MainMenuManager>())
            menu->CreateProfile();  // past the first launch's name screen
        if (screen.kind == Screen::Kind::Garage) {
            auto* modules = game->findObjectOfType<busline::sceneSwitchManager>();
            if (!modules)
                return skip(state, "the menu has no screen switcher");
            modules->turnOnModule(1);
        }
        frames(*game, *window, 60);
        return measure(state, *game, *window);
    }
    // The level's opening plays out (without drawing it) up to the start objective.
    auto* level = game->findObjectOfType<busline::GameManager>();
    if (!level)
        return skip(state, "the level has no game manager");
    auto objectiveUp = [level] {
        engine::GameObject* panel = level->startGameObjectivePanel.get();
        return panel && panel->activeInHierarchy();
    };
    for (int i = 0; i < 60 * 60 && !objectiveUp(); ++i) game->frame(kFrame);
    if (!objectiveUp())
        return skip(state, "the start objective never showed");
    frames(*game, *window, 2);
    tap(*game, *window, SDL_SCANCODE_TAB);  // to the objective's button
    tap(*game, *window, SDL_SCANCODE_RETURN);
    if (objectiveUp())
        return skip(state, "the keyboard did not take the start objective");
    pushKey(SDL_SCANCODE_UP, true);  // the throttle, held from here on
    frames(*game, *window, 30);
    measure(state, *game, *window, busline::GameManager::CurrentBus.get());
}

#define BUSLINE_SCREEN(name, ...)                                  \
    BENCHMARK_CAPTURE(ShippedGameFrame, name, Screen{__VA_ARGS__}) \
        ->Unit(benchmark::kMillisecond)                            \
        ->UseRealTime()                                            \
        ->Iterations(kMeasuredFrames)

using Kind = Screen::Kind;
BUSLINE_SCREEN(menu, Kind::Menu, 1, 0, 0, nullptr);
BUSLINE_SCREEN(garage, Kind::Garage, 1, 0, 0, nullptr);
BUSLINE_SCREEN(day, Kind::Drive, 2, 0, 0, "DayLevelsCompleted");
BUSLINE_SCREEN(snow, Kind::Drive, 2, 0, 2, "SnowLevelsCompleted");
BUSLINE_SCREEN(night, Kind::Drive, 4, 0, 3, "NightLevelsCompleted");
BUSLINE_SCREEN(beach, Kind::Drive, 6, 0, 4, nullptr);
BUSLINE_SCREEN(parking, Kind::Drive, 3, 1, 0, "ParkingDayLevelsCompleted");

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
