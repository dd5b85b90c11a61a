#include "platform/core/saved_store.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/core/file_read.h"
#include "platform/core/log.h"

// The file, format 1. One entry per line, sorted by key, so it reads and diffs well:
//
//   {
//     "format": 1,
//     "values": {
//       "best_lap": {"int": 83},
//       "driver": {"string": "Ana"},
//       "volume": {"float": 0.75}
//     }
//   }
//
// Each value is an object with a single member naming its type: "int" (32-bit), "float" or
// "string". Floats are written in the shortest form that reads back to the same bits and
// always carry a '.' or an exponent (5.0, not 5), so a person can tell them from ints;
// infinities and NaN, which JSON has no numbers for, are the strings "inf", "-inf", "nan".
// Keys and strings are UTF-8; bytes that are not valid UTF-8 are written as U+FFFD.
// Members other than "format" and "values" are ignored so later versions can add some.
//
// Beside it lies the store's temporary file, saved_store.json.tmp-<pid>-<n>, a name no other
// store (in this process or another) uses. Between write-outs it holds only zeros, and it is deleted
// at quit, so it never holds a value the game has deleted; one found on load was left by a
// writer that died, and is deleted.
// busline.lock beside it holds the pid of the process using the directory (DataDirLock).

namespace engine {

namespace {

namespace fs = std::filesystem;
using Map = std::map<std::string, SavedStore::Value, std::less<>>;

constexpr int kFormat = 1;
constexpr std::string_view kTmpPrefix = ".tmp";  // after the file's name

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

// Answers false if some key or string was not valid UTF-8.
bool serialize(const Map& values, std::string& out) {
    out.clear();
    out += "{\n  \"format\": ";
    out += std::to_string(kFormat);
    out += ",\n  \"values\": {";
    bool valid = true;
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        if (!appendQuoted(out, key))
            valid = false;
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
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return valid;
}

// How a message shows text taken from the file: whole when short, else its start and its
// length, so that no line ever reprints an unbounded value.
std::string shown(std::string_view text, bool quoted) {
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
            return shown(item.string, true);
        default:
            return shown(item.text, false);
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
    return fmt::format("unknown type {}", shown(type, true));
}

struct FileEntry {
    std::string key;
    SavedStore::Value value;
    std::string skipped;  // why the entry is not read, or empty
};

// What the reader made of a file: a problem that makes the whole file unreadable, or its entries.
struct ReadFile {
    std::string problem;
    std::vector<FileEntry> entries;
};

// Reads a store file in one pass over its text, strictly as JSON, keeping only what the store
// uses. Nothing in it recurses and numbers stay text until an entry's type says what they
// must be, so no depth of nesting and no size of number can crash it or set the file aside:
// such a value is one entry that is skipped.
class FileReader {
public:
    explicit FileReader(std::string_view text) : s_(text) {}

