// Two copies of the game on one data directory: the second refuses to start, and the
// first keeps the directory until it ends, however it ends; copies started together and
// killed at random never write the store at once nor lose what one of them committed.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include "platform/core/saved_store.h"

#include "reliability/kill_harness.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts the busline binary with `args`, its stdout and stderr both going to `output`.
pid_t start(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<std::string> all{BUSLINE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST(TwoCopies, ASecondCopyOnADataDirectoryInUseSaysSoAndExits) {
    TempDir tmp("busline-two-copies");
    ASSERT_FALSE(tmp.path().empty());
    const fs::path data = tmp.path() / "data";
    const fs::path lock = data / engine::DataDirLock::kFileName;
    const std::string content = BUSLINE_PLAIN_CONTENT;

    // The first copy plays for an hour of wall-clock time: it is still there when the
    // second one starts, and ends when this test kills it.
    const pid_t first = start({"run", "--content", content, "--data-dir", data.string(), "--realtime", "--seconds", "3600"},
                              tmp.path() / "first.txt");
    ASSERT_GT(first, 0);
    // It holds the directory once its pid is in the lock file.
    const std::string firstPid = fmt::format("{}\n", first);
    for (int i = 0; i < 6000 && readText(lock) != firstPid; ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(first, &status, WNOHANG), 0) << readText(tmp.path() / "first.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(readText(lock), firstPid);

    const fs::path scenario = tmp.path() / "t.scn";
    std::ofstream(scenario) << "boot\n";
    const std::string inUse =
        fmt::format("the data directory {} is in use by another copy of the game (process {})\n", data.string(), first);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;
    };
    const Case cases[] = {
        {"run", {"run", "--content", content, "--data-dir", data.string(), "--seconds", "1"}, "busline run: " + inUse},
        {"scenario",
         {"scenario", "--content", content, "--data-dir", data.string(), scenario.string()},
         "busline scenario: " + inUse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = tmp.path() / (std::string(c.name) + ".txt");
        const pid_t second = start(c.args, out);
        ASSERT_GT(second, 0);
        const int status = waitFor(second);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(readText(out), c.output);
    }

    // The first copy went on as if nothing happened, until it is killed.
    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);
    ::kill(first, SIGKILL);
    status = waitFor(first);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(readText(tmp.path() / "first.txt").find("[error]"), std::string::npos) << readText(tmp.path() / "first.txt");

    // Its death released the directory: the next copy runs.
    const fs::path third = tmp.path() / "third.txt";
    const pid_t next = start({"run", "--content", content, "--data-dir", data.string(), "--seconds", "0.1"}, third);
    ASSERT_GT(next, 0);
    status = waitFor(next);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readText(third);
    EXPECT_EQ(readText(third).find("in use"), std::string::npos) << readText(third);
}

// Two copies at once, again and again: each pair started together (the second a random
// moment after the first) and each copy killed at a random moment. One plays, the other
// refuses in one line, or plays once the first is dead; their write-outs never interleave,
// and after every kill the store holds what the last finished frame of either committed.
// The long run is bench/kill_loop_bench.cpp; BUSLINE_KILL_SEED=N replays a seed.
TEST(TwoCopies, KilledAtRandomTheyNeverWriteAtOnceNorLoseACommittedValue) {
    const std::uint64_t seed = reliability::killSeed(1225);
    SCOPED_TRACE(fmt::format("BUSLINE_KILL_SEED={}", seed));
    TempDir tmp("busline-two-copies-kill");
    reliability::KillLoop loop({BUSLINE_BINARY, {}, tmp.path()}, seed);
    for (int i = 0; i < 6; ++i) loop.twoCopiesRound();
    loop.finish();
    const auto& counts = loop.counts();
    for (const auto& f : counts.faults) ADD_FAILURE() << f;
    EXPECT_GT(counts.kills, 0);
    EXPECT_GT(counts.writeOuts, 0);
    std::cout << fmt::format("two copies (seed {}): {} kills, {} refused, {} write-outs done\n", seed, counts.kills,
                             counts.refused, counts.writeOuts);
}

}  // namespace
