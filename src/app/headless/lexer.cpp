/*
 * Cuts scenario lines into tokens and writes texts and numbers back out for messages. lexLine
 * makes one pass over the line and stops at the first error, so a caller must look at error before
 * using the tokens. quoteToken and inQuotes escape the same two characters that lexLine unescapes.
 */
#include "app/headless/lexer.h"

#include <fmt/format.h>

#include "platform/core/printable.h"

namespace app::headless {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
}  // namespace

LexedLine lexLine(std::string_view line) {
    LexedLine out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        Token t;
        t.column = i + 1;
        std::size_t start = i;
        // Bare and quoted stretches add to the same text until a blank outside quotes: a"b c"d
        // becomes ab cd, and "" alone still makes a token, with empty text.
        while (i < line.size() && !isBlank(line[i])) {
            char c = line[i];
            if (c != '"') {
                t.text += c;
                ++i;
                continue;
            }
            t.quoted = true;
            std::size_t open = i++;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i];
                if (q == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (q == '\\') {
                    // A backslash at the very end of the line leaves closed false, so it is
                    // reported as a quote left open.
                    if (i + 1 >= line.size())
                        break;
                    char next = line[i + 1];
                    if (next != '"' && next != '\\') {
                        out.error = "column " + std::to_string(i + 1) + ": unknown escape \\" + std::string(1, next) +
                                    " in quoted text (only \\\" and \\\\ are allowed)";
                        return out;
                    }
                    t.text += next;
                    i += 2;
                    continue;
                }
                t.text += q;
                ++i;
            }
            if (!closed) {
                out.error = "column " + std::to_string(open + 1) + ": the quote opened here is never closed";
                return out;
            }
        }
        t.raw = std::string(line.substr(start, i - start));
        out.tokens.push_back(std::move(t));
    }
    return out;
}

std::string numberText(double v) {
    // The cast comes first because a float widened to double would show its rounding: 0.1f would
    // print as 0.10000000149011612 instead of 0.1.
    return fmt::format("{}", static_cast<float>(v));
}

std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    // After the quotes and backslashes, so that an escape it writes is not doubled.
    return engine::printable(out) + "\"";
}

std::string quoteToken(std::string_view text) {
    // A # matters only in front, where lexLine would start a comment; a#b needs no quotes.
    bool plain = !text.empty() && text.front() != '#';
    for (char c : text)
        if (isBlank(c) || c == '"' || c == '\\')
            plain = false;
    if (plain)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace app::headless
