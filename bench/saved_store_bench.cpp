// Saved store: get/set next to a plain map doing the same work (read the ratio off the
// items_per_second of neighbouring lines), and the main-thread cost of the end-of-frame
// write-out of a 200-key store (budget: 200 us).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/core/saved_store.h"

namespace {

using engine::Log;
using engine::SavedStore;
namespace fs = std::filesystem;

constexpr int kKeys = 200;

const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = [] {
        std::vector<std::string> v;
        for (int i = 0; i < kKeys; ++i) v.push_back("settings/key_" + std::to_string(i));
        return v;
    }();
    return k;
}

// Two strings past the small-string size, alternated so every set is a change.
const std::string kText[2] = {"driver name: Ana Beatriz", "driver name: Jo Sandoval"};

struct Int {};
struct Float {};
struct String {};

struct Store {
    Log log;
    SavedStore s{log};
    Store() { log.setEcho(false); }
    std::int32_t get(Int, const std::string& k) const { return s.getInt(k); }
    float get(Float, const std::string& k) const { return s.getFloat(k); }
    std::string get(String, const std::string& k) const { return s.getString(k); }
    void set(Int, const std::string& k, std::size_t i) { s.setInt(k, static_cast<std::int32_t>(i)); }
    void set(Float, const std::string& k, std::size_t i) { s.setFloat(k, static_cast<float>(i)); }
    void set(String, const std::string& k, std::size_t i) { s.setString(k, kText[(i / kKeys) % 2]); }
};

