// Engine core benchmarks. Each compares the engine with the plain code doing the same
// work in the same run and reports the ratio as a counter:
//   BM_FrameUpdates      one frame with 10,000 trivial update() behaviours vs a plain
//                        loop calling the same virtual function on the same objects
//   BM_SleepingSequences one frame with 100,000 sequences asleep on scaled waits vs a
//                        frame with none
//   BM_SceneLoad         reading, checking and activating a generated 5,000-object scene
//   BM_OneObjectManyComponents  checking and loading one object that holds N components, each
//                        naming the object and the one component of another kind at the end
//                        of the list (16k, 64k and 1M): the time per component stays flat
//   BM_DeepWorldPosition the world position of a leaf 8 levels deep read 1,000 times in a
//                        row (arg 0), or with the root moved before every read (arg 1)
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/scene_file.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

class Sleeper : public Behaviour {
public:
    Sequence sleep() { co_await seconds(1e9); }
};

class Ticker : public Behaviour {
public:
    int ticks = 0;
    float speed = 1;
    std::string label;
    Ref<GameObject> target;
    Ref<Sleeper> sleeper;
    static void describe(TypeBuilder<Ticker>& t) {
        t.field("speed", &Ticker::speed)
            .field("label", &Ticker::label)
            .field("target", &Ticker::target)
            .field("sleeper", &Ticker::sleeper);
    }
    void update() override { ++ticks; }
};

struct Registered {
    Registered() {
        Registry::global().add<Ticker>("BenchTicker");
        Registry::global().add<Sleeper>("BenchSleeper");
    }
} registered;

EngineConfig quiet() {
    EngineConfig c;
    c.echoLog = false;
    return c;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_FrameUpdates(benchmark::State& state) {
    Engine e(quiet());
    std::vector<Behaviour*> plain;
    for (int i = 0; i < 10000; ++i) plain.push_back(&e.createObject("t").addComponent<Ticker>());
    e.runFrames(2);  // starts done
    double engineTime = 0, plainTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        e.frame(1.0 / 60);
        auto t1 = Clock::now();
        for (Behaviour* b : plain) b->update();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        plainTime += seconds(t2 - t1);
    }
    state.counters["engine_us"] = benchmark::Counter(engineTime * 1e6 / state.iterations());
    state.counters["plain_us"] = benchmark::Counter(plainTime * 1e6 / state.iterations());
    state.counters["ratio"] = engineTime / plainTime;
}
BENCHMARK(BM_FrameUpdates)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Frames are timed in bulk, alternating between an engine whose sleepers hold 100,000
// sequences and the same engine content without them. `tickers` adds ordinary
// per-frame work to both, as a game scene has.
double timeFrames(bool withSequences, int tickers, int frames, std::size_t* live) {
    Engine e(quiet());
    for (int i = 0; i < 1000; ++i) {
        auto& s = e.createObject("s").addComponent<Sleeper>();
        if (withSequences)
            for (int k = 0; k < 100; ++k) s.startSequence(s.sleep());
    }
    for (int i = 0; i < tickers; ++i) e.createObject("t").addComponent<Ticker>();
    e.runFrames(2);
    if (live)
        *live = e.scheduler().liveSequences();
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) e.frame(1.0 / 60);
    return seconds(Clock::now() - t0);
}

void BM_SleepingSequences(benchmark::State& state) {
    const int tickers = static_cast<int>(state.range(0));
    const int batch = 2000;
    double withTime = 0, withoutTime = 0;
    std::size_t live = 0;
    for (auto _ : state) {
        withTime += timeFrames(true, tickers, batch, &live);
        withoutTime += timeFrames(false, tickers, batch, nullptr);
    }
    double frames = static_cast<double>(state.iterations()) * batch;
    state.counters["sequences"] = static_cast<double>(live);
    state.counters["with_us"] = withTime * 1e6 / frames;
    state.counters["without_us"] = withoutTime * 1e6 / frames;
    state.counters["ratio"] = withTime / withoutTime;
}
BENCHMARK(BM_SleepingSequences)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::string generatedScene(int objects) {
    std::string s = R"({"format":1,"name":"generated","objects":[)";
    for (int i = 0; i < objects; ++i) {
        // Groups of ten: a root and nine children, like props under a level root.
        int root = i - i % 10;
        std::string parent = i % 10 ? fmt::format(R"(,"parent":"o{}")", root) : std::string();
        s += fmt::format(R"({}{{"id":"o{}","name":"Object {}","position":[{},0,{}]{},)"
                         R"("components":[{{"type":"BenchTicker","speed":2.5,"label":"tick","target":"#o{}"}}]}})",
                         i ? "," : "", i, i, i % 100, i / 100, parent, root);
    }
    return s + "]}";
}