    ReadFile read() {
        ReadFile result;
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
    std::string readTop(std::vector<FileEntry>& entries) {
        enum class Format { Missing, NotANumber, Other, Ours } format = Format::Missing;
        std::string formatText;
        bool values = false;
        members([&](const std::string& key) {
            if (key == "format") {
                const Item item = value(false);
                format = item.kind != Item::Kind::Integer ? Format::NotANumber : item.text == "1" ? Format::Ours : Format::Other;
                formatText = shown(item.text, false);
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

    void readValues(std::vector<FileEntry>& entries) {
        members([&](const std::string& key) {
            FileEntry& entry = entries.emplace_back();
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

// The helpers below answer 0 or an errno.

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes zeros over the whole file in place. Freeing its blocks instead (a truncation or a
// deletion) would make ext4 wait for the journal, milliseconds on the frame's time.
bool blankOut(const char* path) {
    static constexpr std::array<char, 65536> kZeros{};
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    for (off_t at = 0; ok && at < st.st_size;) {
        const auto n = static_cast<std::size_t>(std::min<off_t>(st.st_size - at, static_cast<off_t>(kZeros.size())));
        const ssize_t wrote = ::pwrite(fd, kZeros.data(), n, at);
        if (wrote > 0)
            at += wrote;
        else if (wrote < 0 && errno != EINTR)
            ok = false;
    }
    ::close(fd);
    return ok;
}

// Makes the rename itself durable.
int syncDirectory(const char* dir) {
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

// Creates the missing directories of `dir`, private to the player.
int makeDirectories(const fs::path& dir) {
    if (dir.empty())
        return 0;
    fs::path partial;
    for (const auto& part : dir) {
        partial /= part;
        if (part.empty() || partial == partial.root_path())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Moves `path` to the first free `<path>.corrupt-N`, never replacing anything there.
int moveAside(const std::string& path, std::string& moved) {
    for (int n = 1; n < 100000; ++n) {
        moved = fmt::format("{}.corrupt-{}", path, n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, moved.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // The file system can't rename without replacing: link (which never replaces), then unlink.
        if (::link(path.c_str(), moved.c_str()) == 0)
            return ::unlink(path.c_str()) == 0 ? 0 : errno;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

const char* dirOf(const fs::path& dir) {
    return dir.empty() ? "." : dir.c_str();
}

// Runs f, logging instead of letting anything escape (the callers run at frame end and quit).
template <class F>
void guarded(Log& log, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        try {
            log.error(fmt::format("saved store: {}", e.what()));
        } catch (...) {
        }
    } catch (...) {
    }
}

template <class T>
const T* lookup(const Map& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

// Flushes written files to the disk off the main thread: a frame's write() and rename()
// already survive the process dying, the fsync only adds survival of a power cut, and
// it can take milliseconds.
struct SavedStore::Syncer {
    struct Failure {
        const char* what;
        int err;
    };

    explicit Syncer(std::string dir) : dir_(std::move(dir)) {}
    ~Syncer() {
        try {
            stop(false);
        } catch (...) {
        }
    }

    // Takes fd, the file just renamed into place.
    void submit(int fd) {
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&Syncer::run, this);
            } catch (const std::system_error&) {
                sync(fd);  // no thread to be had: pay for the flush here rather than skip it
                return;
            }
        }
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(fd);
        }
        wake_.notify_one();
    }

    // Joins the thread; pending files are flushed first if finishPending, else just closed.
    void stop(bool finishPending) {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            finish_ = finishPending;
        }
        wake_.notify_one();
        thread_.join();
    }

    std::vector<Failure> takeFailures() {
        std::lock_guard lock(mutex_);
        return std::exchange(failures_, {});
    }

private:
    void run() {
        std::vector<int> batch;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty())
                return;
            batch.swap(pending_);
            const bool flush = !stopping_ || finish_;
            lock.unlock();
            // Only the newest is the file in place now; the others need no flush of their own.
            for (std::size_t i = 0; i + 1 < batch.size(); ++i) ::close(batch[i]);
            if (flush)
                sync(batch.back());
            else
                ::close(batch.back());
            batch.clear();
            lock.lock();
        }
    }

    void sync(int fd) {
        Failure failure{nullptr, 0};
        // Data and size are what count. Skipping the timestamps also shortens the time some
        // file systems keep the inode locked, which the next frame's rename would wait for.
        if (::fdatasync(fd) != 0)
            failure = {"flushing the file", errno};
        ::close(fd);
        if (!failure.what)
            if (const int err = syncDirectory(dir_.c_str()))
                failure = {"flushing the directory", err};
        if (failure.what) {
            std::lock_guard lock(mutex_);
            failures_.push_back(failure);
        }
    }

    const std::string dir_;
    std::thread thread_;  // touched by the owning (main) thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> pending_;
    std::vector<Failure> failures_;
    bool stopping_ = false;
    bool finish_ = true;
};

namespace {

// The claims this process holds, by lock file.
std::mutex& claimsMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::weak_ptr<DataDirLock>>& claims() {
    static std::vector<std::weak_ptr<DataDirLock>> c;
    return c;
}

std::string storeTemporaryName(const fs::path& file) {
    static std::atomic<std::uint64_t> next{0};
    return fmt::format("{}{}-{}-{}", file.string(), kTmpPrefix, ::getpid(), ++next);
}

}  // namespace

DataDirLock::Claim DataDirLock::claim(const std::filesystem::path& dir) {
    Claim result;
    if (const int err = makeDirectories(dir)) {
        result.problem = fmt::format("cannot create the data directory {} ({})", dir.string(), std::strerror(err));
        return result;
    }
    const fs::path path = (dir.empty() ? fs::path(".") : dir) / kFileName;
    // O_NONBLOCK: a FIFO put in its place must not hold the game up.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        result.problem = fmt::format("cannot open {} ({})", path.string(), std::strerror(errno));
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.problem = S_ISREG(st.st_mode) ? fmt::format("cannot open {} ({})", path.string(), std::strerror(errno))
                                             : fmt::format("{} is not a regular file", path.string());
        ::close(fd);
        return result;
    }
    const auto device = static_cast<std::uint64_t>(st.st_dev), inode = static_cast<std::uint64_t>(st.st_ino);

    std::lock_guard guard(claimsMutex());
    auto& held = claims();
    std::erase_if(held, [](const std::weak_ptr<DataDirLock>& w) { return w.expired(); });
    for (const auto& w : held)
        if (auto lock = w.lock(); lock && lock->device_ == device && lock->inode_ == inode) {
            ::close(fd);
            result.lock = std::move(lock);
            return result;
        }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            // The holder writes its pid once it has the lock; it may not have yet.
            char buf[32] = {};
            const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            long pid = 0;
            if (n > 0)
                std::from_chars(buf, buf + n, pid);
            result.inUse = true;
            result.problem = fmt::format("the data directory {} is in use by another copy of the game{}", dir.string(),
                                         pid > 0 ? fmt::format(" (process {})", pid) : std::string());
        } else {
            result.problem = fmt::format("cannot lock {} ({})", path.string(), std::strerror(err));
        }
        ::close(fd);
        return result;
    }
    // Who holds it, for the message another copy prints; private like every file the game writes.
    ::fchmod(fd, 0600);
    const std::string pid = fmt::format("{}\n", ::getpid());
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only another copy's message goes without the pid.
    }
    result.lock = std::shared_ptr<DataDirLock>(new DataDirLock(fd, device, inode));
    held.push_back(result.lock);
    return result;
}

DataDirLock::~DataDirLock() {
    ::close(fd_);  // drops the lock
}

SavedStore::SavedStore(Log& log) : log_(log) {}

SavedStore::SavedStore(Log& log, std::filesystem::path dataDir)
    : log_(log), dir_(std::move(dataDir)), file_(dir_ / kFileName), tmp_(storeTemporaryName(file_)) {
    if (const int err = makeDirectories(dir_)) {
        // Not read, so not written either: a store might turn up there later.
        writeBlocked_ = true;
        log_.error(fmt::format("saved store: cannot create directory {} ({}); this session's values are not saved", dir_.string(),
                               std::strerror(err)));
        return;
    }
    DataDirLock::Claim claim = DataDirLock::claim(dir_);
    lock_ = std::move(claim.lock);
    if (claim.inUse) {
        // The other process writes this file: read what it has, write nothing over it.
        writeBlocked_ = true;
        log_.error(fmt::format("saved store: {}; this session's values are not saved", claim.problem));
    } else {
        if (!lock_)
            log_.warning(
                fmt::format("saved store: {}; another copy of the game on {} would go unnoticed", claim.problem, dir_.string()));
        removeStaleTemporaries();
    }
    load();
}

SavedStore::~SavedStore() {
    if (!closed_)
        close();
}

// Temporary files live only while a write-out runs, and no other process writes here while
// we hold the directory: any found now was left by a writer that died. What it holds (a write
// cut short, or a version since replaced) is never the store, and may hold values deleted since.
void SavedStore::removeStaleTemporaries() {
    DIR* d = ::opendir(dirOf(dir_));
    if (!d)
        return;
    const std::string prefix = std::string(kFileName) + std::string(kTmpPrefix);
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
        if (std::string_view(e->d_name).starts_with(prefix))
            stale.emplace_back(e->d_name);
    ::closedir(d);
    for (const auto& name : stale) {
        const fs::path path = dir_ / name;
        if (path != tmp_ && ::unlink(path.c_str()) == 0)
            log_.debug(fmt::format("saved store: removed leftover {}", path.string()));
    }
}

void SavedStore::load() {
    FileRead read = readRegularFile(file_);
    if (!read.ok) {
        if (read.missing)
            return;
        // A directory, a device, a FIFO or a runaway file is not ours to replace.
        writeBlocked_ = true;
        log_.error(fmt::format("saved store: cannot read {} ({}); leaving it alone, this session's values are not saved",
                               file_.string(), read.error));
        return;
    }

    ReadFile parsed = FileReader(read.text).read();
    read.text = {};
    if (!parsed.problem.empty()) {
        std::string moved;
        if (const int err = moveAside(file_.string(), moved)) {
            writeBlocked_ = true;
            log_.error(
                fmt::format("saved store: {} is unreadable ({}) and could not be moved aside ({}); leaving it alone, "
                            "this session's values are not saved",
                            file_.string(), parsed.problem, std::strerror(err)));
        } else {
            log_.error(fmt::format("saved store: {} is unreadable ({}); moved it to {} and starting empty", file_.string(),
                                   parsed.problem, moved));
        }
        return;
    }

    // A key given twice counts as its last entry, as JSON readers take it.
    for (FileEntry& entry : parsed.entries) {
        if (!entry.skipped.empty()) {
            values_.erase(entry.key);
            log_.warning(
                fmt::format("saved store: skipping {} in {}: {}", shown(entry.key, true), file_.string(), entry.skipped));
        } else {
            values_.insert_or_assign(std::move(entry.key), std::move(entry.value));
        }
    }
}

std::int32_t SavedStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    const auto* v = lookup<std::int32_t>(values_, key);
    return v ? *v : defaultValue;
}

float SavedStore::getFloat(std::string_view key, float defaultValue) const {
    const auto* v = lookup<float>(values_, key);
    return v ? *v : defaultValue;
}

std::string SavedStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto* v = lookup<std::string>(values_, key);
    return v ? *v : std::string(defaultValue);
}

// The setters leave the store clean when the value is already there, so code that sets
// the same thing every frame doesn't rewrite the file every frame.

void SavedStore::setInt(std::string_view key, std::int32_t value) {
    const auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        if (const auto* old = std::get_if<std::int32_t>(&it->second); old && *old == value)
            return;
        it->second = value;
    } else {
        values_.emplace_hint(it, std::string(key), value);
    }
    dirty_ = true;
}

void SavedStore::setFloat(std::string_view key, float value) {
    const auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        // By bits: 0.0 replaces -0.0, and a NaN doesn't count as a change every time.
        if (const auto* old = std::get_if<float>(&it->second);
            old && std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value))
            return;
        it->second = value;
    } else {
        values_.emplace_hint(it, std::string(key), value);
    }
    dirty_ = true;
}

void SavedStore::setString(std::string_view key, std::string_view value) {
    const auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        if (auto* old = std::get_if<std::string>(&it->second)) {
            if (*old == value)
                return;
            old->assign(value);  // reuses the old capacity
        } else {
            it->second = std::string(value);
        }
    } else {
        values_.emplace_hint(it, std::string(key), std::string(value));
    }
    dirty_ = true;
}

bool SavedStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SavedStore::deleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

void SavedStore::deleteAll() {
    if (values_.empty())
        return;
    values_.clear();
    dirty_ = true;
}

void SavedStore::save() {
    if (!persistent() || closed_)
        return;
    guarded(log_, [&] {
        reportSyncFailures();
        if (!writeBlocked_)
            writeOut(true);
    });
}

void SavedStore::endOfFrame() {
    if (!persistent() || closed_)
        return;
    guarded(log_, [&] {
        reportSyncFailures();
        if (dirty_ && !writeBlocked_)
            writeOut(false);
    });
}

void SavedStore::close() {
    if (closed_)
        return;
    closed_ = true;
    if (!persistent())
        return;
    guarded(log_, [&] {
        if (dirty_ && !writeBlocked_)
            writeOut(true);
        ::unlink(tmp_.c_str());  // the blanked-out version the last exchange replaced
        if (syncer_) {
            syncer_->stop(true);
            reportSyncFailures();
            syncer_.reset();
        }
    });
}

void SavedStore::abandon() {
    closed_ = true;
    guarded(log_, [&] {
        if (syncer_) {
            syncer_->stop(false);
            syncer_.reset();
        }
    });
}

// Writes the whole store to tmp_ and puts it in place of file_ with one rename, so
// file_ always names a complete file. With durableNow the data and the rename are
// flushed before returning; otherwise the Syncer flushes them in the background.
//
// Once file_ is our own, the rename is an exchange: the old version, now under the
// temporary name, is blanked out at once and becomes the next write-out's temporary file. A
// rename over an existing file makes ext4 flush the new data right there, on the frame's
// time, which an exchange does not.
bool SavedStore::writeOut(bool durableNow) {
    if (!serialize(values_, text_) && !warnedEncoding_) {
        warnedEncoding_ = true;
        log_.warning(
            fmt::format("saved store: some keys or strings are not valid UTF-8; {} holds U+FFFD in place of the bad "
                        "bytes, so they will read back changed",
                        file_.string()));
    }

    // The version the last exchange replaced lies blanked out under tmp_ and is written over:
    // writing into an inode that exists is cheap, while creating and deleting one every frame
    // is not (ext4 scans past recently deleted inodes). Otherwise a fresh file (O_EXCL), so
    // that file_ ends up ours and private whatever was there before.
    int fd = tmpReusable_ ? ::open(tmp_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    const bool reused = fd >= 0;
    if (!reused) {
        fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {  // ours, left by a write-out that failed half-way
            ::unlink(tmp_.c_str());
            fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
    }
    tmpReusable_ = false;
    if (fd < 0) {
        reportFailure("creating the temporary file", errno);
        return false;
    }
    const auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmp_.c_str());
        reportFailure(what, err);
        return false;
    };
    // The mode given to open() is narrowed by the umask; the file is exactly 0600 whatever it is.
    if (!reused && ::fchmod(fd, 0600) != 0)
        return fail("making the temporary file private", errno);
    if (const int err = writeAll(fd, text_))
        return fail("writing the temporary file", err);
    if (reused) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return fail("writing the temporary file", errno);
        if (static_cast<std::size_t>(st.st_size) != text_.size() && ::ftruncate(fd, static_cast<off_t>(text_.size())) != 0)
            return fail("writing the temporary file", errno);
    }
    if (durableNow && ::fsync(fd) != 0)
        return fail("flushing the temporary file", errno);

