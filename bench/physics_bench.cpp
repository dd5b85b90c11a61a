#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/components/scenery_instances.h"
#include "platform/core/engine.h"

using namespace engine;

namespace {

// Listens to entering only, as most of the game's trigger scripts do.
class EnterListener : public Behaviour {
public:
    int entered = 0;
    void onTriggerEnter(Collider&) override { ++entered; }
};

// A route's worth of stop and lane triggers (args: count) with buses and cars (count)
// driving through them for the whole run, and still scenery boxes (count) off the
// route (as objects of their own, or with `instanced` 1 as the instances of one scenery
// component): the cost of one physics step. Counters: exact box tests and candidate pairs
// the broad phase handed over, per step.
void BM_PhysicsStep(benchmark::State& state) {
    registerPhysicsTypes(Registry::global());
    EngineConfig config;
    config.echoLog = false;
    Engine e(config);
    installPhysics(e);
    constexpr float kRouteEnd = 1000;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-kRouteEnd, kRouteEnd), z(-100, 100), size(1, 8);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& g = e.createObject("trigger" + std::to_string(i));
        g.transform().setPosition({x(rng), 0, z(rng)});
        auto& c = g.addComponent<BoxCollider>();
        c.isTrigger = true;
        c.size = {size(rng), 3, size(rng)};
        if (i % 4 == 0)
            g.addComponent<EnterListener>();
    }
    std::vector<Transform*> movers;
    for (int i = 0; i < state.range(1); ++i) {
        GameObject& g = e.createObject("bus" + std::to_string(i));
        g.transform().setPosition({x(rng), 0, z(rng)});
        g.addComponent<BoxCollider>().size = {2.6f, 3.2f, 11};
        g.addComponent<Rigidbody>().velocity = {15, 0, 0};
        movers.push_back(&g.transform());
    }
    // Houses and fences beside the route, well away from where anything drives.
    std::uniform_real_distribution<float> farZ(300, 3000);
    SceneryInstances* instances = nullptr;
    if (state.range(3) != 0) {
        instances = &e.createObject("scenery").addComponent<SceneryInstances>();
        instances->collide = true;
        instances->palette = {Color::white()};
    }
    for (int i = 0; i < state.range(2); ++i) {
        const Vector3 at{x(rng), 0, (i % 2 ? 1 : -1) * farZ(rng)};
        const Vector3 box{size(rng), 4, size(rng)};
        if (instances) {
            instances->instances.insert(instances->instances.end(), {at.x, at.y, at.z, 0, box.x, box.y, box.z, 0});
            continue;
        }
        GameObject& g = e.createObject("scenery" + std::to_string(i));
        g.transform().setPosition(at);
        g.addComponent<BoxCollider>().size = box;
    }
    if (instances)
        instances->fieldsChanged();
    Physics& physics = *e.system<Physics>();
    double narrow = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        physics.fixedStep(0.02);
        narrow += static_cast<double>(physics.lastNarrowTests());
        ++steps;
        // Past the end of the route a bus comes round to its start again.
        for (Transform* t : movers)
            if (Vector3 p = t->position(); p.x > kRouteEnd)
                t->setPosition({p.x - 2 * kRouteEnd, p.y, p.z});
    }
    state.counters["narrow"] = steps ? narrow / static_cast<double>(steps) : 0;
    state.counters["pairs"] = static_cast<double>(physics.pairCount());
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"triggers", "bodies", "still", "instanced"})
    ->Args({1000, 20, 0, 0})
    ->Args({4000, 20, 0, 0})
    ->Args({1000, 100, 0, 0})
    ->Args({1000, 20, 1000, 0})
    ->Args({1000, 20, 5000, 0})
    ->Args({1000, 20, 5000, 1})
    ->Args({1000, 20, 20000, 0});

}  // namespace

BENCHMARK_MAIN();
