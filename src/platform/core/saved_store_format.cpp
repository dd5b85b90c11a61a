// The saved store's text: writing it (formatStoreText) and reading it back (readStoreText).
// The format itself is described in saved_store_format.h.
//
// What is where:
//   utf8Length, appendQuoted, appendFloat  JSON strings and floats as the file writes them
//   Item, describe, decodeEntry            one value as the reader hands it on, and one
//                                          {"<type>": value} made into a stored value
//   FileReader                             the one-pass reader: the top level and "values",
//                                          then strings, numbers, literals and the skipping
//                                          of nested values
//   formatStoreText                        the whole file, one entry per line
//   StoreTextCache                         the same text, formatting only what changed
//   shownInMessage                         how file text appears in log lines
//   readStoreText                          runs the reader

#include "platform/core/saved_store_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace engine {

namespace {

constexpr int kFormat = 1;

// Length of the valid UTF-8 sequence starting at s[i], or 0 if there is none.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    struct Lead {
        unsigned char first, last;  // lead bytes this row covers
        std::size_t length;
        unsigned char lo, hi;  // allowed range of the second byte
    };
    static constexpr Lead kLeads[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},  // no overlong forms
        {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},  // no surrogates
        {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},  // nothing past U+10FFFF
    };
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    for (const Lead& lead : kLeads) {
        if (byte(i) < lead.first || byte(i) > lead.last)
            continue;
        if (i + lead.length > s.size() || byte(i + 1) < lead.lo || byte(i + 1) > lead.hi)
            return 0;
        for (std::size_t k = 2; k < lead.length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return 0;
        return lead.length;
    }
    return 0;
}

// Bytes that go into a JSON string as they are (the write-out spends most of its own
// time scanning for the others).
constexpr auto kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// Appends s as a JSON string. Answers false if some bytes had to be replaced.
bool appendQuoted(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    bool valid = true;
    out += '"';
    std::size_t plain = 0;  // start of the bytes not copied yet
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (kPlainByte[c]) {
            ++i;
            continue;
        }
        out.append(s.data() + plain, i - plain);
        if (c >= 0x80) {
            if (const std::size_t n = utf8Length(s, i)) {
                out.append(s.data() + i, n);
                i += n;
            } else {
                out += "\xEF\xBF\xBD";
                valid = false;
                ++i;
            }
        } else {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
            }
            ++i;
        }
        plain = i;
    }
    out.append(s.data() + plain, s.size() - plain);
    out += '"';
    return valid;
}

std::string jsonQuoted(std::string_view s) {
    std::string out;
    appendQuoted(out, s);
    return out;
}

void appendFloat(std::string& out, float f) {
    if (std::isnan(f)) {
        out += "\"nan\"";
        return;
    }
    if (std::isinf(f)) {
        out += f > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out += text;
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

// One value of the file as the reader hands it on. Objects and arrays are checked and
// skipped, never kept: the store has no use for them, and keeping them would make a value
// nested a million deep a tree a million deep.
struct Item {
    enum class Kind { Object, Array, String, Integer, Real, Literal };
    Kind kind = Kind::Literal;
    std::string_view text;  // numbers and literals, as written
    std::string string;     // strings, decoded (when asked for)
};

std::string describe(const Item& item) {
    switch (item.kind) {
        case Item::Kind::Object:
            return "an object";
        case Item::Kind::Array:
            return "an array";
        case Item::Kind::String:
            return shownInMessage(item.string, true);
        default:
            return shownInMessage(item.text, false);
    }
}

// Decodes one entry's {"<type>": value}; answers why not if it can't.
std::string decodeEntry(const std::string& type, const Item& v, SavedStore::Value& out) {
    const bool number = v.kind == Item::Kind::Integer || v.kind == Item::Kind::Real;
    if (type == "int") {
        std::int32_t i = 0;
        if (v.kind == Item::Kind::Integer) {
            const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), i);
            if (ec == std::errc() && end == v.text.data() + v.text.size()) {
                out = i;
                return {};
            }
        }
        return fmt::format("{} is not a 32-bit int", describe(v));
    }
    if (type == "float") {
        if (number) {
            // Straight to float: going through double first rounds twice and gets a few
            // values (7.038531e-26 for one) wrong by one bit.
            float f = 0;
            const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), f);
            if (ec == std::errc() && end == v.text.data() + v.text.size()) {
                out = f;
                return {};
            }
            return fmt::format("{} is beyond the range of a float", describe(v));
        }
        if (v.kind == Item::Kind::String) {
            if (v.string == "nan")
                out = std::numeric_limits<float>::quiet_NaN();
            else if (v.string == "inf")
                out = std::numeric_limits<float>::infinity();
            else if (v.string == "-inf")
                out = -std::numeric_limits<float>::infinity();
            else
                return fmt::format("{} is not a float", describe(v));
            return {};
        }
        return fmt::format("{} is not a float", describe(v));
    }
    if (type == "string") {
        if (v.kind != Item::Kind::String)
            return fmt::format("{} is not a string", describe(v));
        out = v.string;
        return {};
    }
    return fmt::format("unknown type {}", shownInMessage(type, true));
}

