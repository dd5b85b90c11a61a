/*
 * Exercises SavedStore, a store of typed values under string keys, first in memory and then over a
 * directory. Most tests let one store end and open another on the same directory, so what they
 * compare is what reached the disk. A store writes at the end of a changed frame, on save, on
 * close and on destruction, while abandon() plays a crash and drops what is unwritten. The log is
 * checked as closely as the values, since a quiet log is part of a good run. Later tests cover
 * damaged files, file modes, the lock between processes and the choice of directory.
 */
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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/saved_store_format.h"

#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = SavedStore::Value;

// Writes over an existing file in place, so its inode and mode stay as they were. The stream
// closes on return, so the text is in the file before a caller opens a store on it.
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
    // Equal sizes, together with each wanted key being found, mean there are no extra keys either.
    // A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, value] : want) {
        SCOPED_TRACE("key " + ::testing::PrintToString(key));
        const auto it = got.find(key);
        ASSERT_NE(it, got.end());
        // The held types must agree before the values are read: an int 5 is not a float 5.0, and
        // std::get would throw on the wrong one.
        ASSERT_EQ(it->second.index(), value.index());
        // Comparing floats with == would accept 0.0 for -0.0 and so hide a lost sign.
        if (const auto* f = std::get_if<float>(&value))
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(it->second)), std::bit_cast<std::uint32_t>(*f)) << *f;
        else
            EXPECT_EQ(it->second, value);
    }
}

// Sends a value through the setter that fits the type it holds, so a table of mixed values can be
// written through the store's public calls.
void put(SavedStore& store, const std::string& key, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branches must be chosen at compile time: the visitor is instantiated once for
            // each held type, and a plain if would also compile setString with a number.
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

    // GoogleTest builds a new fixture for each test, so directory and log are not shared between
    // tests. Stores are locals of the test bodies and are therefore closed before these two
    // members go.
    TempDir tmp{"saved_store_test"};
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
    // Each row is read through all three getters. The one matching the stored type returns the
    // value and the others return the default, without converting: "i" holds 7, yet getFloat
    // answers -3.5.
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
    TempDir tmp("saved_store_test");
    // The working directory belongs to the whole process, so it is put back before the temporary
    // directory is removed and before other tests run.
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
    // The three entries holding a five differ in type alone, so the file has to record the type.
    // Infinities have no JSON number, and strings with a NUL are built with an explicit length
    // because a plain literal would end at it. The empty key is a key like the others.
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
        // Kept out of the table and checked with isnan, because the test asks that a NaN comes
        // back as a NaN and not with the same bits.
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.close();
    }
    SavedStore reopened(log, dir());
    EXPECT_TRUE(std::isnan(reopened.getFloat("nan")));
    auto got = reopened.values();
    got.erase("nan");
    expectSameValues(got, values);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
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
    // Five bad strings go out in one write and are reported in one line, not one line for each
    // entry.
    EXPECT_EQ(countLevel(log, LogLevel::Warning), 1u);
    SavedStore reopened(log, dir());
    EXPECT_EQ(log.errorCount(), 0u);
    EXPECT_EQ(reopened.getString("lone byte"), "a" + r + "!");
    // Each bad byte becomes a replacement character of its own: two for the overlong pair, three
    // for the surrogate's three bytes, two for the sequence cut short.
    EXPECT_EQ(reopened.getString("overlong"), r + r);
    EXPECT_EQ(reopened.getString("surrogate"), r + r + r);
    EXPECT_EQ(reopened.getString("cut short"), r + r);
    EXPECT_EQ(reopened.getInt("key " + r), 1);
}

TEST_F(SavedStoreTest, RandomFloatsRoundTripBitExactly) {
    std::mt19937 rng(1234);
    std::map<std::string, Value, std::less<>> values;
    while (values.size() < 5000) {
        // Random bit patterns reach subnormals and extreme exponents that random decimal values
        // would hardly meet. Infinities and NaNs are drawn again, and the fixed seed makes a
        // failure repeat.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f))
            values.emplace("f" + std::to_string(values.size()), f);
    }
    {
        // The store has no explicit save here: leaving the scope destroys it, and that writes the
        // file.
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
    // The comparison above treats 5 and 5.0 as equal numbers, so the kind of each number has to be
    // checked separately.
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
            // Puts 1 on disk first, so a lost last write reads back as 1 and can be told from a
            // store that was not written at all.
            store.save();
            store.setInt("n", 2);
            c.finish(store);
        }
        SavedStore reopened(log, dir());
        EXPECT_EQ(reopened.getInt("n"), c.kept ? 2 : 1);
        // The next case uses the same directory, so this reader is dropped without a write of its
        // own.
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

    // With the file gone, a write-out would show by bringing it back.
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
            // The long text comes first and is later replaced by a short one: a write over the old
            // file without cutting it would leave a tail of x characters behind.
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
        TempDir copy("saved_store_test");  // read a copy: opening the live directory would tidy it up
        fs::copy_file(file(), copy.path() / SavedStore::kFileName);
        Log other;
        SavedStore onDisk(other, copy.path());
        // Compares the file as a second store reads it with the values the first one holds in
        // memory after the same frame.
        expectSameValues(onDisk.values(), store.values());
        EXPECT_EQ(other.errorCount(), 0u);
    }
}

