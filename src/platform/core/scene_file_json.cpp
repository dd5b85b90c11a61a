// The quick reader of scene text: a recursive descent over the bytes, with a nesting limit,
// building the tree node by node; any byte it is unsure of makes it decline.

#include "platform/core/scene_file_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Deeper nesting is left to the full parser, which keeps its own stack off the call stack.
constexpr int kMaxDepth = 256;

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr auto kStringTextByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

class PlainReader {
public:
    explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool document(Json& out) {
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool value(Json& out, int depth) {
        if (p_ == end_)
            return false;
        switch (*p_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s))
                    return false;
                out = std::move(s);
                return true;
            }
            case 't':
                out = true;
                return literal("true");
            case 'f':
                out = false;
                return literal("false");
            case 'n':
                out = nullptr;
                return literal("null");
            default:
                return number(out);
        }
    }

    bool object(Json& out, int depth) {
        if (depth > kMaxDepth)
            return false;
        ++p_;  // '{'
        out = Json(Json::value_t::object);
        auto& members = out.get_ref<Json::object_t&>();
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            if (p_ == end_ || *p_ != '"' || !string(key))
                return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':')
                return false;
            ++p_;
            skipSpace();
            // The last of repeated keys wins, in the place of the first.
            Json& slot = members[std::move(key)];
            bool closed = false;
            if (!value(slot, depth) || !separator('}', closed))
                return false;
            if (closed)
                return true;
            key.clear();
        }
    }

    // After a member or an item: at the closing mark `close` (passed, `closed` set) or at a
    // comma (passed, with the blanks after it); false at anything else.
    bool separator(char close, bool& closed) {
        skipSpace();
        if (p_ == end_)
            return false;
        if (*p_ == close) {
            ++p_;
            closed = true;
            return true;
        }
        if (*p_ != ',')
            return false;
        ++p_;
        skipSpace();
        return true;
    }

    bool array(Json& out, int depth) {
        if (depth > kMaxDepth)
            return false;
        ++p_;  // '['
        out = Json(Json::value_t::array);
        auto& items = out.get_ref<Json::array_t&>();
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        // Most lists in a scene are vectors and colours: room for four saves their regrowth.
        items.reserve(4);
        for (;;) {
            items.emplace_back();
            bool closed = false;
            if (!value(items.back(), depth) || !separator(']', closed))
                return false;
            if (closed)
                return true;
        }
    }

    // ASCII text with the one-letter escapes; "\u" and any byte outside printable ASCII
    // are the full parser's (it checks surrogates and UTF-8).
    bool string(std::string& out) {
        ++p_;  // '"'
        const char* run = p_;
        for (;;) {
            while (p_ != end_ && kStringTextByte[static_cast<unsigned char>(*p_)]) ++p_;
            if (p_ == end_)
                return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c != '\\')
                return false;  // a control byte or one outside printable ASCII
            out.append(run, p_);
            if (++p_ == end_)
                return false;
            switch (*p_) {
                case '"':
                case '\\':
                case '/':
                    out += *p_;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                default:
                    return false;
            }
            run = ++p_;
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as the full parser reads it: without a
    // fraction or exponent an unsigned integer, or a signed one when negative, if it fits;
    // otherwise a double, and a double out of range is left to the full parser's error.
    bool number(Json& out) {
        const char* start = p_;
        bool negative = false;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || !digit(*p_))
            return false;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && digit(*p_)) ++p_;
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || !digit(*p_))
                return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
                ++p_;
            if (p_ == end_ || !digit(*p_))
                return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (integer) {
            if (negative) {
                std::int64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
        }
        double d = 0;
        auto r = std::from_chars(start, p_, d);
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d))
            return false;
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

bool readPlainJson(std::string_view text, Json& out) {
    return PlainReader(text).document(out);
}

}  // namespace engine
