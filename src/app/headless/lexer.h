#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits one line of a scenario file into tokens.
//
// Tokens are separated by blanks (spaces and tabs). A double-quoted part may sit anywhere
// in a token and keeps its blanks: `"/Canvas/Pause Panel"`, `tag:"First Trigger"`,
// `Menu.open("Level 1")`. Inside quotes `\"` is a quote and `\\` a backslash. A `#` at
// the start of a token (outside quotes) starts a comment that runs to the end of the line.
namespace app::headless {

struct Token {
    std::string text;        // with the quotes taken away and the escapes read
    std::string raw;         // as written
    bool quoted = false;     // some part of it was in quotes
    std::size_t column = 0;  // 1-based, for messages
};

struct LexedLine {
    std::vector<Token> tokens;
    std::string error;  // empty when the line reads well
};

LexedLine lexLine(std::string_view line);

// `text` written so that lexLine reads it back as one token: quoted when it holds blanks,
// quotes, backslashes or a leading '#', or is empty.
std::string quoteToken(std::string_view text);
// A number as messages show it: the shortest text that reads back as the same float
// ("10", "0.1", "2.5").
std::string numberText(double v);

// `text` always in quotes, escaped: how messages show texts. Quotes and backslashes get a
// backslash; control characters and direction marks are escaped as engine::printable()
// writes them.
std::string inQuotes(std::string_view text);

}  // namespace app::headless