void BM_SceneLoad(benchmark::State& state) {
    const int n = 5000;
    std::string text = generatedScene(n);
    Engine e(quiet());
    double loadTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::vector<std::string> problems;
        auto doc = readSceneText(text, "generated.json", e.registry(), e.assets(), problems);
        e.setActiveScene(e.newSceneHandle());
        instantiateDocument(*doc, e);
        loadTime += seconds(Clock::now() - t0);
        state.PauseTiming();
        e.unloadScene(e.activeSceneHandle());
        state.ResumeTiming();
    }
    state.counters["us_per_object"] = benchmark::Counter(loadTime * 1e6 / state.iterations() / n);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same with the checked document reused, as the scene manager does on reloads.
void BM_SceneReload(benchmark::State& state) {
    const int n = 5000;
    Engine e(quiet());
    std::vector<std::string> problems;
    auto doc = readSceneText(generatedScene(n), "generated.json", e.registry(), e.assets(), problems);
    double loadTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        e.setActiveScene(e.newSceneHandle());
        instantiateDocument(*doc, e);
        loadTime += seconds(Clock::now() - t0);
        state.PauseTiming();
        e.unloadScene(e.activeSceneHandle());
        state.ResumeTiming();
    }
    state.counters["us_per_object"] = benchmark::Counter(loadTime * 1e6 / state.iterations() / n);
}
BENCHMARK(BM_SceneReload)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::string oneObjectScene(int components) {
    std::string s = R"({"format":1,"name":"crowded","objects":[{"id":"o","name":"Crowded","components":[)";
    for (int i = 0; i < components; ++i)
        s += fmt::format(R"({{"type":"BenchTicker","speed":{},"target":"#o","sleeper":"{}"}},)", i,
                         i % 2 ? "#o:BenchSleeper" : "#o");
    return s + R"({"type":"BenchSleeper"}]}]})";
}

void BM_OneObjectManyComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string text = oneObjectScene(n);
    Engine e(quiet());
    double checkTime = 0, loadTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::vector<std::string> problems;
        auto doc = readSceneText(text, "crowded.json", e.registry(), e.assets(), problems);
        auto t1 = Clock::now();
        e.setActiveScene(e.newSceneHandle());
        instantiateDocument(*doc, e);
        auto t2 = Clock::now();
        checkTime += seconds(t1 - t0);
        loadTime += seconds(t2 - t1);
        state.PauseTiming();
        e.unloadScene(e.activeSceneHandle());
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["check_ms"] = checkTime * 1e3 / runs;
    state.counters["load_ms"] = loadTime * 1e3 / runs;
    state.counters["us_per_component"] = (checkTime + loadTime) * 1e6 / runs / n;
}
BENCHMARK(BM_OneObjectManyComponents)->Arg(16 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

// A chain of 8 transforms, each offset, turned and scaled under the one above, read at the
// leaf. With `moveRoot` the root steps before each read, so every read follows a change.
void BM_DeepWorldPosition(benchmark::State& state) {
    const bool moveRoot = state.range(0) != 0;
    const int reads = 1000;
    Engine e(quiet());
    Transform* t = &e.createObject("level 0").transform();
    Transform& root = *t;
    for (int depth = 1; depth < 8; ++depth) {
        t = &e.createObject(fmt::format("level {}", depth), t).transform();
        t->setLocalPosition({1.0f, 0.5f, 2.0f});
        t->setLocalEulerAngles({0.0f, 15.0f * static_cast<float>(depth), 5.0f});
        t->setLocalScale({1.1f, 1.0f, 0.9f});
    }
    Transform& leaf = *t;
    float sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < reads; ++i) {
            if (moveRoot)
                root.setLocalPosition({static_cast<float>(i) * 0.01f, 0.0f, 0.0f});
            Vector3 p = leaf.position();
            sum += p.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_read"] = benchmark::Counter(static_cast<double>(state.iterations()) * reads,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeepWorldPosition)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