    bool renamed = false;
    if (ownsFile_ && exchangeWorks_) {
        renamed = ::renameat2(AT_FDCWD, tmp_.c_str(), AT_FDCWD, file_.c_str(), RENAME_EXCHANGE) == 0;
        if (renamed) {
            // The version just replaced may hold values deleted since: it keeps nothing.
            tmpReusable_ = blankOut(tmp_.c_str());
            if (!tmpReusable_)
                ::unlink(tmp_.c_str());
        } else if (errno == EINVAL || errno == ENOSYS) {
            exchangeWorks_ = false;
        } else if (errno != ENOENT) {
            return fail("renaming it into place", errno);
        }
        // else file_ is gone (removed by hand, say): a plain rename does
    }
    if (!renamed && ::rename(tmp_.c_str(), file_.c_str()) != 0)
        return fail("renaming it into place", errno);

    ownsFile_ = true;
    dirty_ = false;
    reportedFailures_.clear();
    if (durableNow) {
        ::close(fd);
        if (const int err = syncDirectory(dirOf(dir_))) {
            reportFailure("flushing the directory", err);
            dirty_ = true;
        }
    } else {
        if (!syncer_)
            syncer_ = std::make_unique<Syncer>(dirOf(dir_));
        syncer_->submit(fd);
    }
    return true;
}

