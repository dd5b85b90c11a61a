/*
 * Feeds single scenario lines to lexLine and compares the tokens, or the error, that come back.
 * quoteToken and inQuotes go the other way, from plain text to a spelling with quotes, and
 * quoteToken is checked by lexing its result again.
 */
#include "app/headless/lexer.h"

#include <gtest/gtest.h>

namespace app::headless {
namespace {

std::vector<std::string> texts(const LexedLine& l) {
    std::vector<std::string> out;
    for (const auto& t : l.tokens) out.push_back(t.text);
    return out;
}

struct LexCase {
    const char* line;
    std::vector<std::string> tokens;
};

TEST(Lexer, SplitsQuotesEscapesAndComments) {
    // A quote may open in the middle of a word and its content joins that word, so tag:"First
    // Trigger" is one token. A # starts a comment after a space but stays part of a#b.
    const LexCase cases[] = {
        {"press /Canvas/Play", {"press", "/Canvas/Play"}},
        {"  frames\t10  ", {"frames", "10"}},
        {"expect text \"/Canvas/Pause Panel/Title\" \"Paused\"", {"expect", "text", "/Canvas/Pause Panel/Title", "Paused"}},
        {"enter tag:\"First Trigger\"", {"enter", "tag:First Trigger"}},
        {"press Menu.open(\"Level 1\")", {"press", "Menu.open(Level 1)"}},
        {"store string k \"say \\\"hi\\\" \\\\ bye\"", {"store", "string", "k", "say \"hi\" \\ bye"}},
        {"store string k \"\"", {"store", "string", "k", ""}},
        {"expect log \"#1 is not a comment\" # but this is", {"expect", "log", "#1 is not a comment"}},
        {"# a whole comment", {}},
        {"store string k a#b", {"store", "string", "k", "a#b"}},
        {"", {}},
        {"frames 1\r", {"frames", "1"}},
    };
    for (const auto& c : cases) {
        LexedLine l = lexLine(c.line);
        EXPECT_EQ(l.error, "") << c.line;
        EXPECT_EQ(texts(l), c.tokens) << c.line;
    }
}

TEST(Lexer, KnowsWhatWasQuotedAndWhereTokensStart) {
    LexedLine l = lexLine("load \"3\" 3");
    ASSERT_EQ(l.tokens.size(), 3u);
    EXPECT_TRUE(l.tokens[1].quoted);
    EXPECT_FALSE(l.tokens[2].quoted);
    EXPECT_EQ(l.tokens[1].raw, "\"3\"");
    // Columns count from 1: the bare 3 has nine characters before it.
    EXPECT_EQ(l.tokens[2].column, 10u);
}

TEST(Lexer, RefusesBrokenQuotes) {
    for (const char* line : {"expect text /A \"Ready", "store string k \"a\\nb\"", "x \"ends in a backslash\\"}) {
        LexedLine l = lexLine(line);
        EXPECT_NE(l.error, "") << line;
    }
    EXPECT_NE(lexLine("expect text /A \"Ready").error.find("never closed"), std::string::npos);
}

TEST(Lexer, QuotesWhatWouldNotReadBack) {
    for (const char* text : {"plain", "two words", "", "#hash", "say \"hi\"", "back\\slash"}) {
        LexedLine l = lexLine(quoteToken(text));
        ASSERT_EQ(l.tokens.size(), 1u) << text;
        EXPECT_EQ(l.tokens[0].text, text);
    }
    // The round trip above would also pass if each word came back quoted; this line keeps plain
    // words bare.
    EXPECT_EQ(quoteToken("plain"), "plain");
}

TEST(Lexer, InQuotesEscapesQuotesBackslashesAndControls) {
    EXPECT_EQ(inQuotes("say \"hi\" \\"), "\"say \\\"hi\\\" \\\\\"");
    // A backslash of the text is doubled, so an escape it shows cannot be mistaken for one written.
    EXPECT_EQ(inQuotes("\\x1b \x1b \xe2\x80\xae"), "\"\\\\x1b \\x1b \\u202e\"");
}

}  // namespace
}  // namespace app::headless
