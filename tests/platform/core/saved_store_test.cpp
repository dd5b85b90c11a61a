#include "platform/core/saved_store.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = SavedStore::Value;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "saved_store_test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::size_t countLevel(const Log& log, LogLevel level) {
    std::size_t n = 0;
    for (const auto& l : log.lines()) n += l.level == level;
    return n;
}

// Same values, floats compared by their bits.
void expectSameValues(const std::map<std::string, Value, std::less<>>& got,
                      const std::map<std::string, Value, std::less<>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, value] : want) {
        SCOPED_TRACE("key " + ::testing::PrintToString(key));
        const auto it = got.find(key);
        ASSERT_NE(it, got.end());
        ASSERT_EQ(it->second.index(), value.index());
        if (const auto* f = std::get_if<float>(&value))
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(it->second)), std::bit_cast<std::uint32_t>(*f)) << *f;
        else
            EXPECT_EQ(it->second, value);
    }
}

void put(SavedStore& store, const std::string& key, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
                store.setInt(key, v);
            else if constexpr (std::is_same_v<T, float>)
                store.setFloat(key, v);
            else
                store.setString(key, v);
        },
        value);
}

class SavedStoreTest : public ::testing::Test {
protected:
    SavedStoreTest() { log.setEcho(false); }
    fs::path dir() const { return tmp.path(); }
    fs::path file() const { return dir() / SavedStore::kFileName; }

    TempDir tmp;
    Log log;
};

TEST(SavedStoreMemory, MissingKeysAndOtherTypesAnswerTheDefault) {
    Log log;
    SavedStore store(log);
    store.setInt("i", 7);
    store.setFloat("f", 2.5f);
    store.setString("s", "text");

    struct Case {
        const char* key;
        std::int32_t i;
        float f;
        const char* s;
    };
    const Case cases[] = {
        {"missing", -3, -3.5f, "dflt"}, {"i", 7, -3.5f, "dflt"},  {"f", -3, 2.5f, "dflt"},
        {"s", -3, -3.5f, "text"},       {"I", -3, -3.5f, "dflt"},  // keys are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getInt(c.key, -3), c.i);
        EXPECT_EQ(store.getFloat(c.key, -3.5f), c.f);
        EXPECT_EQ(store.getString(c.key, "dflt"), c.s);
    }
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getFloat("missing"), 0.0f);
    EXPECT_EQ(store.getString("missing"), "");
}

TEST(SavedStoreMemory, SetOverwriteDeleteAndHasKey) {
    Log log;
    SavedStore store(log);
    store.setInt("a", 1);
    store.setInt("b", 2);
    EXPECT_TRUE(store.hasKey("a"));
    EXPECT_FALSE(store.hasKey("A"));

    store.setString("a", "now a string");  // a write of another type replaces the value
    EXPECT_EQ(store.getInt("a", -1), -1);
    EXPECT_EQ(store.getString("a"), "now a string");

    store.deleteKey("a");
    store.deleteKey("never there");
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getInt("b"), 2);

    store.deleteAll();
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.hasKey("b"));
}

