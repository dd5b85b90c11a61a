// How the frame cost grows with the world: a shipped driving level (the saved choice of
// type 0, mode 0, level 7, then the driving scene) with N extra still box colliders far
// from the route and M extra traffic cars (copies of the level's own, spread along their
// paths) driving on. Reports simulated seconds per second of CPU ("realtime"); the time
// of an iteration is the cost of one frame, and its slope over M the cost of one traffic
// car per frame. Level7Network does the same with copies of the scene's ambient cars,
// which drive the road network (junction turns, following, the bus); with -1 every car
// of the network is switched off.
#include <benchmark/benchmark.h>

#if BUSLINE_SCALING_BENCH

#include <memory>
#include <utility>
#include <vector>

#include "platform/components/collider.h"
#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/roads/road_network.h"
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

// Where a car `along` metres round its closed path stands (at the height `y`), and the
// point it heads for from there.
std::pair<engine::Vector3, int> placeOnLoop(const std::vector<engine::Vector3>& points, float along, float y) {
    const int n = static_cast<int>(points.size());
    for (int i = 0;; i = (i + 1) % n) {
        engine::Vector3 from = points[static_cast<std::size_t>(i)];
        engine::Vector3 to = points[static_cast<std::size_t>((i + 1) % n)];
        from.y = to.y = y;
        const float length = (to - from).magnitude();
        if (along <= length || length <= 0) {
            const float t = length > 0 ? along / length : 0;
            return {from + (to - from) * t, (i + 1) % n};
        }
        along -= length;
    }
}

// Copies of the level's live traffic cars, spread evenly round the path of the car each
// copies, so that no two stand on one another.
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
        const std::vector<engine::Vector3> points = original.path.get()->points();
        if (points.size() < 2)
            continue;
        float loop = 0;
        for (std::size_t k = 0; k < points.size(); ++k) loop += (points[(k + 1) % points.size()] - points[k]).magnitude();
        const int copies = (n + static_cast<int>(cars.size()) - 1) / static_cast<int>(cars.size());
        const int nth = i / static_cast<int>(cars.size());
        const float y = original.transform().position().y;
        auto [at, next] = placeOnLoop(points, loop * static_cast<float>(nth + 1) / static_cast<float>(copies + 1), y);
        engine::GameObject& copy = game.instantiate(original.gameObject(), original.transform().parent());
        copy.transform().setPosition(at);
        copy.getComponent<engine::TrafficCar>()->currentWaypoint = next;
    }
    return static_cast<int>(cars.size());
}

void measure(benchmark::State& state, engine::Engine& game) {
    for (auto _ : state) game.frame(kFrame);
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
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

// Copies of one of the scene's cars that drive its road network, each on a road lane of
// its own turn round the network's road lanes, at a place along it of its own.
int addNetworkCars(engine::Engine& game, int n) {
    engine::TrafficCar* original = nullptr;
    game.forEachObject([&](engine::GameObject& g) {
        auto* car = g.getComponent<engine::TrafficCar>();
        if (car && car->network.get() && g.activeInHierarchy())
            original = car;
        return original == nullptr;
    });
    if (!original || n == 0)
        return original ? 1 : 0;
    engine::RoadNetwork& net = *original->network.get();
    std::vector<std::int32_t> roads;
    for (std::int32_t l = 0; l < net.laneCount(); ++l)
        if (net.lanes[static_cast<std::size_t>(l)].junction < 0 && net.line(l).length() > 40)
            roads.push_back(l);
    for (int i = 0; i < n && !roads.empty(); ++i) {
        engine::GameObject& copy = game.instantiate(original->gameObject(), original->transform().parent());
        auto* car = copy.getComponent<engine::TrafficCar>();
        car->lane = roads[static_cast<std::size_t>(i * 7) % roads.size()];
        car->along = net.line(car->lane).length() * (0.3f + 0.4f * static_cast<float>(i % 5) / 4);
    }
    return 1;
}

// Every car that drives the road network switched off (the level without its traffic).
void removeNetworkCars(engine::Engine& game) {
    std::vector<engine::GameObject*> cars;
    game.forEachObject([&](engine::GameObject& g) {
        if (auto* car = g.getComponent<engine::TrafficCar>(); car && car->network.get())
            cars.push_back(&g);
        return true;
    });
    for (engine::GameObject* g : cars) g->setActive(false);
}

// Arguments: extra cars driving the road network (-1: none at all, not even the scene's).
void Level7Network(benchmark::State& state) {
    auto game = openLevel(7);
    if (game && state.range(0) < 0)
        removeNetworkCars(*game);
    if (!game || (state.range(0) >= 0 && addNetworkCars(*game, static_cast<int>(state.range(0))) == 0)) {
        state.SkipWithError("the driving scene does not load, or has no traffic on its road network");
        for (auto _ : state) {
        }
        return;
    }
    game->runFrames(30, kFrame);
    measure(state, *game);
}
BENCHMARK(Level7Network)->ArgName("cars")->Arg(-1)->Arg(0)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);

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
