#include "platform/core/scene_file_json.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/file_read.h"

using namespace engine;

namespace {

// Equal trees of equal kinds throughout: an unsigned 1, a signed 1 and a floating 1.0 differ.
::testing::AssertionResult sameTree(const Json& a, const Json& b, const std::string& where = "$") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << where << ": " << a.type_name() << " against " << b.type_name() << " (" << a.dump() << " / " << b.dump() << ")";
    if (a.is_object()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << where << ": " << a.size() << " keys against " << b.size();
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()))
                return ::testing::AssertionFailure() << where << ": no key " << it.key();
            if (auto r = sameTree(it.value(), b[it.key()], where + "." + it.key()); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << where << ": " << a.size() << " items against " << b.size();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = sameTree(a[i], b[i], where + "[" + std::to_string(i) + "]"); !r)
                return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>()))
        return ::testing::AssertionFailure() << where << ": the signs of zero differ";
    if (a != b)
        return ::testing::AssertionFailure() << where << ": " << a.dump() << " against " << b.dump();
    return ::testing::AssertionSuccess();
}

// What the quick reader takes it reads exactly as the full parser: kinds of numbers at the
// edges of their ranges, escapes, repeated keys, nesting and spacing.
TEST(PlainJson, WhatItTakesReadsAsTheFullParserReadsIt) {
    const std::vector<std::string> texts = {
        R"({"format":1,"name":"s","objects":[]})",
        " \t\r\n{ \"a\" : [ 1 , -1 , 0 , -0 , 1.5 , -0.0 , 2e3 , 2E-3 , 1.25e+2 ] } \n",
        R"([18446744073709551615, 18446744073709551616, 9223372036854775807, 9223372036854775808])",
        R"([-9223372036854775808, -9223372036854775809, 4294967296, -2147483649])",
        R"([0.1, 0.30000000000000004, 1.7976931348623157e308, 2.2250738585072014e-308, 123456789012345678901234567890])",
        R"(["", "plain", "q\"uote", "back\\slash", "sl\/ash", "\b\f\n\r\t", "#id:Type"])",
        R"({"k":1,"k":2,"a":{"k":[3]},"k":{"deep":true}})",
        R"([true,false,null,[],{},[[[]]],{"":{}}])",
        "42",
        "\"text\"",
        "-7.5e-1",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Json quick;
        ASSERT_TRUE(readPlainJson(text, quick));
        EXPECT_TRUE(sameTree(quick, Json::parse(text)));
    }
    // Numbers below the smallest normal double it may take or leave; taken, they read alike.
    for (const std::string text : {"[4.9e-324]", "[1e-310]", "[-2.5e-320]"}) {
        SCOPED_TRACE(text);
        Json quick;
        if (readPlainJson(text, quick)) {
            EXPECT_TRUE(sameTree(quick, Json::parse(text)));
        }
    }
}

// Everything else is declined, so the full parser reads it and words its own mistakes: text
// that is not JSON, and JSON this reader leaves to it (a byte-order mark, "\u" escapes,
// bytes outside ASCII, numbers beyond a double, very deep nesting).
TEST(PlainJson, DeclinesMistakesAndWhatItLeavesToTheFullParser) {
    const std::vector<std::string> texts = {
        "",
        "   ",
        "{",
        R"({"a":1,})",
        R"([1,])",
        R"([1 2])",
        R"({"a" 1})",
        R"({a:1})",
        R"({"a":1}})",
        R"({"a":1} x)",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[+1]",
        "[1e]",
        "[1e+]",
        "[0x10]",
        "[NaN]",
        "[Infinity]",
        "[tru]",
        "[nul]",
        "[True]",
        "['a']",
        "[\"tab\there\"]",
        "[\"line\nbreak\"]",
        R"(["\x"])",
        R"(["\u0041"])",
        "[\"caf\xC3\xA9\"]",
        "[\"\xFF\"]",
        "\xEF\xBB\xBF{}",
        "[1e400]",
        "[-1e400]",
        "[1e-400]",
        std::string("[1]\0", 4),
        "[\"unterminated",
        std::string(300, '[') + std::string(300, ']'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Json quick;
        EXPECT_FALSE(readPlainJson(text, quick));
    }
}

// The game's own scenes are plain text: each is taken whole and read as the full parser reads it.
TEST(PlainJson, TakesEveryShippedSceneAndReadsItAsTheFullParser) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BUSLINE_CONTENT_DIR) / "scenes")) {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().string());
        FileRead file = readRegularFile(entry.path());
        ASSERT_TRUE(file.ok);
        Json quick;
        ASSERT_TRUE(readPlainJson(file.text, quick));
        EXPECT_TRUE(sameTree(quick, Json::parse(file.text)));
        ++scenes;
    }
    EXPECT_GT(scenes, 0);
}

}  // namespace
