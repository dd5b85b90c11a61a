#pragma once

// The kill loop: copies of the game playing the menus on one data directory, each writing the
// store frame after frame through the game's own calls and killed with SIGKILL at a random
// moment; after each kill the directory is checked. The ctest cases (tests/app) run a handful of
// kills, the benchmark (bench/kill_loop_bench.cpp) hundreds.
//
// What a copy committed comes from the store's write-out journal ($BUSLINE_STORE_JOURNAL, see
// saved_store.cpp): a `write` line with the values before each write-out, a `done` line once
// they are in place. After a kill the store must load without a problem and hold exactly the
// values of the last `done` write-out or of one begun after it (the one the kill cut short),
// never older values and never a mix; the folder holds the store, the lock and at most the
// temporary files of copies that died since the last start, which the next start deletes.
//
// Every random choice comes from one seed, printed with every fault and given back through
// $BUSLINE_KILL_SEED to replay.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <spawn.h>

#include "platform/core/durable_file.h"
#include "platform/core/file_read.h"
#include "platform/core/saved_store.h"
#include "platform/core/saved_store_format.h"

extern char** environ;

namespace reliability {

namespace fs = std::filesystem;
using Values = engine::SavedStore::Values;

// The seed of a run: $BUSLINE_KILL_SEED when set, else `fallback`.
inline std::uint64_t killSeed(std::uint64_t fallback) {
    const char* s = std::getenv("BUSLINE_KILL_SEED");
    if (!s || !*s)
        return fallback;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s, &end, 10);
    return end && *end == '\0' ? v : fallback;
}

// ---------------------------------------------------------------- the journal

struct JournalLine {
    bool done = false;  // else a write-out about to start
    long pid = 0, n = 0;
    Values values;        // a write's
    std::size_t end = 0;  // offset just past the line
};

struct Journal {
    std::vector<JournalLine> lines;
    std::string problem;  // a whole line that does not read
};

inline bool unescape(std::string_view in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size())
            return false;
        unsigned v = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            const char c = in[i + k];
            v *= 16;
            if (c >= '0' && c <= '9')
                v += static_cast<unsigned>(c - '0');
            else if (c >= 'A' && c <= 'F')
                v += static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// One entry of a `write` line: `<key>=i<int>`, `=f<bits>` or `=s<string>`.
inline bool readEntry(std::string_view word, Values& values) {
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq + 1 >= word.size())
        return false;
    std::string key, text;
    if (!unescape(word.substr(0, eq), key))
        return false;
    const char type = word[eq + 1];
    const std::string rest(word.substr(eq + 2));
    char* end = nullptr;
    errno = 0;
    if (type == 'i') {
        const long long v = std::strtoll(rest.c_str(), &end, 10);
        if (rest.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
            return false;
        values[key] = static_cast<std::int32_t>(v);
    } else if (type == 'f') {
        const unsigned long v = std::strtoul(rest.c_str(), &end, 16);
        if (rest.size() != 8 || *end || errno)
            return false;
        values[key] = std::bit_cast<float>(static_cast<std::uint32_t>(v));
    } else if (type == 's') {
        if (!unescape(rest, text))
            return false;
        values[key] = text;
    } else {
        return false;
    }
    return true;
}

// The journal's whole lines; a last line without its newline was cut short by a kill.
inline Journal readJournal(const fs::path& path) {
    Journal journal;
    const std::string text = engine::readRegularFile(path).text;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::istringstream words(text.substr(at, nl - at));
        std::string kind, word;
        JournalLine line;
        line.end = nl + 1;
        words >> kind >> line.pid >> line.n;
        bool ok = !words.fail() && (kind == "write" || kind == "done");
        line.done = kind == "done";
        while (ok && words >> word) ok = !line.done && readEntry(word, line.values);
        if (!ok) {
            journal.problem = fmt::format("journal line at byte {} does not read: {}", at, text.substr(at, nl - at));
            return journal;
        }
        journal.lines.push_back(std::move(line));
    }
    return journal;
}