// Reads a store file in one pass over its text, strictly as JSON, keeping only what the store
// uses. Nothing in it recurses and numbers stay text until an entry's type says what they
// must be, so no depth of nesting and no size of number can crash it or set the file aside:
// such a value is one entry that is skipped.
class FileReader {
public:
    explicit FileReader(std::string_view text) : s_(text) {}

    StoreText read() {
        StoreText result;
        try {
            if (s_.substr(0, 3) == "\xEF\xBB\xBF")  // a byte-order mark some editors write
                pos_ = 3;
            space();
            if (pos_ == s_.size())
                fail("the file is empty");
            std::string shape;
            if (peek() == '{') {
                shape = readTop(result.entries);
            } else {
                value(false);
                shape = "the top level is not an object";
            }
            space();
            if (pos_ != s_.size())
                fail("expected the end of the file");
            if (!shape.empty()) {
                result.problem = shape;
                result.entries.clear();
            }
        } catch (const Syntax& e) {
            result.problem = e.what;
            result.entries.clear();
        }
        return result;
    }

private:
    struct Syntax {
        std::string what;
    };

    [[noreturn]] void fail(std::string_view what) const {
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        throw Syntax{fmt::format("line {}, column {}: {}", line, pos_ - lineStart + 1, what)};
    }

    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool atEnd() const { return pos_ >= s_.size(); }

    void space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    void expect(char c, std::string_view what) {
        space();
        if (peek() != c || atEnd())
            unexpected(what);
        ++pos_;
        space();
    }

    [[noreturn]] void unexpected(std::string_view expected) const {
        if (atEnd())
            fail(fmt::format("expected {}, found the end of the file", expected));
        const auto c = static_cast<unsigned char>(s_[pos_]);
        if (c > 0x20 && c < 0x7F)
            fail(fmt::format("expected {}, found '{}'", expected, static_cast<char>(c)));
        fail(fmt::format("expected {}, found byte 0x{:02X}", expected, c));
    }

    // The top-level object; answers why it is not a store file, or empty if it is one.
    std::string readTop(std::vector<StoreTextEntry>& entries) {
        enum class Format { Missing, NotANumber, Other, Ours } format = Format::Missing;
        std::string formatText;
        bool values = false;
        members([&](const std::string& key) {
            if (key == "format") {
                const Item item = value(false);
                format = item.kind != Item::Kind::Integer ? Format::NotANumber : item.text == "1" ? Format::Ours : Format::Other;
                formatText = shownInMessage(item.text, false);
            } else if (key == "values") {
                entries.clear();  // of an earlier "values": the last one counts
                values = peek() == '{';
                if (values)
                    readValues(entries);
                else
                    value(false);
            } else {
                value(false);
            }
        });
        if (format == Format::Missing || format == Format::NotANumber)
            return R"(no "format" number)";
        if (format == Format::Other)
            return fmt::format("format {} is not one this game reads", formatText);
        if (!values)
            return R"(no "values" object)";
        return {};
    }

    void readValues(std::vector<StoreTextEntry>& entries) {
        members([&](const std::string& key) {
            StoreTextEntry& entry = entries.emplace_back();
            entry.key = key;
            if (peek() != '{') {
                value(false);
                entry.skipped = R"(not of the form {"<type>": value})";
                return;
            }
            std::vector<std::pair<std::string, Item>> typed;  // the entry's members, the last of a name counting
            members([&](const std::string& type) {
                Item item = value(true);
                for (auto& [t, v] : typed)
                    if (t == type) {
                        v = std::move(item);
                        return;
                    }
                typed.emplace_back(type, std::move(item));
            });
            if (typed.size() != 1)
                entry.skipped = R"(not of the form {"<type>": value})";
            else
                entry.skipped = decodeEntry(typed.front().first, typed.front().second, entry.value);
        });
    }

