#include "platform/core/printable.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using engine::printable;

TEST(Printable, EscapesWhatWouldChangeTheTerminalAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text, \"quotes\" and a \\ backslash", "plain text, \"quotes\" and a \\ backslash"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x8c", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x8c"},
        {"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x85 \xc2\x9b", "c1 \\u0085 \\u009b"},
        // The marks, embeddings, overrides and isolates of text direction, the line and
        // paragraph separators and the byte-order mark.
        {"\xe2\x80\xae"
         "abc",
         "\\u202eabc"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
        {"\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
        {"\xef\xbb\xbf"
         "boot",
         "\\ufeffboot"},
        // Bytes that are not UTF-8: stray, cut short, overlong, a surrogate, past U+10FFFF.
        {"\xff\x80", "\\xff\\x80"},
        {"cut \xe2\x80", "cut \\xe2\\x80"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printable(c.text), c.shown);
        EXPECT_EQ(printable(printable(c.text)), c.shown);  // what is shown escaped stays as it is
    }
}

}  // namespace