// Values equal as the file keeps them: floats by their bits.
inline bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.index() != j->second.index())
            return false;
        if (const auto* f = std::get_if<float>(&i->second)) {
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(j->second)))
                return false;
        } else if (i->second != j->second) {
            return false;
        }
    }
    return true;
}

inline std::string describe(const Values& values) {
    std::string out;
    for (const auto& [key, value] : values) {
        out += out.empty() ? "" : ", ";
        if (const auto* i = std::get_if<std::int32_t>(&value))
            out += fmt::format("{}={}", key, *i);
        else if (const auto* f = std::get_if<float>(&value))
            out += fmt::format("{}={}", key, *f);
        else
            out += fmt::format("{}=\"{}\"", key, std::get<std::string>(value));
    }
    return "{" + out + "}";
}

// The values the store may hold now: those of the last write-out that was done, or of any
// begun after it. With none done, the empty store too.
inline std::vector<const Values*> allowedValues(const Journal& journal) {
    static const Values kEmpty;
    std::vector<const Values*> allowed;
    std::size_t from = 0;
    for (std::size_t i = journal.lines.size(); i-- > 0;) {
        const JournalLine& done = journal.lines[i];
        if (!done.done)
            continue;
        for (std::size_t w = i; w-- > 0;)
            if (!journal.lines[w].done && journal.lines[w].pid == done.pid && journal.lines[w].n == done.n) {
                allowed.push_back(&journal.lines[w].values);
                break;
            }
        from = i + 1;
        break;
    }
    if (allowed.empty())
        allowed.push_back(&kEmpty);
    for (std::size_t i = from; i < journal.lines.size(); ++i)
        if (!journal.lines[i].done)
            allowed.push_back(&journal.lines[i].values);
    return allowed;
}

// What is wrong with the store in `dir` against the journal, or "".
inline std::string storeFault(const fs::path& dir, const Journal& journal) {
    if (!journal.problem.empty())
        return journal.problem;
    const fs::path file = dir / engine::SavedStore::kFileName;
    Values held;
    const engine::FileRead read = engine::readRegularFile(file);
    if (!read.ok && !read.missing)
        return fmt::format("{} cannot be read: {}", file.string(), read.error);
    if (read.ok) {
        engine::StoreText parsed = engine::readStoreText(read.text);
        if (!parsed.problem.empty())
            return fmt::format("{} does not load: {}", file.string(), parsed.problem);
        for (auto& entry : parsed.entries) {
            if (!entry.skipped.empty())
                return fmt::format("{} holds an entry that does not load: {}: {}", file.string(), entry.key, entry.skipped);
            held.insert_or_assign(entry.key, entry.value);
        }
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 0777) != 0600)
            return fmt::format("{} has mode {:o}, not 600", file.string(), st.st_mode & 0777);
    }
    const auto allowed = allowedValues(journal);
    for (const Values* v : allowed)
        if (sameValues(*v, held))
            return {};
    return fmt::format("the store holds {}, but the last write-out done put {} in place{}", describe(held),
                       describe(*allowed.front()),
                       allowed.size() > 1 ? fmt::format(" ({} begun since)", allowed.size() - 1) : std::string());
}

// What lies in `dir` that should not: anything but the store, the lock and the temporary
// files of the copies in `leftoverPids` (dead since the last start, which deletes them).
inline std::string folderFault(const fs::path& dir, const std::set<long>& leftoverPids) {
    const std::string store = engine::SavedStore::kFileName;
    const std::string tmp = store + ".tmp-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // The analytics log is the game's other file there.
        if (name == store || name == engine::DataDirLock::kFileName || name == "analytics.jsonl")
            continue;
        if (name.starts_with(tmp)) {
            const long pid = std::strtol(name.c_str() + tmp.size(), nullptr, 10);
            if (leftoverPids.count(pid))
                continue;
        }
        return fmt::format("{} holds {}, which nothing will clean up", dir.string(), name);
    }
    if (ec)
        return fmt::format("cannot list {}: {}", dir.string(), ec.message());
    return {};
}