TEST(SavedStoreMemory, TouchesNoFiles) {
    TempDir tmp;
    const fs::path oldCwd = fs::current_path();
    fs::current_path(tmp.path());  // anything written relative to here would show up
    {
        Log log;
        SavedStore store(log);
        store.setInt("a", 1);
        store.endOfFrame();
        store.save();
        store.close();
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(log.errorCount(), 0u);
    }
    fs::current_path(oldCwd);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST_F(SavedStoreTest, ValuesSurviveReopenWithTheirTypes) {
    const std::map<std::string, Value, std::less<>> values = {
        {"int max", std::numeric_limits<std::int32_t>::max()},
        {"int min", std::numeric_limits<std::int32_t>::min()},
        {"minus one", -1},
        {"five int", 5},
        {"five float", 5.0f},
        {"five string", std::string("5")},
        {"tenth", 0.1f},
        {"minus zero", -0.0f},
        {"float max", FLT_MAX},
        {"float min normal", -FLT_MIN},
        {"subnormal", std::numeric_limits<float>::denorm_min()},
        {"pi", 3.14159265f},
        {"needs direct float parsing", 7.038531e-26f},
        {"infinity", std::numeric_limits<float>::infinity()},
        {"minus infinity", -std::numeric_limits<float>::infinity()},
        {"empty string", std::string()},
        {"escapes", std::string("say \"hi\" \\ / \n\t\r\b\f \x01\x1f\x7f")},
        {"with nul", std::string("a\0b", 3)},
        {"unicode", std::string("Zürich — 東京 🚌")},
        {"", 1},
        {"Key", 2},
        {"key", 3},
        {"\"quoted\" \\key\\", 4},
        {"line\nbreak\ttab", 5},
        {std::string("nul\0key", 7), 6},
        {"über/路線", 7},
        {R"({"int": 1})", 8},
    };
    {
        SavedStore store(log, dir());
        for (const auto& [key, value] : values) put(store, key, value);
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.close();
    }
    SavedStore reopened(log, dir());
    EXPECT_TRUE(std::isnan(reopened.getFloat("nan")));
    auto got = reopened.values();
    got.erase("nan");
    expectSameValues(got, values);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(SavedStoreTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    {
        SavedStore store(log, dir());
        store.setString("lone byte", "a\xff!");
        store.setString("overlong", "\xc0\xaf");
        store.setString("surrogate", "\xed\xa0\x80");
        store.setString("cut short", "\xe6\x9d");
        store.setInt("key \xc3", 1);
        EXPECT_EQ(store.getString("lone byte"), "a\xff!");  // kept as given for this session
    }
    EXPECT_EQ(countLevel(log, LogLevel::Warning), 1u);
    SavedStore reopened(log, dir());
    EXPECT_EQ(log.errorCount(), 0u);
    EXPECT_EQ(reopened.getString("lone byte"), "a" + r + "!");
    EXPECT_EQ(reopened.getString("overlong"), r + r);
    EXPECT_EQ(reopened.getString("surrogate"), r + r + r);
    EXPECT_EQ(reopened.getString("cut short"), r + r);
    EXPECT_EQ(reopened.getInt("key " + r), 1);
}

TEST_F(SavedStoreTest, RandomFloatsRoundTripBitExactly) {
    std::mt19937 rng(1234);
    std::map<std::string, Value, std::less<>> values;
    while (values.size() < 5000) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f))
            values.emplace("f" + std::to_string(values.size()), f);
    }
    {
        SavedStore store(log, dir());
        for (const auto& [key, value] : values) put(store, key, value);
    }
    SavedStore reopened(log, dir());
    expectSameValues(reopened.values(), values);
}

TEST_F(SavedStoreTest, FileIsTypedHumanReadableJson) {
    {
        SavedStore store(log, dir());
        store.setInt("i", 5);
        store.setFloat("f", 5.0f);
        store.setString("s", "5");
        store.save();
    }
    const std::string text = readText(file());
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc,
              nlohmann::json::parse(R"({"format": 1, "values": {"f": {"float": 5.0}, "i": {"int": 5}, "s": {"string": "5"}}})"));
    EXPECT_TRUE(doc["values"]["i"]["int"].is_number_integer());
    EXPECT_TRUE(doc["values"]["f"]["float"].is_number_float());
    EXPECT_NE(text.find("5.0"), std::string::npos);
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 6);  // one entry per line
}

