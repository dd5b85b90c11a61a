// How the frame cost grows with the world: a shipped driving level (the saved choice of
// type 0, mode 0, level 7, then the driving scene) with N extra still box colliders far
// from the route and M extra traffic cars (copies of the level's own, spread along their
// paths) driving on. Reports simulated seconds per wall second ("realtime") and the cost
// of one frame; the slope over M is the cost of one traffic car per frame.
#include <benchmark/benchmark.h>

#if BUSLINE_SCALING_BENCH

#include <memory>
#include <vector>

#include "platform/components/collider.h"
#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/waypoint_path.h"

#include "app/game/engine_factory.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::unique_ptr<engine::Engine> openLevel(int level) {
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    game->store().setInt("TypeToPlay", 0);
    game->store().setInt("ModeToPlay", 0);
    game->store().setInt("LevelToPlay", level);
    game->store().setInt("DayLevelsCompleted", level);
    if (!game->scenes().loadNow(2))
        return nullptr;
    game->runFrames(5, kFrame);
    return game;
}

// Boxes on a grid well away from the roads: each one a still collider the physics must
// pass over without cost.
void addStillBoxes(engine::Engine& game, int n) {
    for (int i = 0; i < n; ++i) {
        engine::GameObject& g = game.createObject("Rock");
        g.transform().setPosition(
            {5000.0f + 4.0f * static_cast<float>(i % 200), 0.5f, 5000.0f + 4.0f * static_cast<float>(i / 200)});
        g.addComponent<engine::BoxCollider>();
    }
}

// Copies of the level's live traffic cars, each placed on a point of its path and heading
// for the next.
int addCars(engine::Engine& game, int n) {
    std::vector<engine::TrafficCar*> cars;
    game.forEachObject([&](engine::GameObject& g) {
        if (auto* car = g.getComponent<engine::TrafficCar>(); car && g.activeInHierarchy() && car->path.get())
            cars.push_back(car);
        return true;
    });
    if (cars.empty())
        return 0;
    for (int i = 0; i < n; ++i) {
        engine::TrafficCar& original = *cars[static_cast<std::size_t>(i) % cars.size()];
        engine::WaypointPath& path = *original.path.get();
        const int points = path.count();
        engine::GameObject& copy = game.instantiate(original.gameObject(), original.transform().parent());
        auto* car = copy.getComponent<engine::TrafficCar>();
        const int at = points > 0 ? (i * 7 + 3) % points : 0;
        if (auto p = path.point(at))
            copy.transform().setPosition(*p + engine::Vector3{0, original.transform().position().y - p->y, 0});
        car->currentWaypoint = points > 0 ? (at + 1) % points : 0;
    }
    return static_cast<int>(cars.size());
}

void measure(benchmark::State& state, engine::Engine& game) {
    for (auto _ : state) game.frame(kFrame);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
    state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["objects"] = static_cast<double>(game.objectCount());
}

// Arguments: still colliders, extra traffic cars.
void Level7(benchmark::State& state) {
    auto game = openLevel(7);
    if (!game) {
        state.SkipWithError("the driving scene does not load");
        for (auto _ : state) {
        }
        return;
    }
    addStillBoxes(*game, static_cast<int>(state.range(0)));
    const int own = addCars(*game, static_cast<int>(state.range(1)));
    game->runFrames(30, kFrame);
    state.counters["level_cars"] = own;
    measure(state, *game);
}
BENCHMARK(Level7)->ArgNames({"still", "cars"})->ArgsProduct({{0, 1000, 5000, 20000}, {0, 20, 60}})->Unit(benchmark::kMicrosecond);

// Every shipped driving level (0 to 9) as it ships.
void ShippedLevel(benchmark::State& state) {
    auto game = openLevel(static_cast<int>(state.range(0)));
    if (!game) {
        state.SkipWithError("the driving scene does not load");
        for (auto _ : state) {
        }
        return;
    }
    game->runFrames(30, kFrame);
    measure(state, *game);
}
BENCHMARK(ShippedLevel)->ArgName("level")->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

BENCHMARK_MAIN();
