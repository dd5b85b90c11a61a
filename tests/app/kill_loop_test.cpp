// The kill loop, CI-sized: a copy of the game playing the menus and the garage, writing the
// store frame after frame, killed with SIGKILL at random moments; after every kill the store
// loads whole and holds what the last finished frame committed, and nothing is left to clean
// up by hand. The long run is bench/kill_loop_bench.cpp. A failure names its seed; give it
// back with BUSLINE_KILL_SEED=N to replay.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/saved_store.h"
#include "platform/core/saved_store_format.h"

#include "reliability/kill_harness.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using reliability::Values;

void writeStore(const fs::path& dir, const Values& values) {
    std::string text;
    engine::formatStoreText(values, text);
    std::ofstream(dir / engine::SavedStore::kFileName, std::ios::binary) << text;
    ::chmod((dir / engine::SavedStore::kFileName).c_str(), 0600);
}

TEST(KillLoop, AKilledCopyLeavesWhatItsLastFinishedFrameCommittedAndNothingToCleanUp) {
    const std::uint64_t seed = reliability::killSeed(20261225);
    SCOPED_TRACE(fmt::format("BUSLINE_KILL_SEED={}", seed));
    TempDir tmp("busline-kill-loop");
    reliability::KillLoop loop({BUSLINE_BINARY, {}, tmp.path()}, seed);
    for (int i = 0; i < 8; ++i) loop.round();
    loop.finish();
    const auto& counts = loop.counts();
    for (const auto& f : counts.faults) ADD_FAILURE() << f;
    // The loop did what it is for: copies were killed while they wrote.
    EXPECT_GT(counts.kills, 0);
    EXPECT_GT(counts.writeOuts, 0);
    std::cout << fmt::format("kill loop (seed {}): {} kills, {} write-outs done, {} cut short\n", seed, counts.kills,
                             counts.writeOuts, counts.writeOutsCut);
}

// A scenario run without a data directory plays on a temporary one it deletes when it ends; one
// killed cannot, and the next run deletes it instead, never the folder of a run still going.
TEST(KillLoop, TheNextScenarioRunDeletesTheDataDirectoryOfOneKilledAndNoOther) {
    TempDir tmp("busline-kill-scratch");
    const fs::path scratch = tmp.path() / "tmp";
    fs::create_directory(scratch);
    const std::vector<std::string> env{"TMPDIR=" + scratch.string()};
    std::ofstream(tmp.path() / "long.scn") << "boot\nrun 100000\n";
    std::ofstream(tmp.path() / "short.scn") << "frames 1\n";
    const auto scratchFolders = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(scratch)) names.insert(e.path().filename().string());
        return names;
    };
    // A long run, once it has claimed its folder (its pid in the folder's lock).
    const auto startLong = [&](const char* name) {
        reliability::Copy copy =
            reliability::startCopy(BUSLINE_BINARY, {"scenario", (tmp.path() / "long.scn").string()}, tmp.path() / name, {}, env);
        const std::string pid = fmt::format("{}\n", copy.pid);
        for (int i = 0; i < 3000 && copy.running(); ++i) {
            for (const auto& e : fs::directory_iterator(scratch))
                if (readText(e.path() / engine::DataDirLock::kFileName) == pid)
                    return std::pair{std::move(copy), e.path().filename().string()};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the run never claimed a folder: " << readText(tmp.path() / name);
        return std::pair{std::move(copy), std::string()};
    };
    const auto runShort = [&] {
        reliability::Copy copy = reliability::startCopy(BUSLINE_BINARY, {"scenario", (tmp.path() / "short.scn").string()},
                                                        tmp.path() / "short.txt", {}, env);
        copy.wait();
        EXPECT_EQ(copy.exitCode(), 0) << readText(tmp.path() / "short.txt");
    };

    auto [going, goingFolder] = startLong("going.txt");
    auto [killed, killedFolder] = startLong("killed.txt");
    killed.kill();
    ASSERT_TRUE(killed.killed());
    EXPECT_EQ(scratchFolders(), (std::set<std::string>{killedFolder, goingFolder}));
    runShort();
    EXPECT_EQ(scratchFolders(), std::set<std::string>{goingFolder});
    EXPECT_TRUE(going.running()) << readText(tmp.path() / "going.txt");
    going.kill();
    runShort();
    EXPECT_EQ(scratchFolders(), std::set<std::string>{});
}

