// Ten simulated minutes of every shipped driving scene with its traffic and the bus going
// along its lane among it (tests/support/traffic_soak.h): one iteration per scene, whose
// counters are the soak's figures (car overlaps, cars into the bus, the longest standstill
// with and without a reason, the distance driven) and how much faster than real time the
// whole world ran.

#include <chrono>

#include <benchmark/benchmark.h>

#include "support/traffic_soak.h"

namespace {

constexpr double kSeconds = 600;

void Soak(benchmark::State& state) {
    const traffic_soak::Scene& scene = traffic_soak::scenes()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(scene.name);
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        traffic_soak::Run run = traffic_soak::soak(scene, kSeconds);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!run.opened) {
            state.SkipWithError(run.problem.c_str());
            break;
        }
        const auto& f = run.watch.figures();
        state.counters["cars"] = f.cars;
        state.counters["car_overlaps"] = static_cast<double>(f.carOverlaps);
        state.counters["into_bus"] = static_cast<double>(f.busOverlaps);
        state.counters["longest_still_s"] = f.longestStill;
        state.counters["unexplained_s"] = f.longestUnexplained;
        state.counters["km"] = f.metres / 1000;
        state.counters["bus_km"] = run.busMetres / 1000;
        state.counters["x_realtime"] = kSeconds / wall;
    }
}
BENCHMARK(Soak)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
