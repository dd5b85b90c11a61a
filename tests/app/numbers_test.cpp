/*
 * Sends one table of words through readNumber, readWhole, readSeconds and readIndex. Each outcome
 * becomes a string, the value read or the message of the ScenarioError thrown, so good and bad
 * words share one comparison.
 */
#include "app/headless/numbers.h"

#include <string>

#include <gtest/gtest.h>

#include "app/headless/targets.h"

namespace app::headless {
namespace {

Token word(const std::string& text) {
    Token t;
    t.text = t.raw = text;
    return t;
}

// What a reader says of a word: its value as text, or its message.
template <class F>
std::string reading(F read) {
    // The value passes through double, which holds whole numbers exactly up to 2^53; larger ones
    // could print rounded. An exception other than ScenarioError is not caught here and fails the
    // test.
    try {
        return numberText(static_cast<double>(read()));
    } catch (const ScenarioError& e) {
        return e.what();
    }
}

// Every number in a scenario file reads the same: finite, in its range, and refused in one
// message naming what it is for.
TEST(Numbers, EachReaderTakesItsKindAndRefusesTheRestInItsOwnWords) {
    // The week's limit is itself allowed: 604800 reads and 604801 is refused. 1e400 is too large
    // for a double and is refused as no number.
    struct Case {
        const char* reader;
        const char* text;
        const char* result;
    } cases[] = {
        {"number", "2.5", "2.5"},
        {"number", "-3", "-3"},
        {"number", "nan", "the value must be a number, got nan"},
        {"number", "inf", "the value must be a number, got inf"},
        {"number", "1e400", "the value must be a number, got 1e400"},
        {"number", "5x", "the value must be a number, got 5x"},
        {"whole", "-7", "-7"},
        {"whole", "1.5", "the seed must be a whole number, got 1.5"},
        {"whole", "x", "the seed must be a whole number, got x"},
        {"seconds", "0", "0"},
        {"seconds", "604800", "604800"},
        {"seconds", "-0.5", "the seconds to run cannot be below 0, got -0.5"},
        {"seconds", "604801", "the seconds to run cannot be above a week (604800 s), got 604801"},
        {"seconds", "soon", "the seconds to run must be a number, got soon"},
        {"latency", "soon", "the latency must be a number of seconds, got soon"},
        {"index", "3", "3"},
        {"index", "-1", "Text.list[-1]: the index in [] must be a whole number 0 or above"},
        {"index", "one", "Text.list[one]: the index in [] must be a whole number 0 or above"},
    };
    for (const auto& c : cases) {
        const std::string r = c.reader;
        const Token t = word(c.text);
        // A reader name that matches none of the four tests falls through to readIndex. The
        // latency row passes a third argument, which replaces "a number" in the message. readIndex
        // gets the text between the brackets and the whole word, which its message quotes.
        std::string got = r == "number"    ? reading([&] { return readNumber(t, "the value"); })
                          : r == "whole"   ? reading([&] { return readWhole(t, "the seed"); })
                          : r == "seconds" ? reading([&] { return readSeconds(t, "the seconds to run"); })
                          : r == "latency"
                              ? reading([&] { return readSeconds(t, "the latency", "a number of seconds"); })
                              : reading([&] { return readIndex(c.text, word(std::string("Text.list[") + c.text + "]")); });
        EXPECT_EQ(got, c.result) << c.reader << " " << c.text;
    }
}

}  // namespace
}  // namespace app::headless