// The loop's judgement of a data directory, on small hand-made ones: the journal of what was
// committed against what the store holds, and what else lies in the folder.
TEST(KillLoop, TheChecksTellAStaleMixedOrUnreadableStoreAndLeftoversFromAGoodOne) {
    const std::string twoDone = "write 7 1 a=i1 b=sx\ndone 7 1\nwrite 7 2 a=i2 b=sy\ndone 7 2\n";
    struct Case {
        const char* name;
        std::string journal;
        std::optional<Values> store;  // none: no file
        std::string storeText;        // written instead when not empty
        std::vector<std::string> extraFiles;
        std::set<long> leftoverPids;
        std::string fault;  // a piece of the fault, or "" for none
    };
    const Case cases[] = {
        {"the last write-out done", twoDone, Values{{"a", 2}, {"b", std::string("y")}}, "", {}, {}, ""},
        {"one begun after it", twoDone + "write 7 3 a=i3 b=sz\n", Values{{"a", 3}, {"b", std::string("z")}}, "", {}, {}, ""},
        {"the one before, after one begun since",
         twoDone + "write 7 3 a=i3 b=sz\n",
         Values{{"a", 2}, {"b", std::string("y")}},
         "",
         {},
         {},
         ""},
        {"a line a kill cut short", twoDone + "write 7 3 a=i", Values{{"a", 2}, {"b", std::string("y")}}, "", {}, {}, ""},
        {"nothing written yet", "", std::nullopt, "", {}, {}, ""},
        {"nothing done yet, one begun", "write 7 1 a=i1 b=sx\n", std::nullopt, "", {}, {}, ""},
        {"an older frame", twoDone, Values{{"a", 1}, {"b", std::string("x")}}, "", {}, {}, "the store holds"},
        {"a mix of two frames", twoDone, Values{{"a", 2}, {"b", std::string("x")}}, "", {}, {}, "the store holds"},
        {"a lost store", twoDone, std::nullopt, "", {}, {}, "the store holds {}"},
        {"a float off by a bit", "write 7 1 v=f3f800000\ndone 7 1\n", Values{{"v", 1.0000001f}}, "", {}, {}, "the store holds"},
        {"an unreadable store", twoDone, std::nullopt, "{\"format\": 1, \"values\": {", {}, {}, "does not load"},
        {"an entry that does not load",
         twoDone,
         std::nullopt,
         "{\"format\": 1, \"values\": {\"a\": {\"int\": 99999999999}, \"b\": {\"string\": \"y\"}}}",
         {},
         {},
         "does not load"},
        {"a dead copy's temporary",
         twoDone,
         Values{{"a", 2}, {"b", std::string("y")}},
         "",
         {"saved_store.json.tmp-7-1"},
         {7},
         ""},
        {"an older copy's temporary",
         twoDone,
         Values{{"a", 2}, {"b", std::string("y")}},
         "",
         {"saved_store.json.tmp-6-1"},
         {7},
         "which nothing will clean up"},
        {"a store moved aside",
         twoDone,
         Values{{"a", 2}, {"b", std::string("y")}},
         "",
         {"saved_store.json.corrupt-1"},
         {},
         "which nothing will clean up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("busline-kill-check");
        const fs::path journal = dir.path() / "journal";
        const fs::path data = dir.path() / "data";
        fs::create_directory(data);
        std::ofstream(journal, std::ios::binary) << c.journal;
        if (c.store)
            writeStore(data, *c.store);
        if (!c.storeText.empty())
            std::ofstream(data / engine::SavedStore::kFileName, std::ios::binary) << c.storeText;
        for (const auto& name : c.extraFiles) std::ofstream(data / name) << "";
        const std::string fault =
            reliability::storeFault(data, reliability::readJournal(journal)) + reliability::folderFault(data, c.leftoverPids);
        if (c.fault.empty())
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

// What the journal says a write-out put in place is exactly what a store reads back, for the
// keys and strings its text must escape, and it is off unless asked for.
TEST(KillLoop, TheJournalHoldsEachWriteOutsValuesExactly) {
    TempDir tmp("busline-journal");
    const fs::path journal = tmp.path() / "journal";
    const Values values{{"plain", 1},
                        {"a key with \"quotes\" and \\ and %", std::string("caf\u00e9 \U0001f68c\t\"x\"")},
                        {"negative", -2147483647 - 1},
                        {"minus zero", -0.0f},
                        {"third", 1.0f / 3.0f},
                        {"empty", std::string()}};
    struct Case {
        const char* name;
        bool on;
    };
    for (const Case c : {Case{"off", false}, Case{"on", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path data = tmp.path() / c.name;
        if (c.on)
            ::setenv("BUSLINE_STORE_JOURNAL", journal.c_str(), 1);
        else
            ::unsetenv("BUSLINE_STORE_JOURNAL");
        engine::Log log;
        log.setEcho(false);
        {
            engine::SavedStore store(log, data);
            for (const auto& [key, value] : values) {
                if (const auto* i = std::get_if<std::int32_t>(&value))
                    store.setInt(key, *i);
                else if (const auto* f = std::get_if<float>(&value))
                    store.setFloat(key, *f);
                else
                    store.setString(key, std::get<std::string>(value));
            }
            store.endOfFrame();
            store.setInt("plain", 2);
            store.endOfFrame();
        }
        ::unsetenv("BUSLINE_STORE_JOURNAL");
        if (!c.on) {
            EXPECT_FALSE(fs::exists(journal));
            continue;
        }
        const reliability::Journal read = reliability::readJournal(journal);
        ASSERT_EQ(read.problem, "");
        ASSERT_EQ(read.lines.size(), 4u);
        EXPECT_TRUE(reliability::sameValues(read.lines[0].values, values)) << reliability::describe(read.lines[0].values);
        EXPECT_TRUE(read.lines[1].done);
        EXPECT_EQ(read.lines[1].n, read.lines[0].n);
        engine::SavedStore reopened(log, data);
        EXPECT_TRUE(reliability::sameValues(read.lines[2].values, reopened.values())) << reliability::describe(reopened.values());
        EXPECT_EQ(reliability::storeFault(data, read), "");
    }
}

}  // namespace
