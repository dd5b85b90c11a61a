// The kill loop at length (tests/reliability/kill_harness.h): copies of the game playing the
// menus and the garage on one data directory, writing the store frame after frame, killed with
// SIGKILL at random moments and the directory checked after every kill. `Alone` runs one copy
// at a time, `TwoCopies` pairs started together on the directory. The counters: kills, rounds,
// copies refused for a directory in use, write-outs done (frames that committed) and cut short,
// and faults, each fault printed with its seed and round. BUSLINE_KILL_SEED=N replays a run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "reliability/kill_harness.h"
#include "support/temp_dir.h"

namespace {

void report(benchmark::State& state, const char* name, const reliability::KillLoop& loop) {
    const auto& c = loop.counts();
    state.counters["kills"] = c.kills;
    state.counters["rounds"] = c.rounds;
    state.counters["refused"] = c.refused;
    state.counters["quit"] = c.quit;
    state.counters["frames_committed"] = static_cast<double>(c.writeOuts);
    state.counters["cut_short"] = static_cast<double>(c.writeOutsCut);
    state.counters["faults"] = static_cast<double>(c.faults.size());
    for (const auto& f : c.faults) std::fprintf(stderr, "fault: %s\n", f.c_str());
    std::fprintf(stderr, "%s: seed %llu, %d kills, %ld frames committed, %zu faults\n", name,
                 static_cast<unsigned long long>(loop.seed()), c.kills, c.writeOuts, c.faults.size());
    if (!c.faults.empty())
        state.SkipWithError(fmt::format("{} faults (seed {})", c.faults.size(), loop.seed()).c_str());
}

void Alone(benchmark::State& state) {
    for (auto _ : state) {
        TempDir tmp("busline-kill-bench");
        reliability::KillLoop loop({BUSLINE_BINARY, {}, tmp.path()}, reliability::killSeed(20261225));
        for (int i = 0; i < state.range(0); ++i) loop.round();
        loop.finish();
        report(state, "Alone", loop);
    }
}
BENCHMARK(Alone)->Arg(150)->Iterations(1)->Unit(benchmark::kSecond);

void TwoCopies(benchmark::State& state) {
    for (auto _ : state) {
        TempDir tmp("busline-kill-bench");
        reliability::KillLoop loop({BUSLINE_BINARY, {}, tmp.path()}, reliability::killSeed(1225));
        for (int i = 0; i < state.range(0); ++i) loop.twoCopiesRound();
        loop.finish();
        report(state, "TwoCopies", loop);
    }
}
BENCHMARK(TwoCopies)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