void SavedStore::reportFailure(const char* what, int err) {
    for (const auto& [w, e] : reportedFailures_)
        if (w == what && e == err)
            return;
    reportedFailures_.emplace_back(what, err);
    log_.error(fmt::format("saved store: could not write {}: {} failed ({}); values stay in memory, trying again next frame",
                           file_.string(), what, std::strerror(err)));
}

void SavedStore::reportSyncFailures() {
    if (!syncer_)
        return;
    for (const auto& f : syncer_->takeFailures()) {
        reportFailure(f.what, f.err);
        dirty_ = true;  // the file on disk may not hold what we think: write it again
    }
}

std::filesystem::path SavedStore::resolveDataDir(const std::optional<std::filesystem::path>& explicitDir) {
    if (explicitDir && !explicitDir->empty())
        return *explicitDir;
    const auto env = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    };
    if (const char* dir = env("BUSLINE_DATA_DIR"))
        return dir;
    // The XDG base directory rules say to ignore relative paths here.
    if (const char* xdg = env("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "busline";
    if (const char* home = env("HOME"))
        return fs::path(home) / ".local/share/busline";
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return fs::path(found->pw_dir) / ".local/share/busline";
    return fs::path(".local/share/busline");  // no home at all: beside wherever the game runs
}

}  // namespace engine