    // An object's members, at its '{': calls f(key) with the position at the member's value,
    // which f must read.
    template <class F>
    void members(F&& f) {
        ++pos_;
        space();
        if (peek() == '}' && !atEnd()) {
            ++pos_;
            return;
        }
        for (;;) {
            if (peek() != '"' || atEnd())
                unexpected("a string key");
            std::string key;
            string(&key);
            expect(':', "':'");
            f(key);
            space();
            if (atEnd() || (peek() != ',' && peek() != '}'))
                unexpected("',' or '}'");
            if (s_[pos_++] == '}')
                return;
            space();
        }
    }

    // Any value; strings are decoded only if keepString.
    Item value(bool keepString) {
        Item item;
        const char c = peek();
        if (atEnd())
            unexpected("a value");
        if (c == '{' || c == '[') {
            item.kind = c == '{' ? Item::Kind::Object : Item::Kind::Array;
            skipNested();
        } else if (c == '"') {
            item.kind = Item::Kind::String;
            string(keepString ? &item.string : nullptr);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            item.kind = number(item.text) ? Item::Kind::Integer : Item::Kind::Real;
        } else {
            item.kind = Item::Kind::Literal;
            item.text = literal();
        }
        return item;
    }

    // Skips the object or array at pos_ however deep it goes, with a stack on the heap.
    void skipNested() {
        std::vector<char> open;  // the closing bracket of each level
        for (;;) {
            // At the start of a value.
            if (const char c = peek(); !atEnd() && (c == '{' || c == '[')) {
                ++pos_;
                space();
                const char close = c == '{' ? '}' : ']';
                if (peek() == close && !atEnd()) {
                    ++pos_;  // empty, so already whole
                } else {
                    open.push_back(close);
                    if (c == '{')
                        key();
                    continue;
                }
            } else {
                value(false);
            }
            // After a value: a comma leads to the next one, a bracket closes a level.
            for (;;) {
                if (open.empty())
                    return;
                space();
                if (!atEnd() && peek() == open.back()) {
                    ++pos_;
                    open.pop_back();
                    continue;
                }
                if (atEnd() || peek() != ',')
                    unexpected(open.back() == '}' ? "',' or '}'" : "',' or ']'");
                ++pos_;
                space();
                if (open.back() == '}')
                    key();
                break;
            }
        }
    }

    // A member's key and its colon, inside skipNested.
    void key() {
        if (peek() != '"' || atEnd())
            unexpected("a string key");
        string(nullptr);
        expect(':', "':'");
    }

    std::string_view literal() {
        for (const std::string_view word : {"true", "false", "null"})
            if (s_.substr(pos_, word.size()) == word) {
                pos_ += word.size();
                return word;
            }
        unexpected("a value");
    }

    // A number as JSON writes it; answers whether it is an integer (no fraction, no exponent).
    bool number(std::string_view& text) {
        const std::size_t start = pos_;
        const auto digit = [&] { return !atEnd() && s_[pos_] >= '0' && s_[pos_] <= '9'; };
        const auto digits = [&] {
            if (!digit())
                fail("a number is cut short");
            while (digit()) ++pos_;
        };
        if (peek() == '-')
            ++pos_;
        if (peek() == '0' && !atEnd())
            ++pos_;
        else
            digits();
        bool integer = true;
        if (peek() == '.' && !atEnd()) {
            ++pos_;
            digits();
            integer = false;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++pos_;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++pos_;
            digits();
            integer = false;
        }
        text = s_.substr(start, pos_ - start);
        return integer;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The four hex digits after "\u".
    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = atEnd() ? -1 : hexDigit(s_[pos_]);
            if (d < 0)
                fail("\\u must be followed by four hex digits");
            v = v * 16 + static_cast<unsigned>(d);
            ++pos_;
        }
        return v;
    }

    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The string at pos_ (its opening quote), decoded into *out if given.
    void string(std::string* out) {
        ++pos_;
        std::size_t plain = pos_;  // start of the bytes not copied yet
        const auto flush = [&] {
            if (out)
                out->append(s_.data() + plain, pos_ - plain);
        };
        for (;;) {
            if (atEnd())
                fail("a string is not closed");
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (kPlainByte[c]) {
                ++pos_;
            } else if (c == '"') {
                flush();
                ++pos_;
                return;
            } else if (c >= 0x80) {
                const std::size_t n = utf8Length(s_, pos_);
                if (n == 0)
                    fail("a string holds bytes that are not UTF-8");
                pos_ += n;
            } else if (c == '\\') {
                flush();
                ++pos_;
                escape(out);
                plain = pos_;
            } else {
                fail(fmt::format("a string holds the control character 0x{:02X}", c));
            }
        }
    }

    // After a backslash.
    void escape(std::string* out) {
        if (atEnd())
            fail("a string is not closed");
        const char e = s_[pos_++];
        char plain = 0;
        switch (e) {
            case '"':
            case '\\':
            case '/':
                plain = e;
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    fail("a string holds a lone surrogate");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (s_.substr(pos_, 2) != "\\u")
                        fail("a string holds a lone surrogate");
                    pos_ += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("a string holds a lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                if (out)
                    appendUtf8(*out, cp);
                return;
            }
            default:
                --pos_;
                fail("a string holds an unknown escape");
        }
        if (out)
            *out += plain;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

namespace {

constexpr std::string_view kFirstEntry = "\n    ", kNextEntry = ",\n    ";

void appendHead(std::string& out) {
    out += "{\n  \"format\": ";
    out += std::to_string(kFormat);
    out += ",\n  \"values\": {";
}

void appendTail(std::string& out, bool empty) {
    out += empty ? "}\n}\n" : "\n  }\n}\n";
}

// One entry as its line holds it, after the indent: "key": {"type": value}.
bool appendEntry(std::string& out, std::string_view key, const SavedStore::Value& value) {
    bool valid = appendQuoted(out, key);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        out += ": {\"int\": ";
        char buf[16];
        out.append(buf, std::to_chars(buf, buf + sizeof buf, *i).ptr);
    } else if (const auto* f = std::get_if<float>(&value)) {
        out += ": {\"float\": ";
        appendFloat(out, *f);
    } else {
        out += ": {\"string\": ";
        if (!appendQuoted(out, std::get<std::string>(value)))
            valid = false;
    }
    out += '}';
    return valid;
}

}  // namespace

