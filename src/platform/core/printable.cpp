#include "platform/core/printable.h"

#include <fmt/format.h>

namespace engine {

namespace {

// Code points that are shown escaped although they are valid UTF-8: C1 controls, the
// direction marks, embeddings, overrides and isolates, the line and paragraph separators and
// the byte-order mark.
bool hidden(char32_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

// The length of the well-formed UTF-8 sequence at the start of `s` (2 to 4) and its code
// point, or 0 when it is not one (a stray or missing continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF).
std::size_t decode(std::string_view s, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    char32_t min = 0;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        n = 2;
        c = b0 & 0x1f;
        min = 0x80;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        n = 3;
        c = b0 & 0x0f;
        min = 0x800;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        n = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3f);
    }
    if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;
    return n;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7f) {
            out += static_cast<char>(b);
            ++i;
        } else if (b == '\n') {
            out += "\\n", ++i;
        } else if (b == '\r') {
            out += "\\r", ++i;
        } else if (b == '\t') {
            out += "\\t", ++i;
        } else if (b < 0x80) {
            out += fmt::format("\\x{:02x}", b), ++i;
        } else {
            char32_t c = 0;
            const std::size_t n = decode(text.substr(i), c);
            if (n == 0) {
                out += fmt::format("\\x{:02x}", b), ++i;
            } else if (hidden(c)) {
                out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(c)), i += n;
            } else {
                out.append(text.substr(i, n)), i += n;
            }
        }
    }
    return out;
}

}  // namespace engine