// A write-out formats only the entries changed since the last one; the file must still hold,
// byte for byte, the text of the whole store formatted afresh, whatever the frames did.
TEST_F(SavedStoreTest, EachWriteOutHoldsTheWholeStoreFormattedAfresh) {
    SavedStore store(log, dir());
    const std::string badUtf8 = "bad \xC3 byte";
    const std::function<void()> frames[] = {
        [&] {
            store.setInt("b", 1);
            store.setFloat("a", 0.25f);
            store.setString("c", "three");
        },
        [&] { store.setInt("b", 2); },                    // changed in place
        [&] { store.setString("b", "now a string"); },    // another type
        [&] { store.setInt("0first", 7); },               // a new first entry
        [&] { store.setString("zlast", "a new last"); },  // a new last entry
        [&] { store.deleteKey("0first"); },               // the first entry goes
        [&] {                                             // set, then deleted in one frame
            store.setInt("gone", 1);
            store.deleteKey("gone");
        },
        [&] {  // deleted, then set again in one frame
            store.deleteKey("c");
            store.setFloat("c", -0.0f);
        },
        [&] { store.setString("text", badUtf8); },  // not valid UTF-8
        [&] { store.setString("text", "mended"); },
        [&] {  // more keys than the store holds
            // The 300 writes fall on 40 keys, so each keeps its last value: many19 ends as 299,
            // many20 as 260 and many39 as 279.
            for (int i = 0; i < 300; ++i) store.setInt("many" + std::to_string(i % 40), i);
        },
        [&] {  // everything at once, then new keys
            store.deleteAll();
            store.setInt("after", 1);
        },
        [&] { store.deleteAll(); },  // empty
        [&] { store.setInt("again", 3); },
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frames[i]();
        store.endOfFrame();
        std::string fresh;
        // Formats the values from nothing, without the running store's cached text, which makes it
        // an independent answer to compare the file with.
        formatStoreText(store.values(), fresh);
        EXPECT_EQ(readText(file()), fresh);
    }
    EXPECT_EQ(countLevel(log, LogLevel::Warning), 1u);  // the bad bytes, once
    EXPECT_EQ(log.errorCount(), 0u);
}

// A frame whose changes cancel out leaves the file as it is; the next real change is written.
TEST_F(SavedStoreTest, AFrameWhoseTextComesOutTheSameWritesNothing) {
    // Every write-out puts another inode in place, so an unchanged inode means nothing was written.
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file().c_str(), &st), 0);
        return st.st_ino;
    };
    SavedStore store(log, dir());
    store.setInt("coins", 2);
    store.setString("driver", "Ana");
    store.endOfFrame();
    struct Case {
        const char* name;
        std::function<void()> frame;
    };
    const Case cancelling[] = {
        {"set and set back",
         [&] {
             store.setInt("coins", 5);
             store.setInt("coins", 2);
         }},
        {"another type and back",
         [&] {
             store.setFloat("coins", 2.0f);
             store.setInt("coins", 2);
         }},
        {"a new key, deleted",
         [&] {
             store.setInt("new", 1);
             store.deleteKey("new");
         }},
        {"deleted and set again",
         [&] {
             store.deleteKey("driver");
             store.setString("driver", "Ana");
         }},
        {"all deleted and set again",
         [&] {
             store.deleteAll();
             store.setInt("coins", 2);
             store.setString("driver", "Ana");
         }},
    };
    for (const auto& c : cancelling) {
        SCOPED_TRACE(c.name);
        const auto before = inode();
        c.frame();
        // The store counts as dirty although the values are back where they began, so what holds
        // the write back is the comparison of the text at the end of the frame.
        ASSERT_TRUE(store.dirty());
        store.endOfFrame();
        EXPECT_FALSE(store.dirty());
        EXPECT_EQ(inode(), before);

        // A real change right after a skipped write: the file must be replaced, and its text must
        // still match the values, so the skipped frame may leave nothing stale behind.
        store.setInt("coins", 3);
        store.endOfFrame();
        EXPECT_NE(inode(), before);
        std::string fresh;
        formatStoreText(store.values(), fresh);
        EXPECT_EQ(readText(file()), fresh);
        store.setInt("coins", 2);  // back for the next case
        store.endOfFrame();
    }
    const auto before = inode();
    store.save();  // writes whether or not anything changed
    EXPECT_NE(inode(), before);
    EXPECT_EQ(log.errorCount(), 0u);
}