// How a session ends, and whether the last write must be on disk afterwards.
TEST_F(SavedStoreTest, WhichEndingsKeepTheLastWrite) {
    struct Case {
        const char* name;
        std::function<void(SavedStore&)> finish;
        bool kept;
    };
    const Case cases[] = {
        {"end of frame, then crash",
         [](SavedStore& s) {
             s.endOfFrame();
             s.abandon();
         },
         true},
        {"save, then crash",
         [](SavedStore& s) {
             s.save();
             s.abandon();
         },
         true},
        {"crash mid-frame", [](SavedStore& s) { s.abandon(); }, false},
        {"close", [](SavedStore& s) { s.close(); }, true},
        {"destructor", [](SavedStore&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SavedStore store(log, dir());
            store.setInt("n", 1);
            store.save();
            store.setInt("n", 2);
            c.finish(store);
        }
        SavedStore reopened(log, dir());
        EXPECT_EQ(reopened.getInt("n"), c.kept ? 2 : 1);
        reopened.abandon();
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(SavedStoreTest, WritesOnlyFramesThatChangedSomething) {
    SavedStore store(log, dir());
    EXPECT_FALSE(store.dirty());
    store.setInt("a", 1);
    EXPECT_TRUE(store.dirty());
    store.endOfFrame();
    EXPECT_FALSE(store.dirty());

    fs::remove(file());
    store.setInt("a", 1);  // same value: nothing to write
    store.deleteKey("missing");
    EXPECT_FALSE(store.dirty());
    store.endOfFrame();
    EXPECT_FALSE(fs::exists(file()));

    store.save();  // save writes regardless
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(SavedStoreTest, EachWriteOutReplacesTheWholeFile) {
    // Frame by frame the store grows, shrinks and changes; after each frame the file
    // on disk must hold exactly the store.
    SavedStore store(log, dir());
    const std::function<void()> frames[] = {
        [&] {
            store.setString("long", std::string(3000, 'x'));
            store.setInt("a", 1);
        },
        [&] { store.setInt("b", 2); },
        [&] { store.setString("long", "short"); },
        [&] {
            store.deleteKey("a");
            store.setFloat("c", 0.5f);
        },
        [&] { store.deleteAll(); },
        [&] { store.setInt("again", 7); },
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frames[i]();
        store.endOfFrame();
        TempDir copy;  // read a copy: opening the live directory would tidy it up
        fs::copy_file(file(), copy.path() / SavedStore::kFileName);
        Log other;
        SavedStore onDisk(other, copy.path());
        expectSameValues(onDisk.values(), store.values());
        EXPECT_EQ(other.errorCount(), 0u);
    }
}

TEST_F(SavedStoreTest, SigkillMidStreamKeepsEveryReportedFrame) {
    // The child runs frames and reports each finished one; the parent kills it at some
    // point and checks that nothing from a reported frame is missing.
    const auto runFrames = [](const fs::path& where, int report) {
        Log log;
        log.setEcho(false);
        SavedStore store(log, where);
        for (std::int32_t frame = 1; frame < 10'000'000; ++frame) {
            store.setInt("k" + std::to_string(frame), frame);
            store.setInt("counter", frame);
            store.setFloat("half", static_cast<float>(frame) / 2);
            store.setString("label", "frame " + std::to_string(frame));
            store.endOfFrame();
            if (::write(report, &frame, sizeof frame) != sizeof frame)
                break;
        }
        ::_exit(0);
    };
    const auto readFrame = [](int fd, std::int32_t& frame) {
        char* p = reinterpret_cast<char*>(&frame);
        std::size_t got = 0;
        while (got < sizeof frame) {
            const ssize_t n = ::read(fd, p + got, sizeof frame - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    };

    std::mt19937 rng(99);
    for (const int killAfter : {1, 6, 40, 250}) {
        SCOPED_TRACE("kill after frame " + std::to_string(killAfter));
        const fs::path where = dir() / ("run" + std::to_string(killAfter));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            runFrames(where, fds[1]);
        }
        ::close(fds[1]);
        std::int32_t last = 0, frame = 0;
        while (last < killAfter && readFrame(fds[0], frame)) last = frame;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 400));  // land somewhere inside a frame
        ::kill(pid, SIGKILL);
        while (readFrame(fds[0], frame)) last = frame;  // reports sent before it died
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_GE(last, killAfter);

        Log after;
        after.setEcho(false);
        SavedStore store(after, where);
        EXPECT_EQ(after.errorCount(), 0u);
        EXPECT_EQ(countLevel(after, LogLevel::Warning), 0u);
        const std::int32_t counter = store.getInt("counter");
        EXPECT_GE(counter, last);
        EXPECT_LE(counter, last + 1);  // the frame being killed may have made it out too
        for (std::int32_t f = 1; f <= counter; ++f) ASSERT_EQ(store.getInt("k" + std::to_string(f)), f);
        EXPECT_FALSE(store.hasKey("k" + std::to_string(counter + 1)));
        EXPECT_EQ(store.getFloat("half"), static_cast<float>(counter) / 2);
        EXPECT_EQ(store.getString("label"), "frame " + std::to_string(counter));
        store.abandon();
    }
}

TEST_F(SavedStoreTest, UnreadableFileIsMovedAsideAndStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"garbage", "this is not json"},
        {"empty", ""},
        {"truncated", R"({"format": 1, "values": {"a": {"int": 1}, "b": {"str)"},
        {"array", "[1, 2, 3]"},
        {"no values", R"({"format": 1})"},
        {"values not an object", R"({"format": 1, "values": [1]})"},
        {"newer format", R"({"format": 2, "values": {}})"},
        {"invalid utf-8", "{\"format\": 1, \"values\": {\"\xff\": {\"int\": 1}}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path f = tmp.path() / SavedStore::kFileName;
        const fs::path moved = f.string() + ".corrupt-1";
        writeText(f, c.content);
        Log log;
        log.setEcho(false);
        {
            SavedStore store(log, tmp.path());
            EXPECT_TRUE(store.values().empty());
            ASSERT_EQ(log.errorCount(), 1u);
            const auto& line = log.lines().back();
            EXPECT_EQ(line.level, LogLevel::Error);
            EXPECT_NE(line.text.find(f.string()), std::string::npos) << line.text;
            EXPECT_NE(line.text.find(moved.string()), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
            EXPECT_EQ(readText(moved), c.content);
            EXPECT_FALSE(fs::exists(f));
            store.setInt("fresh", 1);
        }
        SavedStore reopened(log, tmp.path());
        EXPECT_EQ(reopened.getInt("fresh"), 1);
        EXPECT_EQ(log.errorCount(), 1u);
        reopened.abandon();
    }
}

TEST_F(SavedStoreTest, SecondUnreadableFileGoesToTheNextFreeName) {
    const fs::path first = file().string() + ".corrupt-1";
    const fs::path second = file().string() + ".corrupt-2";
    writeText(file(), "first garbage");
    SavedStore(log, dir()).abandon();
    writeText(file(), "second garbage");
    SavedStore(log, dir()).abandon();
    EXPECT_EQ(readText(first), "first garbage");
    EXPECT_EQ(readText(second), "second garbage");
    EXPECT_EQ(log.errorCount(), 2u);
    EXPECT_TRUE(log.contains(second.string()));
}

TEST_F(SavedStoreTest, EntriesOfUnknownTypeAreSkippedOneWarningEach) {
    writeText(file(), R"({"format": 1, "later": true, "values": {
        "good int": {"int": 1},
        "good float": {"float": 2},
        "good string": {"string": "x"},
        "bool": {"bool": true},
        "bare": 5,
        "two types": {"int": 1, "float": 1.0},
        "int too big": {"int": 5000000000},
        "int as float": {"int": 1.5},
        "float as text": {"float": "two"},
        "string as number": {"string": 3}
    }})");
    SavedStore store(log, dir());
    const std::map<std::string, Value, std::less<>> want = {
        {"good int", 1}, {"good float", 2.0f}, {"good string", std::string("x")}};
    expectSameValues(store.values(), want);
    EXPECT_EQ(log.errorCount(), 0u);
    EXPECT_EQ(countLevel(log, LogLevel::Warning), 7u);
    EXPECT_TRUE(log.contains(R"("bool")"));
    EXPECT_FALSE(fs::exists(file().string() + ".corrupt-1"));
}

TEST_F(SavedStoreTest, LeftoverTemporaryFileIsIgnoredAndRemoved) {
    writeText(file(), R"({"format": 1, "values": {"a": {"int": 1}}})");
    const fs::path leftover = file().string() + ".tmp";
    writeText(leftover, R"({"format": 1, "values": {"a": {"int)");
    SavedStore store(log, dir());
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_EQ(log.errorCount(), 0u);
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(SavedStoreTest, CreatesPrivateDirectoriesAndFiles) {
    struct UmaskGuard {
        mode_t old = ::umask(0);  // a permissive umask must not widen anything
        ~UmaskGuard() { ::umask(old); }
    } guard;
    const auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    const auto runFrames = [&](const fs::path& where) {
        SavedStore store(log, where);
        for (int frame = 0; frame < 3; ++frame) {  // the first write-out and the later ones differ
            store.setInt("x", frame);
            store.endOfFrame();
        }
    };

    const fs::path nested = dir() / "a" / "b";
    runFrames(nested);
    EXPECT_EQ(mode(nested / SavedStore::kFileName), 0600u);
    EXPECT_EQ(mode(dir() / "a"), 0700u);
    EXPECT_EQ(mode(nested), 0700u);

    // A file someone else left readable is replaced by a private one.
    writeText(file(), R"({"format": 1, "values": {}})");
    fs::permissions(file(), fs::perms(0644));
    runFrames(dir());
    EXPECT_EQ(mode(file()), 0600u);
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(SavedStoreTest, WriteFailureIsLoggedOnceAndRetriedUntilItWorks) {
    const fs::path sub = dir() / "sub";
    SavedStore store(log, sub);
    store.setInt("a", 1);
    store.save();
    fs::remove_all(sub);

    store.setInt("a", 2);
    for (int frame = 0; frame < 5; ++frame) store.endOfFrame();
    EXPECT_EQ(log.errorCount(), 1u);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("a"), 2);

    fs::create_directory(sub);
    store.endOfFrame();
    EXPECT_FALSE(store.dirty());
    store.close();
    EXPECT_EQ(log.errorCount(), 1u);
    Log other;
    EXPECT_EQ(SavedStore(other, sub).getInt("a"), 2);
}

TEST(SavedStoreLocation, ResolveDataDirPrecedence) {
    struct EnvGuard {
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        EnvGuard() {
            for (const char* name : {"BUSLINE_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
                const char* v = std::getenv(name);
                saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            }
        }
        ~EnvGuard() {
            for (const auto& [name, v] : saved) v ? ::setenv(name.c_str(), v->c_str(), 1) : ::unsetenv(name.c_str());
        }
    } guard;
    const auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };

    struct Case {
        std::optional<fs::path> explicitDir;
        const char* busline;
        const char* xdg;
        const char* home;
        fs::path want;
    };
    const Case cases[] = {
        {fs::path("/given"), "/b", "/x", "/h", "/given"},
        {std::nullopt, "/b", "/x", "/h", "/b"},
        {std::nullopt, nullptr, "/x", "/h", "/x/busline"},
        {std::nullopt, "", "/x", "/h", "/x/busline"},
        {std::nullopt, nullptr, nullptr, "/h", "/h/.local/share/busline"},
        {std::nullopt, nullptr, "relative", "/h", "/h/.local/share/busline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        set("BUSLINE_DATA_DIR", c.busline);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(SavedStore::resolveDataDir(c.explicitDir), c.want);
    }
}

}  // namespace
}  // namespace engine