bool formatStoreText(const SavedStore::Values& values, std::string& out) {
    out.clear();
    appendHead(out);
    bool valid = true;
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? kFirstEntry : kNextEntry;
        first = false;
        if (!appendEntry(out, key, value))
            valid = false;
    }
    appendTail(out, first);
    return valid;
}

void StoreTextCache::changed(std::string_view key) {
    if (all_)
        return;
    // A frame that touches more keys than the cache holds is cheaper redone whole.
    if (changed_.size() > entries_.size() + 16) {
        changedAll();
        return;
    }
    changed_.emplace_back(key);
}

void StoreTextCache::changedAll() {
    all_ = true;
    changed_.clear();
}

void StoreTextCache::render(Entry& entry, std::string_view key, const SavedStore::Value& value) {
    if (!entry.valid)
        --invalid_;
    entry.text.clear();  // keeps its capacity
    entry.valid = appendEntry(entry.text, key, value);
    if (!entry.valid)
        ++invalid_;
}

bool StoreTextCache::format(const SavedStore::Values& values, std::string& out) {
    if (all_) {
        entries_.clear();
        invalid_ = 0;
        for (const auto& [key, value] : values) render(entries_.emplace_hint(entries_.end(), key, Entry{})->second, key, value);
    } else {
        for (const std::string& key : changed_) {
            const auto value = values.find(key);
            auto entry = entries_.find(key);
            if (value == values.end()) {
                if (entry != entries_.end()) {
                    if (!entry->second.valid)
                        --invalid_;
                    entries_.erase(entry);
                }
                continue;
            }
            if (entry == entries_.end())
                entry = entries_.emplace(key, Entry{}).first;
            render(entry->second, key, value->second);
        }
    }
    all_ = false;
    changed_.clear();

    out.clear();
    appendHead(out);
    bool first = true;
    for (const auto& [key, entry] : entries_) {
        out += first ? kFirstEntry : kNextEntry;
        first = false;
        out += entry.text;
    }
    appendTail(out, first);
    return invalid_ == 0;
}

std::string shownInMessage(std::string_view text, bool quoted) {
    constexpr std::size_t kWhole = 40, kStart = 32;
    if (text.size() <= kWhole)
        return quoted ? jsonQuoted(text) : std::string(text);
    std::size_t cut = kStart;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    std::string out = quoted ? jsonQuoted(text.substr(0, cut)) : std::string(text.substr(0, cut));
    if (quoted)
        out.pop_back();
    out += "\xE2\x80\xA6";  // …
    if (quoted)
        out += '"';
    return out + fmt::format(" ({} bytes)", text.size());
}

StoreText readStoreText(std::string_view text) {
    return FileReader(text).read();
}

}  // namespace engine
