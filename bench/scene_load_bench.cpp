// Scene load benchmarks: cold loads of the game's own scenes, timed per object.
//   BM_ShippedSceneCold   each content/scenes/*.json in a fresh engine with the whole game
//                         registered: the file read, checked, its objects created and the
//                         first frame run, as loadFileNow and the next frame do it
//   BM_ShippedScenePhases the same scenes with each step timed on its own (read the file,
//                         build the tree, check it, create the objects, first frame), to
//                         show where a load spends its time; full_tree_us is the tree built
//                         by the full JSON parser instead of the quick reader, and
//                         full_us_per_object the whole load with it
//   BM_GeneratedSceneCold a generated scene of 5,000 small objects, read and created from text
//   BM_InstancedSceneCold a generated scene of one scenery component with that many
//                         instances (args: count, and 1 when each is a solid box), read and
//                         created from text: us_per_instance against the per-object figure
// Counters are microseconds per object of the scene; engines are made and dropped untimed.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_file_check.h"
#include "platform/core/scene_file_json.h"
#include "platform/core/scene_manager.h"

#include "app/game/engine_factory.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

namespace fs = std::filesystem;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::unique_ptr<Engine> quietEngine() {
    EngineConfig c;
    c.echoLog = false;
    return app::makeEngine(c);
}

std::vector<fs::path> shippedScenes() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(BUSLINE_CONTENT_DIR) / "scenes", ec))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The number of objects in a scene file, from a checked read of it.
double objectCount(const fs::path& file) {
    auto e = quietEngine();
    std::vector<std::string> problems;
    auto doc = readSceneFile(file, file.filename().string(), e->registry(), e->assets(), problems);
    return doc ? static_cast<double>(std::max<std::size_t>(1, doc->objects.size())) : 1.0;
}

// One load before the timed ones, so that the process's heap has grown to a scene's size
// whichever case runs first: each case then measures a cold load of its own file.
void warmUp(const fs::path& file) {
    auto e = quietEngine();
    e->scenes().loadFileNow(file);
}

void BM_ShippedSceneCold(benchmark::State& state, fs::path file) {
    const double objects = objectCount(file);
    warmUp(file);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = quietEngine();
        state.ResumeTiming();
        auto t0 = Clock::now();
        if (!e->scenes().loadFileNow(file)) {
            state.SkipWithError("the scene did not load");
            break;
        }
        e->frame(1.0 / 60);
        total += seconds(Clock::now() - t0);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["us_per_object"] = total * 1e6 / static_cast<double>(state.iterations()) / objects;
}

void BM_ShippedScenePhases(benchmark::State& state, fs::path file) {
    const double objects = objectCount(file);
    warmUp(file);
    double read = 0, tree = 0, fullTree = 0, check = 0, create = 0, first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = quietEngine();
        state.ResumeTiming();
        auto t0 = Clock::now();
        FileRead text = readRegularFile(file);
        auto t1 = Clock::now();
        std::vector<std::string> problems;
        auto doc = std::make_shared<SceneDocument>();
        doc->file = file.filename().string();
        if (!readPlainJson(text.text, doc->json)) {
            state.SkipWithError("the quick reader declined the scene");
            break;
        }
        auto t2 = Clock::now();
        auto checked = checkSceneDocument(std::move(doc), e->registry(), e->assets(), problems);
        auto t3 = Clock::now();
        if (!checked) {
            state.SkipWithError("the scene has problems");
            break;
        }
        e->setActiveScene(e->newSceneHandle());
        instantiateDocument(*checked, *e);
        auto t4 = Clock::now();
        e->frame(1.0 / 60);
        auto t5 = Clock::now();
        read += seconds(t1 - t0);
        tree += seconds(t2 - t1);
        check += seconds(t3 - t2);
        create += seconds(t4 - t3);
        first += seconds(t5 - t4);
        auto t6 = Clock::now();
        Json full = Json::parse(text.text);
        fullTree += seconds(Clock::now() - t6);
        benchmark::DoNotOptimize(full);
        state.PauseTiming();
        full = Json();
        e.reset();
        checked.reset();
        state.ResumeTiming();
    }
    const double per = 1e6 / static_cast<double>(state.iterations()) / objects;
    state.counters["read_us"] = read * per;
    state.counters["tree_us"] = tree * per;
    state.counters["check_us"] = check * per;
    state.counters["create_us"] = create * per;
    state.counters["frame_us"] = first * per;
    state.counters["full_tree_us"] = fullTree * per;
    state.counters["us_per_object"] = (read + tree + check + create + first) * per;
    state.counters["full_us_per_object"] = (read + fullTree + check + create + first) * per;
}