// ---------------------------------------------------------------- the copies

// A copy of `busline scenario` on the data directory, its output in a file, its write-outs
// journalled.
struct Copy {
    pid_t pid = -1;
    bool mayQuit = false;  // plays a few steps and quits, unless killed first
    fs::path output;
    int status = 0;
    bool ended = false;

    bool running() {
        if (ended)
            return false;
        int s = 0;
        const pid_t r = ::waitpid(pid, &s, WNOHANG);
        if (r == pid) {
            status = s;
            ended = true;
        }
        return !ended;
    }
    void kill() {
        if (!ended) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
    void wait() {
        if (ended)
            return;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ended = true;
    }
    bool killed() const { return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    int exitCode() const { return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// `journal` empty: none. `extraEnv`: NAME=VALUE settings added to this process's environment.
inline Copy startCopy(const fs::path& binary, const std::vector<std::string>& args, const fs::path& output,
                      const fs::path& journal, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> all{binary.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("BUSLINE_STORE_JOURNAL="))
            env.emplace_back(*e);
    if (!journal.empty())
        env.push_back("BUSLINE_STORE_JOURNAL=" + journal.string());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Copy copy;
    copy.output = output;
    if (::posix_spawn(&copy.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        copy.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return copy;
}

// ---------------------------------------------------------------- what a copy plays

// A string for the store with what its text must escape: quotes, backslashes, control
// characters, letters beyond ASCII; written as a scenario word.
inline std::string awkwardWord(std::mt19937_64& rng) {
    static const char* const kPieces[] = {"a", "Z", "7", " ", "\\\"", "\\\\", "\t", "\u00e9", "\U0001f68c", "{", "}", "%"};
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1), length(0, 6);
    std::string word = "\"";
    for (std::size_t i = length(rng); i > 0; --i) word += kPieces[piece(rng)];
    return word + "\"";
}

// The main menu and the garage, frame after frame: the volume slider, the driving side, the
// steering, the music toggle, the player's picture, the reward's name, coins earned and
// spent, buses bought. Every step changes a saved value (or may) through the game's own
// calls and is followed by one frame, so that nearly every frame writes the store. The
// steps go on far longer than any copy lives.
inline std::string menuScenario(std::mt19937_64& rng, int steps) {
    // From a launch to the settings panel of the main menu.
    const std::string toTheSettings =
        "boot\n"
        "until scene 1 within 15\n"
        "frames 1\n"
        "try press MainMenuManager.CreateProfile\n"
        "press MainMenuManager.onSettingsPanelClick\n"
        "expect errors 0\n";
    std::string s =
        "# What this copy found on start: a store that loads whole.\n"
        "expect errors 0\n"
        "expect no-log \"skipping\"\n" +
        toTheSettings;
    std::uniform_int_distribution<int> pick(0, 42), hundredth(0, 100), coins(1, 800), picture(0, 2);
    for (int i = 0; i < steps; ++i) {
        const int step = pick(rng);
        if (step < 8) {
            s += fmt::format("slide MainMenuManager.volumeSlider {}\n", hundredth(rng) / 100.0);
        } else if (step < 11) {
            s += "press MainMenuManager.onRightDriveRadioClick\n";
        } else if (step < 14) {
            s += "press MainMenuManager.onLeftDriveRadioClick\n";
        } else if (step < 17) {
            s += "press MainMenuManager.onSteeringModeClick\n";
        } else if (step < 20) {
            s += "press MainMenuManager.onArrowsModeClick\n";
        } else if (step < 23) {
            s += "try press MainMenuManager.onSoundOnButtonClick\ntry press MainMenuManager.onSoundOffButtonClick\n";
        } else if (step < 26) {
            s += fmt::format("call MainMenuManager.CurntPlayer {}\n", picture(rng));
        } else if (step < 29) {
            s += fmt::format("call MainMenuManager.RewardedAd {}\n", awkwardWord(rng));
        } else if (step < 34) {
            s += fmt::format("call MainMenuManager.AddCash {}\n", coins(rng));
        } else if (step < 38) {
            s += fmt::format("call NewBusSelectionSystem.SpendCash {}\n", coins(rng));
        } else if (step < 39) {
            s += "call NewBusSelectionSystem.BuyBus1\n";
        } else if (step == 41) {
            // A clean quit (the store closed) and a start again in the same process.
            s += "restart\n" + toTheSettings;
        } else if (step == 42) {
            // The game dropped without a write-out, started again in the same process: the
            // temporary file it left is the next store's to delete.
            s += "crash\n" + toTheSettings;
        } else {
            // The coach garage: the next coach, bought if the coins cover it and it is not
            // owned yet (its buttons wait while a coach drives in), then back to the settings.
            s += "press sceneSwitchManager.turnOnModule(1)\nrun 3.1\n";
            s += step == 39 ? "try press busselectionbyozrin.rightvehicle\n" : "try press busselectionbyozrin.leftvehicle\n";
            s += "run 3.1\ntry press busselectionbyozrin.buyvehicle\nframes 1\nrun 2.1\n";
            s += "press sceneSwitchManager.turnOnModule(0)\npress MainMenuManager.onSettingsPanelClick\n";
        }
        s += "frames 1\n";
    }
    return s;
}

// ---------------------------------------------------------------- the loop

struct LoopOptions {
    fs::path binary;
    fs::path content;  // empty: the shipped content
    fs::path work;     // a private folder: the data directory, journal, scenario, outputs
};

struct LoopCounts {
    int kills = 0;
    int rounds = 0;
    int refused = 0;        // copies that found the directory in use and said so
    int quit = 0;           // copies that quit before their kill
    long writeOuts = 0;     // write-outs done (frames that committed), over every copy
    long writeOutsCut = 0;  // write-outs a kill cut short
    std::vector<std::string> faults;
};

class KillLoop {
public:
    KillLoop(LoopOptions options, std::uint64_t seed) : options_(std::move(options)), seed_(seed), rng_(seed) {
        data_ = options_.work / "data";
        journal_ = options_.work / "journal";
    }

    const LoopCounts& counts() const { return counts_; }
    std::uint64_t seed() const { return seed_; }

    // One copy, killed at a random moment.
    void round() {
        ++counts_.rounds;
        const std::size_t from = journalSize();
        // Now and then a copy that plays only a few steps and quits, so that kills also land
        // while the store is closed at quit, and a clean quit must leave no temporary behind.
        const bool quits = std::uniform_int_distribution<int>(0, 5)(rng_) == 0;
        Copy copy = start("a", quits ? std::uniform_int_distribution<int>(1, 30)(rng_) : 3000);
        copy.mayQuit = quits;
        killAtRandom(copy, from);
        afterRound({&copy}, from);
    }

    // Two copies started together on the directory: one plays, the other refuses, or it
    // plays once the first is dead. Each is killed at a random moment.
    void twoCopiesRound() {
        ++counts_.rounds;
        const std::size_t from = journalSize();
        Copy first = start("a");
        // Half the time the second starts while the first is still claiming the directory.
        const bool close = std::bernoulli_distribution(0.5)(rng_);
        sleepMicros(std::uniform_int_distribution<int>(0, close ? 500 : 150000)(rng_));
        Copy second = start("b");
        const bool firstDiesFirst = std::bernoulli_distribution(0.5)(rng_);
        Copy& early = firstDiesFirst ? first : second;
        Copy& late = firstDiesFirst ? second : first;
        killAtRandom(early, from);
        killAtRandom(late, journalSize());
        afterRound({&first, &second}, from);
    }

    // A copy that plays a little and quits: it must start clean and leave only the store and
    // the lock behind, holding what was last committed.
    void finish() {
        const fs::path scenario = options_.work / "quit.scn";
        std::ofstream(scenario) << "expect errors 0\nexpect no-log \"skipping\"\nboot\nuntil scene 1 within 15\nframes 3\n"
                                   "expect errors 0\n";
        Copy copy = startCopy(options_.binary, args(scenario), options_.work / "quit.txt", journal_);
        copy.wait();
        if (copy.exitCode() != 0)
            fault(fmt::format("a copy that quits ended with status {}: {}", copy.status, readOutput(copy.output)));
        const Journal journal = readJournal(journal_);
        if (const std::string f = storeFault(data_, journal); !f.empty())
            fault(f);
        if (const std::string f = folderFault(data_, {}); !f.empty())
            fault(f);
        // A copy that let go names no process as the directory's holder.
        if (const std::string held = engine::readRegularFile(data_ / engine::DataDirLock::kFileName).text; !held.empty())
            fault(fmt::format("the lock still names process {} after it quit", held));
    }

private:
    std::vector<std::string> args(const fs::path& scenario) const {
        std::vector<std::string> a{"scenario"};
        if (!options_.content.empty())
            a.insert(a.end(), {"--content", options_.content.string()});
        a.insert(a.end(), {"--data-dir", data_.string(), scenario.string()});
        return a;
    }

    Copy start(const std::string& name, int steps = 3000) {
        const fs::path scenario = options_.work / fmt::format("menu-{}.scn", name);
        std::ofstream(scenario) << menuScenario(rng_, steps);
        Copy copy = startCopy(options_.binary, args(scenario), options_.work / fmt::format("copy-{}.txt", name), journal_);
        if (copy.pid < 0)
            fault("cannot start the game");
        return copy;
    }

    // Kills the copy at a random moment: now and then within its first tenth of a second
    // (starting, reading the store, deleting what a dead copy left), mostly once it has done
    // a random number of write-outs since `from`, a random few microseconds after.
    void killAtRandom(Copy& copy, std::size_t from) {
        if (copy.pid < 0)
            return;
        std::uniform_int_distribution<int> early(0, 7);
        if (early(rng_) == 0) {
            sleepMicros(std::uniform_int_distribution<int>(0, 100000)(rng_));
        } else {
            const int target = std::uniform_int_distribution<int>(1, 60)(rng_);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            DoneCounter done(journal_, from);
            while (copy.running() && done.count() < target && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            sleepMicros(std::uniform_int_distribution<int>(0, 3000)(rng_));
        }
        if (copy.running()) {
            copy.kill();
            if (copy.killed())
                ++counts_.kills;
        }
    }

    void afterRound(const std::vector<Copy*>& copies, std::size_t from) {
        const Journal journal = readJournal(journal_);
        // A line a kill cut short comes before the write-out it announced began: dropped, so
        // that the next copy's lines start on a line of their own.
        const std::size_t whole = journal.lines.empty() ? 0 : journal.lines.back().end;
        if (journalSize() > whole && ::truncate(journal_.c_str(), static_cast<off_t>(whole)) != 0)
            fault(fmt::format("cannot cut the journal short: {}", std::strerror(errno)));
        std::vector<long> wrote;  // the pids of this round's write lines, in order, each once
        long cut = 0;
        for (const JournalLine& line : journal.lines) {
            if (line.end <= from)
                continue;
            if (line.done)
                ++counts_.writeOuts;
            if (wrote.empty() || wrote.back() != line.pid) {
                if (std::find(wrote.begin(), wrote.end(), line.pid) != wrote.end())
                    fault(fmt::format("two copies wrote the store at once (process {} again after another)", line.pid));
                wrote.push_back(line.pid);
            }
        }
        if (!journal.lines.empty() && !journal.lines.back().done && journal.lines.back().end > from)
            cut = 1;
        counts_.writeOutsCut += cut;
        for (Copy* copy : copies) {
            if (copy->pid < 0)
                continue;
            const std::string output = readOutput(copy->output);
            const bool wroteAny = std::find(wrote.begin(), wrote.end(), static_cast<long>(copy->pid)) != wrote.end();
            if (copy->killed()) {
                // The scenario's own checks: a store that loaded whole, no error line.
                if (output.find("expected") != std::string::npos || output.find("error") != std::string::npos)
                    fault(fmt::format("process {} found: {}", copy->pid, output));
            } else if (copy->mayQuit && copy->exitCode() == 0 && output.find(" passed, 0 failed") != std::string::npos) {
                ++counts_.quit;
            } else if (copy->exitCode() == 1 && output.find("in use by another copy of the game") != std::string::npos &&
                       !wroteAny) {
                ++counts_.refused;
                // The process it names, if any, is the copy that held the directory.
                const std::size_t named = output.find("(process ");
                const long holder = named == std::string::npos ? 0 : std::strtol(output.c_str() + named + 9, nullptr, 10);
                const bool other =
                    std::any_of(copies.begin(), copies.end(), [&](const Copy* c) { return c != copy && c->pid == holder; });
                if (holder != 0 && !other)
                    fault(
                        fmt::format("process {} was refused the directory in the name of process {}, which is not the "
                                    "copy holding it: {}",
                                    copy->pid, holder, output));
            } else {
                fault(fmt::format("process {} ended by itself (status {}): {}", copy->pid, copy->status, output));
            }
        }
        // A copy writes only once its start has deleted what the copies before it left; only
        // one that wrote can leave a temporary of its own.
        for (const long pid : wrote) {
            leftovers_.clear();
            leftovers_.insert(pid);
        }
        for (const Copy* copy : copies)
            if (copy->ended && !copy->killed())
                leftovers_.erase(copy->pid);  // a copy that quit deleted its own
        if (const std::string f = storeFault(data_, journal); !f.empty())
            fault(f);
        if (const std::string f = folderFault(data_, leftovers_); !f.empty())
            fault(f);
    }

    std::size_t journalSize() const {
        std::error_code ec;
        const auto size = fs::file_size(journal_, ec);
        return ec ? 0 : static_cast<std::size_t>(size);
    }

    // Counts the `done` lines written past an offset of the journal, reading only what is new.
    class DoneCounter {
    public:
        DoneCounter(const fs::path& journal, std::size_t from) : path_(journal), at_(from) {}
        ~DoneCounter() {
            if (fd_ >= 0)
                ::close(fd_);
        }
        DoneCounter(const DoneCounter&) = delete;
        DoneCounter& operator=(const DoneCounter&) = delete;
        int count() {
            if (fd_ < 0 && (fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
                return 0;
            char buf[65536];
            ssize_t n;
            while ((n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(at_))) > 0) {
                for (ssize_t i = 0; i < n; ++i) {
                    if (buf[i] == '\n') {
                        done_ += line_.starts_with("done ");
                        line_.clear();
                    } else if (line_.size() < 5) {
                        line_ += buf[i];
                    }
                }
                at_ += static_cast<std::size_t>(n);
            }
            return done_;
        }

    private:
        fs::path path_;
        std::size_t at_;
        int fd_ = -1;
        int done_ = 0;
        std::string line_;  // the start of the line being read
    };

    static std::string readOutput(const fs::path& p) {
        std::string text = engine::readRegularFile(p).text;
        return text.size() > 2000 ? text.substr(0, 2000) + "..." : text;
    }

    static void sleepMicros(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

    void fault(std::string what) { counts_.faults.push_back(fmt::format("seed {} round {}: {}", seed_, counts_.rounds, what)); }

    LoopOptions options_;
    std::uint64_t seed_;
    std::mt19937_64 rng_;
    fs::path data_, journal_;
    std::set<long> leftovers_;  // copies dead since the last start that may have left a temporary
    LoopCounts counts_;
};

}  // namespace reliability
