#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/core/engine.h"

using namespace engine;

namespace {

// A route's worth of stop and lane triggers with a handful of buses and cars driving
// through them: the cost of one physics step.
void BM_PhysicsStep(benchmark::State& state) {
    registerPhysicsTypes(Registry::global());
    EngineConfig config;
    config.echoLog = false;
    Engine e(config);
    installPhysics(e);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-1000, 1000), z(-100, 100), size(1, 8);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& g = e.createObject("trigger" + std::to_string(i));
        g.transform().setPosition({x(rng), 0, z(rng)});
        auto& c = g.addComponent<BoxCollider>();
        c.isTrigger = true;
        c.size = {size(rng), 3, size(rng)};
    }
    for (int i = 0; i < state.range(1); ++i) {
        GameObject& g = e.createObject("bus" + std::to_string(i));
        g.transform().setPosition({x(rng), 0, z(rng)});
        g.addComponent<BoxCollider>().size = {2.6f, 3.2f, 11};
        g.addComponent<Rigidbody>().velocity = {15, 0, 0};
    }
    Physics& physics = *e.system<Physics>();
    for (auto _ : state) physics.fixedStep(0.02);
    state.counters["narrow"] = static_cast<double>(physics.lastNarrowTests());
}
BENCHMARK(BM_PhysicsStep)->Args({1000, 20})->Args({4000, 20})->Args({1000, 100});

}  // namespace

BENCHMARK_MAIN();