// The same lookups and assignments on a bare map, as a floor.
struct PlainMap {
    std::map<std::string, SavedStore::Value, std::less<>> m;
    template <class T>
    const T* find(const std::string& k) const {
        const auto it = m.find(k);
        return it == m.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::int32_t get(Int, const std::string& k) const {
        const auto* v = find<std::int32_t>(k);
        return v ? *v : 0;
    }
    float get(Float, const std::string& k) const {
        const auto* v = find<float>(k);
        return v ? *v : 0.0f;
    }
    std::string get(String, const std::string& k) const {
        const auto* v = find<std::string>(k);
        return v ? *v : std::string();
    }
    template <class V>
    void assign(const std::string& k, V&& v) {
        if (const auto it = m.find(k); it != m.end())
            it->second = std::forward<V>(v);
        else
            m.emplace(k, std::forward<V>(v));
    }
    void set(Int, const std::string& k, std::size_t i) { assign(k, static_cast<std::int32_t>(i)); }
    void set(Float, const std::string& k, std::size_t i) { assign(k, static_cast<float>(i)); }
    void set(String, const std::string& k, std::size_t i) { assign(k, kText[(i / kKeys) % 2]); }
};

template <class Impl, class Type>
void BM_Get(benchmark::State& state) {
    Impl impl;
    for (std::size_t i = 0; i < kKeys; ++i) impl.set(Type{}, keys()[i], i);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(impl.get(Type{}, keys()[i]));
        if (++i == kKeys)
            i = 0;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

template <class Impl, class Type>
void BM_Set(benchmark::State& state) {
    Impl impl;
    for (std::size_t i = 0; i < kKeys; ++i) impl.set(Type{}, keys()[i], i);
    std::size_t i = kKeys;
    for (auto _ : state) {
        impl.set(Type{}, keys()[i % kKeys], i);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK_TEMPLATE(BM_Get, Store, Int);
BENCHMARK_TEMPLATE(BM_Get, PlainMap, Int);
BENCHMARK_TEMPLATE(BM_Get, Store, Float);
BENCHMARK_TEMPLATE(BM_Get, PlainMap, Float);
BENCHMARK_TEMPLATE(BM_Get, Store, String);
BENCHMARK_TEMPLATE(BM_Get, PlainMap, String);
BENCHMARK_TEMPLATE(BM_Set, Store, Int);
BENCHMARK_TEMPLATE(BM_Set, PlainMap, Int);
BENCHMARK_TEMPLATE(BM_Set, Store, Float);
BENCHMARK_TEMPLATE(BM_Set, PlainMap, Float);
BENCHMARK_TEMPLATE(BM_Set, Store, String);
BENCHMARK_TEMPLATE(BM_Set, PlainMap, String);

// A real directory under /tmp, so the write-out hits a real file system.
struct BenchDir {
    fs::path path;
    BenchDir() {
        std::string pattern = "/tmp/saved_store_bench-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void fillMixed(SavedStore& store) {
    for (int i = 0; i < kKeys; ++i) {
        const std::string& k = keys()[static_cast<std::size_t>(i)];
        switch (i % 3) {
            case 0:
                store.setInt(k, i * 7919);
                break;
            case 1:
                store.setFloat(k, static_cast<float>(i) / 7.0f);
                break;
            default:
                store.setString(k, kText[i % 2]);
                break;
        }
    }
}

// Each frame changes `Changes` values (spread across the store, each keeping its type; a
// single change is always to the first key), then runs the end-of-frame write-out. Also
// reports the slowest iterations (p99_us, max_us): a frame budget cares about the tail.
enum class Pace { BackToBack, Frames60Hz, Durable };

template <Pace P, int Changes = 1>
void BM_WriteOut(benchmark::State& state) {
    BenchDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    Log log;
    log.setEcho(false);
    std::vector<double> us;
    {
        SavedStore store(log, dir.path);
        fillMixed(store);
        store.save();
        constexpr auto changes = static_cast<std::size_t>(Changes);
        std::int32_t n = 0;
        std::size_t next = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t c = 0; c < changes; ++c, next = (next + 37) % kKeys) {
                const std::string& k = keys()[next];
                switch (next % 3) {  // each key keeps the type fillMixed gave it
                    case 0:
                        store.setInt(k, ++n);
                        break;
                    case 1:
                        store.setFloat(k, static_cast<float>(++n) / 3.0f);
                        break;
                    default:
                        store.setString(k, kText[++n % 2]);
                        break;
                }
            }
            if constexpr (changes == 1)
                next = 0;  // one change a frame: always the first key, an int
            if constexpr (P == Pace::Durable)
                store.save();
            else
                store.endOfFrame();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            us.push_back(took.count() * 1e6);
            if constexpr (P == Pace::Frames60Hz) {
                state.SetIterationTime(took.count());
                std::this_thread::sleep_for(std::chrono::microseconds(16667) - took);  // the rest of the frame
            }
        }
        state.counters["file_bytes"] = static_cast<double>(fs::file_size(store.file()));
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
        state.counters["max_us"] = us.back();
    }
    state.counters["log_errors"] = static_cast<double>(log.errorCount());
}

// What the frame loop pays: write() and rename(), the fsync left to the background
// thread. Back to back, the background flushes overlap every write-out (a worst case).
BENCHMARK_TEMPLATE(BM_WriteOut, Pace::BackToBack)
    ->Name("BM_EndOfFrameWriteOut/200keys")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// The same at a game's pace, one write-out per 60 Hz frame; only the write-out is timed.
BENCHMARK_TEMPLATE(BM_WriteOut, Pace::Frames60Hz)
    ->Name("BM_EndOfFrameWriteOut/200keys/60Hz")
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
// The slowest 1 % of frames at a game's pace: ten seconds of 60 Hz frames, each changing a
// few values of different types (the frame budget is 200 us at p99).
BENCHMARK_TEMPLATE(BM_WriteOut, Pace::Frames60Hz, 4)
    ->Name("BM_EndOfFrameWriteOut/200keys/60Hz/tail")
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);
// For comparison: save(), which flushes to the disk before returning.
BENCHMARK_TEMPLATE(BM_WriteOut, Pace::Durable)->Name("BM_SaveDurable/200keys")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