// The file changed by hand while the game runs: from the next frame on it holds exactly the
// store again, and the temporary files nothing but zeros.
TEST_F(SavedStoreTest, AFileChangedByHandIsReplacedWholeByTheNextFrames) {
    // A valid store file, and far longer than the eight short entries the store writes here, so
    // any of it left behind would show in the comparison.
    std::string foreign = R"({"format": 1, "values": {"hand": {"string": ")";
    foreign.append(5000, 'h').append(R"("}}})");
    const std::string tmpPrefix = fs::path(file()).filename().string() + ".tmp";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"removed", [](const fs::path& f) { fs::remove(f); }},
        {"replaced by another file",
         [&](const fs::path& f) {
             // Written under another name and renamed over the store's file, which puts a
             // different inode in place. The case after this one keeps the inode and changes its
             // content.
             writeText(f.string() + ".edit", foreign);
             fs::rename(f.string() + ".edit", f);
         }},
        {"written over in place", [&](const fs::path& f) { writeText(f, foreign); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp("saved_store_test");
        const fs::path f = tmp.path() / SavedStore::kFileName;
        SavedStore store(log, tmp.path());
        for (int frame = 0; frame < 8; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            store.setInt("k" + std::to_string(frame), frame);  // the text grows every frame
            store.endOfFrame();
            // The change comes after the write-out of frame 2, so that frame is not compared.
            // Frame 3 is the first that must hold the whole store again.
            if (frame == 2) {
                c.change(f);
                continue;
            }
            std::string fresh;
            formatStoreText(store.values(), fresh);
            EXPECT_EQ(readText(f), fresh);
            for (const auto& e : fs::directory_iterator(tmp.path())) {
                if (e.path().filename().string().starts_with(tmpPrefix)) {
                    // A temporary file may remain between frames but has to be blank, so old
                    // values do not linger in it. An empty file passes too, since the search then
                    // finds nothing.
                    EXPECT_EQ(readText(e.path()).find_first_not_of('\0'), std::string::npos) << e.path();
                }
            }
        }
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

// The cached text and what it answers about bad UTF-8 follow the values through any run of changes.
TEST(StoreTextCache, MatchesAFreshFormatAfterRandomChanges) {
    std::mt19937 rng(7);
    SavedStore::Values values;
    StoreTextCache cache;
    const std::string strings[] = {"", "plain", "caf\xC3\xA9", "bad \xFF", std::string(40, 'q')};
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Between none and four changes a step, so the cache is also asked to format again when
        // nothing has changed.
        const int changes = static_cast<int>(rng() % 5);
        for (int c = 0; c < changes; ++c) {
            // Thirty names are drawn over and over, so keys are often overwritten or erased, and
            // about one in nine carries a byte that is not valid UTF-8.
            const std::string key = "k" + std::to_string(rng() % 30) + (rng() % 9 == 0 ? "\xFE" : "");
            switch (rng() % 6) {
                case 0:
                    values.erase(key);
                    // The cache does not watch the map: whoever changes a key tells it so
                    // afterwards. An erase that found nothing is reported as well and must do no
                    // harm.
                    cache.changed(key);
                    break;
                case 1:
                    if (rng() % 10 == 0) {
                        values.clear();
                        cache.changedAll();
                    }
                    break;
                case 2:
                    values.insert_or_assign(key, static_cast<std::int32_t>(rng()));
                    cache.changed(key);
                    break;
                case 3:
                    // These bits are not filtered, so NaNs and infinities reach the formatter here
                    // as well.
                    values.insert_or_assign(key, std::bit_cast<float>(static_cast<std::uint32_t>(rng())));
                    cache.changed(key);
                    break;
                default:
                    values.insert_or_assign(key, strings[rng() % std::size(strings)]);
                    cache.changed(key);
                    break;
            }
        }
        std::string fresh, cached;
        const bool freshValid = formatStoreText(values, fresh);
        // The return value says whether the text was all valid UTF-8. The cache has to give the
        // same answer even when the bad entry was formatted in an earlier step.
        EXPECT_EQ(cache.format(values, cached), freshValid);
        ASSERT_EQ(cached, fresh);
    }
}

TEST_F(SavedStoreTest, SigkillMidStreamKeepsEveryReportedFrame) {
    // The child runs frames and reports each finished one; the parent kills it at some
    // point and checks that nothing from a reported frame is missing.
    const auto runFrames = [](const fs::path& where, int report) {
        Log log;
        log.setEcho(false);
        // Runs in the child alone and does not return: _exit ends the process without destructors,
        // so nothing is written on the way out.
        SavedStore store(log, where);
        for (std::int32_t frame = 1; frame < 10'000'000; ++frame) {
            store.setInt("k" + std::to_string(frame), frame);
            store.setInt("counter", frame);
            store.setFloat("half", static_cast<float>(frame) / 2);
            store.setString("label", "frame " + std::to_string(frame));
            store.endOfFrame();
            // Sent after endOfFrame, so a reported frame has already been written out. Four bytes
            // go into a pipe in one piece, so the parent does not read a torn number.
            if (::write(report, &frame, sizeof frame) != sizeof frame)
                break;
        }
        ::_exit(0);
    };
    const auto readFrame = [](int fd, std::int32_t& frame) {
        char* p = reinterpret_cast<char*>(&frame);
        std::size_t got = 0;
        // A read may return fewer bytes than asked for or be interrupted, so it goes on until the
        // number is complete. End of file or an error gives false.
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
    // Each round has its own directory, and the later kills land on a store that has grown by one
    // key a frame.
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
        // The parent has closed its own writing end, so when the child is dead and the pipe is
        // drained, read reports end of file and the loop after the kill ends.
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
        // The file must be that of one whole frame: with a counter of 41, the keys k1 to k41 are
        // there and k42 is not.
        for (std::int32_t f = 1; f <= counter; ++f) ASSERT_EQ(store.getInt("k" + std::to_string(f)), f);
        EXPECT_FALSE(store.hasKey("k" + std::to_string(counter + 1)));
        // These three values are rewritten in each frame, so a mix of two frames would show. For a
        // counter of 7 they are 3.5 and "frame 7".
        EXPECT_EQ(store.getFloat("half"), static_cast<float>(counter) / 2);
        EXPECT_EQ(store.getString("label"), "frame " + std::to_string(counter));
        store.abandon();
    }
}

TEST_F(SavedStoreTest, UnreadableFileIsMovedAsideAndStoreStartsEmpty) {
    const std::string deep(70'000, '[');
    // Opens a string of a megabyte and does not close it, so the reader meets the end of the file
    // inside it.
    const std::string longString = R"({"format": 1, "values": {")" + std::string(1 << 20, 'x');
    struct Case {
        const char* name;
        std::string content;
        std::string problem;  // what the line says is wrong
    };
    // Lines and columns count from 1, and an early end is placed one past the last byte: the
    // truncated text has 52 bytes, so it is reported at column 53, and 70,000 brackets give column
    // 70001. Text that parses but has the wrong shape is described without a place.
    const Case cases[] = {
        {"garbage", "this is not json", "line 1, column 1: expected a value, found 't'"},
        {"empty", "", "line 1, column 1: the file is empty"},
        {"truncated", R"({"format": 1, "values": {"a": {"int": 1}, "b": {"str)", "line 1, column 53: a string is not closed"},
        {"array", "[1, 2, 3]", "the top level is not an object"},
        {"no values", R"({"format": 1})", R"(no "values" object)"},
        {"values not an object", R"({"format": 1, "values": [1]})", R"(no "values" object)"},
        {"newer format", R"({"format": 2, "values": {}})", "format 2 is not one this game reads"},
        {"invalid utf-8", "{\"format\": 1, \"values\": {\"\xff\": {\"int\": 1}}}",
         "line 1, column 27: a string holds bytes that are not UTF-8"},
        {"control character", "{\"format\": 1, \"values\": {\"a\x01\": {\"int\": 1}}}",
         "line 1, column 28: a string holds the control character 0x01"},
        {"trailing text", R"({"format": 1, "values": {}} x)", "line 1, column 29: expected the end of the file"},
        {"line and column", "{\n  \"format\": 1,\n  \"values\": {\n    \"a\" {\"int\": 1}\n  }\n}\n",
         "line 4, column 9: expected ':', found '{'"},
        {"nested 70,000 deep, cut short", deep, "line 1, column 70001: expected a value, found the end of the file"},
        {"nested 70,000 deep", deep + std::string(deep.size(), ']'), "the top level is not an object"},
        {"a megabyte string cut short", longString,
         fmt::format("line 1, column {}: a string is not closed", longString.size() + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp("saved_store_test");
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
            EXPECT_EQ(line.text, fmt::format("saved store: {} is unreadable ({}); moved it to {} and starting empty", f.string(),
                                             c.problem, moved.string()));
            // The file set aside keeps its content byte for byte, so nothing the player had is
            // lost.
            EXPECT_EQ(readText(moved), c.content);
            EXPECT_FALSE(fs::exists(f));
            // The write at the end of this scope must create a new file under the usual name,
            // which the reopening below reads without a further error.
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
    // Opening the store is what moves the file aside. The temporary is abandoned at once, so it
    // leaves no new store file, and the second round finds .corrupt-1 taken.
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
    // Three of the ten entries are kept and the other seven give one warning each. A float written
    // as the whole number 2 is accepted, while an int of 1.5 or an entry with two types is not.
    // The extra top-level member "later" is passed over without a warning.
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
    // The temporary file of a writer that died half-way, under the name it gave its own.
    const fs::path deadWriters = file().string() + ".tmp-4242-7";
    writeText(deadWriters, R"({"format": 1, "values": {"a": {"int": 2}, "deleted": {"string": "since"}}})");
    SavedStore store(log, dir());
    // The dead writer's file is complete and valid with 2 for this key, so reading 1 shows that
    // the store file was used and the leftover was not.
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_EQ(log.errorCount(), 0u);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_FALSE(fs::exists(deadWriters));
}

TEST_F(SavedStoreTest, CreatesPrivateDirectoriesAndFiles) {
    struct UmaskGuard {
        mode_t old = ::umask(0);  // a permissive umask must not widen anything
        ~UmaskGuard() { ::umask(old); }
    } guard;
    const auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Drops the file type bits and keeps the permission bits with setuid, setgid and sticky.
        return st.st_mode & 07777;
    };
    const auto runFrames = [&](const fs::path& where) {
        SavedStore store(log, where);
        for (int frame = 0; frame < 3; ++frame) {  // the first write-out and the later ones differ
            store.setInt("x", frame);
            store.endOfFrame();
        }
    };

    // Neither directory exists yet, so the store has to create both, and both must come out
    // private.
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
    // Takes the directory away under a store that has already written once, so each of the
    // following write-outs fails.
    fs::remove_all(sub);

    store.setInt("a", 2);
    // Five frames fail but one error is logged, and the store stays dirty, which is what makes the
    // next frame try again.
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
    // The value on disk is the one set while writing was impossible, so the retry wrote the
    // current values and not older ones.
    EXPECT_EQ(SavedStore(other, sub).getInt("a"), 2);
}

// One entry the store cannot read is skipped with one short line; every other entry is kept
// and the file stays where it is.
TEST_F(SavedStoreTest, AnEntryThatCannotBeReadIsSkippedWithOneShortLine) {
    const std::size_t depth = 70'000;
    const std::string open(depth, '['), close(depth, ']');
    std::string objects;
    // Builds the nesting by hand: 70,000 opened objects, a 1 in the innermost, then as many
    // closing braces.
    for (std::size_t i = 0; i < depth; ++i) objects += R"({"a": )";
    objects += "1" + std::string(depth, '}');
    const std::string digits(400, '9');
    // A long value is cut in the log line to its first 32 characters, an ellipsis and its full
    // size in bytes.
    const std::string shownDigits = std::string(32, '9') + "\xE2\x80\xA6 (400 bytes)";
    const std::string megabyte(1 << 20, 'x');
    struct Case {
        const char* name;
        std::string entry;
        std::string why;  // the end of the line
    };
    // The numbers step through the limits: 1e39 is past a float but fits a double, 1e400 fits
    // neither, and 1e-50 is too small for a float and is refused instead of becoming zero. The
    // megabyte entries show that the size is counted without the quotes.
    const Case cases[] = {
        {"float past the float range", R"({"float": 1e39})", "1e39 is beyond the range of a float"},
        {"float past the double range", R"({"float": -1e308})", "-1e308 is beyond the range of a float"},
        {"float past every range", R"({"float": 1e400})", "1e400 is beyond the range of a float"},
        {"float too small for a float", R"({"float": 1e-50})", "1e-50 is beyond the range of a float"},
        {"400 digits as a float", R"({"float": )" + digits + "}", shownDigits + " is beyond the range of a float"},
        {"400 digits as an int", R"({"int": )" + digits + "}", shownDigits + " is not a 32-bit int"},
        {"1e400 as an int", R"({"int": 1e400})", "1e400 is not a 32-bit int"},
        {"int past 32 bits", R"({"int": -2147483649})", "-2147483649 is not a 32-bit int"},
        {"arrays 70,000 deep as an int", R"({"int": )" + open + close + "}", "an array is not a 32-bit int"},
        {"objects 70,000 deep as a string", R"({"string": )" + objects + "}", "an object is not a string"},
        {"an entry 70,000 deep", open + close, R"(not of the form {"<type>": value})"},
        {"a megabyte string as an int", R"({"int": ")" + megabyte + "\"}",
         "\"" + std::string(32, 'x') + "\xE2\x80\xA6\" (1048576 bytes) is not a 32-bit int"},
        {"a megabyte type name", R"({")" + megabyte + R"(": 1})",
         "unknown type \"" + std::string(32, 'x') + "\xE2\x80\xA6\" (1048576 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp("saved_store_test");
        const fs::path f = tmp.path() / SavedStore::kFileName;
        // The bad entry stands between two good ones, so reading has to find its exact end to go
        // on with the entry after it.
        const std::string text =
            R"({"format": 1, "values": {"coins": {"int": 1500}, "bad": )" + c.entry + R"(, "volume": {"float": 0.5}}})";
        writeText(f, text);
        Log log;
        log.setEcho(false);
        SavedStore store(log, tmp.path());
        expectSameValues(store.values(), {{"coins", 1500}, {"volume", 0.5f}});
        EXPECT_EQ(log.errorCount(), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines().front().level, LogLevel::Warning);
        EXPECT_EQ(log.lines().front().text, fmt::format("saved store: skipping \"bad\" in {}: {}", f.string(), c.why));
        // Nothing was set, so the file is untouched and still holds the skipped entry.
        EXPECT_EQ(readText(f), text);
        EXPECT_FALSE(fs::exists(f.string() + ".corrupt-1"));
        store.abandon();
    }
}

// Whatever a mutated file holds, the store sets it aside exactly when it is not JSON (as a
// strict reader sees it) or not shaped as a store file, and otherwise reads it.
TEST_F(SavedStoreTest, SetsAsideExactlyTheFilesThatAreNotStoreFiles) {
    const std::string base =
        "{\"format\": 1, \"later\": [true, false, null, {\"x\": [1.5e3, -0.25E-2]}], \"values\": {\n"
        "  \"coins\": {\"int\": -2147483648}, \"volume\": {\"float\": 0.75}, \"e\": {\"float\": 12e-3},\n"
        "  \"name\": {\"string\": \"Z\\u00fcrich \\ud83d\\ude8c \\\"q\\\" \\\\ \\/ \\b\\f\\n\\r\\t\"},\n"
        "  \"\xc3\xa9t\xc3\xa9\": {\"string\": \"\xe6\x9d\xb1\xe4\xba\xac\"}, \"nan\": {\"float\": \"nan\"}\n"
        "}}\n";
    // JSON punctuation, digits and the letters of its literals, with control characters and bytes
    // of broken UTF-8, so a single edit often breaks the text and sometimes leaves it valid.
    const std::string bytes = "{}[]\",:\\ 0123456789eE.-+tfnru\n\t\x01\x7f\xc3\xa9\xff\xef\xbb\xbf";
    // A store file as nlohmann reads it (numbers past a double aside: the store keeps those
    // files and skips the entry, and no mutation here writes one).
    const auto isStoreFile = [](const std::string& text, bool& known) {
        known = true;
        try {
            const auto doc = nlohmann::json::parse(text);
            // The checks run from left to right, so the members are looked up only once the
            // document is known to be an object that holds a format.
            if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_number_integer() || doc["format"] != 1)
                return false;
            return doc.contains("values") && doc["values"].is_object();
        } catch (const nlohmann::json::out_of_range&) {
            // The reference reader gives up on a number too large for a double, where the store
            // skips the entry. There is no answer to compare with, so the round is passed over.
            known = false;
        } catch (const nlohmann::json::parse_error&) {
        }
        return false;
    };
    std::mt19937 rng(2024);
    int setAside = 0, kept = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string text = base;
        for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
            // The position may be one past the end: an insertion then appends, while erasing and
            // replacing are left out.
            const std::size_t at = rng() % (text.size() + 1);
            const std::string b(1, bytes[rng() % bytes.size()]);
            switch (rng() % 3) {
                case 0:
                    text.insert(at, b);
                    break;
                case 1:
                    if (at < text.size())
                        text.erase(at, 1);
                    break;
                default:
                    if (at < text.size())
                        text.replace(at, 1, b);
            }
        }
        bool known = true;
        const bool valid = isStoreFile(text, known);
        if (!known)
            continue;
        SCOPED_TRACE(::testing::PrintToString(text));
        writeText(file(), text);
        Log log;
        log.setEcho(false);
        SavedStore(log, dir()).abandon();
        // Returns true only if there was a file to delete, so one call both tells whether the
        // store set the file aside and frees the name for the next round.
        const bool moved = fs::remove(file().string() + ".corrupt-1");
        ASSERT_EQ(moved, !valid);
        ASSERT_EQ(log.errorCount(), moved ? 1u : 0u);
        (moved ? setAside : kept) += 1;
    }
    // Lower bounds on both outcomes, so the test cannot pass on edits that nearly all fell on one
    // side.
    EXPECT_GT(setAside, 250);
    EXPECT_GT(kept, 150);
}

// Something other than a regular file where the store belongs is left as it is: one line
// says what is wrong, and the game runs on an empty store it never writes out.
TEST_F(SavedStoreTest, AStoreThatIsNotARegularFileIsLeftAloneAndNeverWritten) {
    for (const auto& c : kNotRegularFiles) {
        SCOPED_TRACE(c.name);
        TempDir tmp("saved_store_test");
        const fs::path f = tmp.path() / SavedStore::kFileName;
        c.make(f);
        // Looks at the entry itself without following a link, so a symlink is later compared as a
        // symlink.
        const auto before = fs::symlink_status(f);
        Log log;
        log.setEcho(false);
        {
            SavedStore store(log, tmp.path());
            EXPECT_TRUE(store.values().empty());
            store.setInt("coins", 5);
            // Writing is tried at the end of a frame, by save and by the destructor, and still the
            // log holds the one line from opening.
            store.endOfFrame();
            store.save();
            EXPECT_EQ(store.getInt("coins"), 5);
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines().front().level, LogLevel::Error);
        EXPECT_EQ(log.lines().front().text,
                  fmt::format("saved store: cannot read {} ({}); leaving it alone, this session's values are not saved",
                              f.string(), c.why));
        EXPECT_EQ(fs::symlink_status(f).type(), before.type());
        if (fs::is_regular_file(fs::symlink_status(f))) {
            // A regular file can be refused for its size alone, here one byte over the cap. Its
            // size shows that it was not cut or replaced.
            EXPECT_EQ(fs::file_size(f), kMaxReadBytes + 1);
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before comparing. The lock file
        // and the original entry are there, with no temporary file and no copy set aside.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{DataDirLock::kFileName, SavedStore::kFileName}));
    }
}

// A value the game deleted is in no file it leaves behind, however the run ends.
TEST_F(SavedStoreTest, NothingDeletedOutlivesTheRunInAnyFile) {
    struct Case {
        const char* name;
        std::function<void(SavedStore&)> finish;
        bool quits;  // a clean quit leaves the store alone; a crash may leave its blank temporary file
    };
    const Case cases[] = {
        {"close", [](SavedStore& s) { s.close(); }, true},
        {"destructor", [](SavedStore&) {}, true},
        {"save, then crash",
         [](SavedStore& s) {
             s.save();
             s.abandon();
         },
         false},
        {"crash between frames", [](SavedStore& s) { s.abandon(); }, false},
    };
    const auto listed = [](const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(where)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> storeOnly{DataDirLock::kFileName, SavedStore::kFileName};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp("saved_store_test");
        {
            SavedStore store(log, tmp.path());
            // Two write-outs hold the name and the third does not, so the text of both earlier
            // files must be gone from the directory, not just from the current one.
            store.setString("driver", "Ana Secret");
            store.setInt("coins", 1);
            store.endOfFrame();
            store.setInt("coins", 2);
            store.endOfFrame();
            store.deleteKey("driver");  // the player clears the name, in the last frame
            store.setInt("coins", 3);
            store.endOfFrame();
            c.finish(store);
        }
        // Reads each file that is there, the lock file included, so the name cannot stay behind in
        // one the test did not think of.
        for (const auto& e : fs::directory_iterator(tmp.path())) {
            const std::string text = readText(e.path());
            EXPECT_EQ(text.find("Ana Secret"), std::string::npos) << e.path();
            if (e.path().filename().string().starts_with(std::string(SavedStore::kFileName) + ".tmp")) {
                EXPECT_FALSE(c.quits) << e.path();
                EXPECT_EQ(text.find_first_not_of('\0'), std::string::npos) << e.path();
            }
        }
        if (c.quits) {
            EXPECT_EQ(listed(tmp.path()), storeOnly);
        }
        Log other;
        // This store is a temporary that is opened, read and destroyed within the statement, so
        // the directory listed next is the one it left behind.
        EXPECT_EQ(SavedStore(other, tmp.path()).getInt("coins"), 3);
        EXPECT_EQ(listed(tmp.path()), storeOnly);  // the next start removed what a crash left
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

// Every file the store writes ends up 0600, whatever the umask and whatever mode a file
// found there had.
TEST_F(SavedStoreTest, EveryFileItWritesIsPrivate) {
    struct UmaskGuard {
        mode_t old = ::umask(0);
        ~UmaskGuard() { ::umask(old); }
    } guard;
    const auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    // The masks are octal. Under 0277 a file asked for as 0600 is created as 0400, so the mode has
    // to be set after creation to come out as expected.
    for (const mode_t mask : {0000, 0022, 0277}) {
        // Printed in decimal: 0022 shows as 18 and 0277 as 191.
        SCOPED_TRACE("umask " + std::to_string(mask));
        TempDir tmp("saved_store_test");
        writeText(tmp.path() / SavedStore::kFileName, R"({"format": 1, "values": {}})");
        writeText(tmp.path() / DataDirLock::kFileName, "");
        // Both files exist beforehand and are readable by others, so the store has to narrow them
        // and cannot rely on the mode of a new file.
        fs::permissions(tmp.path() / SavedStore::kFileName, fs::perms(0644));
        fs::permissions(tmp.path() / DataDirLock::kFileName, fs::perms(0644));
        ::umask(mask);
        {
            SavedStore store(log, tmp.path());
            for (int frame = 0; frame < 3; ++frame) {
                store.setInt("x", frame);
                store.endOfFrame();
            }
        }
        ::umask(0);
        EXPECT_EQ(mode(tmp.path() / SavedStore::kFileName), 0600u);
        EXPECT_EQ(mode(tmp.path() / DataDirLock::kFileName), 0600u);
    }
    EXPECT_EQ(log.errorCount(), 0u);
}

// Claims on one directory within a process share one lock, so a store opened again (an
// engine started again in the same process) is never refused by its own process.
TEST_F(SavedStoreTest, ClaimsWithinOneProcessShareTheLock) {
    const auto first = DataDirLock::claim(dir());
    ASSERT_TRUE(first.lock) << first.problem;
    const auto second = DataDirLock::claim(dir());
    // The very same lock object, not a second one, so the directory stays held until the last
    // claim in the process lets go.
    EXPECT_EQ(second.lock, first.lock);
    EXPECT_FALSE(second.inUse);
    for (int run = 0; run < 2; ++run) {
        // Both runs open while the first claim is still held. The destructor writes each time, so
        // the count goes from 0 to 1 and then to 2.
        SavedStore store(log, dir());
        store.setInt("runs", store.getInt("runs") + 1);
    }
    EXPECT_EQ(SavedStore(log, dir()).getInt("runs"), 2);
    EXPECT_TRUE(log.lines().empty());
}

// A directory another process holds is read but never written; once that process is killed,
// the kernel has dropped its lock and the directory is free.
TEST_F(SavedStoreTest, AnotherProcessOnTheDirectoryKeepsItUntilItDies) {
    // The first pipe brings the child's word that it holds the directory. Nothing is written to
    // the second, which keeps the child waiting until it is killed.
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        Log childLog;
        childLog.setEcho(false);
        SavedStore store(childLog, dir());
        store.setInt("coins", 10);
        store.save();
        // An empty log means that the child got the lock and that its save went through without a
        // complaint.
        const char ok = childLog.lines().empty() ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        char c;
        // Asks again when a signal interrupts the read. Should the parent end early, its side of
        // the pipe closes, read returns 0 and the child exits instead of staying behind.
        while (::read(hold[0], &c, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);  // never reached: the parent kills it first
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    const std::string inUse =
        fmt::format("the data directory {} is in use by another copy of the game (process {})", dir().string(), pid);

    const auto claim = DataDirLock::claim(dir());
    EXPECT_FALSE(claim.lock);
    EXPECT_TRUE(claim.inUse);
    EXPECT_EQ(claim.problem, inUse);
    const std::string before = readText(file());
    {
        SavedStore store(log, dir());
        // A refused store still reads what the holder has saved. Its own change lives in memory
        // alone, so the file's text is the same after save and the destructor.
        EXPECT_EQ(store.getInt("coins"), 10);
        store.setInt("coins", 99);
        store.save();
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front().text, "saved store: " + inUse + "; this session's values are not saved");
    EXPECT_EQ(readText(file()), before);

    ::kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone before claiming, because kill only sends the signal and
    // the lock lasts as long as the child's descriptor.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);
    ::close(hold[1]);

    const auto after = DataDirLock::claim(dir());
    EXPECT_TRUE(after.lock) << after.problem;
    // The shared log already holds the line about the refusal, so the quiet run after it is
    // checked on a log of its own.
    Log free;
    free.setEcho(false);
    {
        SavedStore store(free, dir());
        EXPECT_EQ(store.getInt("coins"), 10);
        store.setInt("coins", 11);
    }
    EXPECT_TRUE(free.lines().empty());
    EXPECT_EQ(SavedStore(free, dir()).getInt("coins"), 11);
}

// The holder of a directory writes its pid into the lock file only once it has the lock, over
// that of the copy before it: a copy refused in that moment must not name the process before,
// which is gone, as the one using the directory. Nor does a holder that let go leave its pid.
TEST_F(SavedStoreTest, ARefusedCopyNeverNamesAProcessThatIsGone) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    int status = 0;
    // Once the child has been waited for, its number belongs to no running process, which makes it
    // a stale entry for the lock file.
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const fs::path lock = dir() / DataDirLock::kFileName;
    writeText(lock, fmt::format("{}\n", gone));
    // Held as the next holder holds it before it has written its pid.
    const int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Such a lock belongs to the open file, not to the process, so a lock taken here on its own
    // descriptor refuses the claim below within the same process.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto claim = DataDirLock::claim(dir());
    EXPECT_TRUE(claim.inUse);
    // The refusal is reported without a process number, although the file still holds that of the
    // process that ended.
    EXPECT_EQ(claim.problem, fmt::format("the data directory {} is in use by another copy of the game", dir().string()));
    ::close(held);

    {
        const auto mine = DataDirLock::claim(dir());
        ASSERT_TRUE(mine.lock) << mine.problem;
        EXPECT_EQ(readText(lock), fmt::format("{}\n", ::getpid()));
    }
    // Letting go empties the lock file but leaves it in place, so no number of a past holder can
    // be read from it.
    EXPECT_EQ(readText(lock), "");
}

TEST(SavedStoreLocation, ResolveDataDirPrecedence) {
    struct EnvGuard {
        // Keeps an unset variable apart from one set to an empty string, so the destructor can
        // restore either. The environment is shared by the whole process.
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
    // A null pointer removes the variable, while an empty string sets it to nothing, and the rows
    // below test both.
    const auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };

    struct Case {
        std::optional<fs::path> explicitDir;
        const char* busline;
        const char* xdg;
        const char* home;
        fs::path want;
    };
    // Read from the top, the rows drop one source after another: the explicit directory, then
    // BUSLINE_DATA_DIR taken as it is, then XDG_DATA_HOME with busline added, then the default
    // under HOME. An empty BUSLINE_DATA_DIR counts as unset, and a relative XDG_DATA_HOME is
    // passed over.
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