struct Registered {
    Registered() {
        for (const fs::path& file : shippedScenes()) {
            std::string stem = file.stem().string();
            benchmark::RegisterBenchmark(("BM_ShippedSceneCold/" + stem).c_str(), BM_ShippedSceneCold, file)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
            benchmark::RegisterBenchmark(("BM_ShippedScenePhases/" + stem).c_str(), BM_ShippedScenePhases, file)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    }
} registered;

// Ten-object groups (a root and nine children), each object with one transform-only
// component type the game registers, so that the case needs no types of its own.
std::string generatedScene(int objects) {
    std::string s = R"({"format":1,"name":"generated","objects":[)";
    for (int i = 0; i < objects; ++i) {
        int root = i - i % 10;
        std::string parent = i % 10 ? fmt::format(R"(,"parent":"o{}")", root) : std::string();
        s += fmt::format(R"({}{{"id":"o{}","name":"Object {}","position":[{},0.5,{}],"rotation":[0,{},0]{},)"
                         R"("components":[{{"type":"BoxCollider","size":[1,2.5,1]}}]}})",
                         i ? "," : "", i, i, i % 100, i / 100, i % 360, parent);
    }
    return s + "]}";
}

// Seconds per cold load of a scene given as text (read, checked, created, first frame),
// over the benchmark's iterations; 0 with the case skipped when the text has problems.
double coldLoadsOfText(benchmark::State& state, const std::string& text, const char* file) {
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = quietEngine();
        state.ResumeTiming();
        auto t0 = Clock::now();
        std::vector<std::string> problems;
        auto doc = readSceneText(text, file, e->registry(), e->assets(), problems);
        if (!doc) {
            state.SkipWithError("the scene text has problems");
            return 0;
        }
        e->setActiveScene(e->newSceneHandle());
        instantiateDocument(*doc, *e);
        e->frame(1.0 / 60);
        total += seconds(Clock::now() - t0);
        state.PauseTiming();
        e.reset();
        doc.reset();
        state.ResumeTiming();
    }
    return total / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_GeneratedSceneCold(benchmark::State& state) {
    const int n = 5000;
    const double each = coldLoadsOfText(state, generatedScene(n), "generated.json");
    state.counters["us_per_object"] = each * 1e6 / n;
}
BENCHMARK(BM_GeneratedSceneCold)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The boxes of generatedScene as instances of one component, colliders or not.
std::string instancedScene(int instances, bool collide) {
    std::string numbers;
    for (int i = 0; i < instances; ++i)
        numbers += fmt::format("{}{},1.25,{},{},1,2.5,1,{}", i ? "," : "", i % 100, i / 100, i % 360, i % 4);
    return fmt::format(R"({{"format":1,"name":"instanced","objects":[{{"id":"s","name":"Scenery","components":[)"
                       R"({{"type":"SceneryInstances","palette":[[0.6,0.6,0.6],[0.7,0.3,0.2],[0.3,0.5,0.3],[0.9,0.9,0.8]],)"
                       R"("collide":{},"tag":"Building","instances":[{}]}}]}}]}})",
                       collide ? "true" : "false", numbers);
}

void BM_InstancedSceneCold(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    const double each = coldLoadsOfText(state, instancedScene(n, state.range(1) != 0), "instanced.json");
    state.counters["us_per_instance"] = each * 1e6 / n;
}
BENCHMARK(BM_InstancedSceneCold)
    ->ArgNames({"instances", "collide"})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
