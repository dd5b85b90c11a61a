#include "platform/core/saved_store.h"

#include <array>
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

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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
// Beside it lies saved_store.json.tmp, the next write-out's temporary file (see writeOut);
// it never holds the store and is deleted on load.

namespace engine {

namespace {

namespace fs = std::filesystem;
using Map = std::map<std::string, SavedStore::Value, std::less<>>;

// Parsing floats straight to float: going through double first rounds twice and gets a
// few values (7.038531e-26 for one) wrong by one bit.
using FileJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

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

// Decodes one {"<type>": value} entry; answers why not if it can't.
std::string decodeEntry(const FileJson& entry, SavedStore::Value& out) {
    if (!entry.is_object() || entry.size() != 1)
        return R"(not of the form {"<type>": value})";
    const std::string& type = entry.begin().key();
    const FileJson& v = entry.begin().value();
    if (type == "int") {
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()) {
                out = static_cast<std::int32_t>(v.get<std::uint64_t>());
                return {};
            }
        } else if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
                out = static_cast<std::int32_t>(i);
                return {};
            }
        }
        return fmt::format("{} is not a 32-bit int", v.dump());
    }
    if (type == "float") {
        if (v.is_number_float())
            out = v.get<float>();
        else if (v.is_number_unsigned())
            out = static_cast<float>(v.get<std::uint64_t>());
        else if (v.is_number_integer())
            out = static_cast<float>(v.get<std::int64_t>());
        else if (v == "nan")
            out = std::numeric_limits<float>::quiet_NaN();
        else if (v == "inf")
            out = std::numeric_limits<float>::infinity();
        else if (v == "-inf")
            out = -std::numeric_limits<float>::infinity();
        else
            return fmt::format("{} is not a float", v.dump());
        return {};
    }
    if (type == "string") {
        if (!v.is_string())
            return fmt::format("{} is not a string", v.dump());
        out = v.get<std::string>();
        return {};
    }
    return fmt::format("unknown type {}", jsonQuoted(type));
}

// Why a parsed document is not a store file, or empty if it is one.
std::string checkShape(const FileJson& doc) {
    if (!doc.is_object())
        return "the top level is not an object";
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer())
        return R"(no "format" number)";
    if (format->get<std::int64_t>() != kFormat)
        return fmt::format("format {} is not one this game reads", format->dump());
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return R"(no "values" object)";
    return {};
}

// The helpers below answer 0 or an errno.

int readFile(const char* path, std::string& out) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    out.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            return err;
        }
    }
    ::close(fd);
    return 0;
}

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

SavedStore::SavedStore(Log& log) : log_(log) {}

SavedStore::SavedStore(Log& log, std::filesystem::path dataDir)
    : log_(log), dir_(std::move(dataDir)), file_(dir_ / kFileName), tmp_(file_.string() + ".tmp") {
    if (const int err = makeDirectories(dir_)) {
        // Not read, so not written either: a store might turn up there later.
        writeBlocked_ = true;
        log_.error(fmt::format("saved store: cannot create directory {} ({}); this session's values are not saved", dir_.string(),
                               std::strerror(err)));
        return;
    }
    load();
}

SavedStore::~SavedStore() {
    if (!closed_)
        close();
}

void SavedStore::load() {
    // Whatever the temporary file holds (a write cut short by a crash, or the version
    // before last) is never the store; it goes.
    if (::unlink(tmp_.c_str()) == 0)
        log_.debug(fmt::format("saved store: removed leftover {}", tmp_));

    std::string text;
    if (const int err = readFile(file_.c_str(), text)) {
        if (err == ENOENT)
            return;
        writeBlocked_ = true;
        log_.error(fmt::format("saved store: cannot read {} ({}); leaving it alone, this session's values are not saved",
                               file_.string(), std::strerror(err)));
        return;
    }

    FileJson doc;
    std::string problem;
    try {
        doc = FileJson::parse(text);
    } catch (const FileJson::exception& e) {
        problem = e.what();
    }
    if (problem.empty())
        problem = checkShape(doc);
    if (!problem.empty()) {
        std::string moved;
        if (const int err = moveAside(file_.string(), moved)) {
            writeBlocked_ = true;
            log_.error(
                fmt::format("saved store: {} is unreadable ({}) and could not be moved aside ({}); leaving it alone, "
                            "this session's values are not saved",
                            file_.string(), problem, std::strerror(err)));
        } else {
            log_.error(fmt::format("saved store: {} is unreadable ({}); moved it to {} and starting empty", file_.string(),
                                   problem, moved));
        }
        return;
    }

    const FileJson& entries = doc["values"];
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        Value value;
        if (const std::string why = decodeEntry(it.value(), value); !why.empty())
            log_.warning(fmt::format("saved store: skipping {} in {}: {}", jsonQuoted(it.key()), file_.string(), why));
        else
            values_.emplace(it.key(), std::move(value));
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
// Once file_ is our own, the rename is an exchange: the old version becomes the next
// frame's temporary file and is overwritten in place. Creating and deleting an inode
// every frame costs far more (ext4 scans past recently deleted inodes, and a rename
// over an existing file makes it flush the new data right there), which would break
// the frame budget; writing into blocks that are already allocated is cheap.
bool SavedStore::writeOut(bool durableNow) {
    if (!serialize(values_, text_) && !warnedEncoding_) {
        warnedEncoding_ = true;
        log_.warning(
            fmt::format("saved store: some keys or strings are not valid UTF-8; {} holds U+FFFD in place of the bad "
                        "bytes, so they will read back changed",
                        file_.string()));
    }

    const bool exchange = ownsFile_ && exchangeWorks_;
    int fd = -1;
    if (exchange) {
        fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    } else {
        // A fresh file, so that file_ ends up ours and private whatever was there before.
        fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {  // ours, left by a write-out that failed half-way
            ::unlink(tmp_.c_str());
            fd = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
    }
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
    if (const int err = writeAll(fd, text_))
        return fail("writing the temporary file", err);
    if (exchange) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return fail("writing the temporary file", errno);
        if (static_cast<std::size_t>(st.st_size) != text_.size() && ::ftruncate(fd, static_cast<off_t>(text_.size())) != 0)
            return fail("writing the temporary file", errno);
    }
    if (durableNow && ::fsync(fd) != 0)
        return fail("flushing the temporary file", errno);

    bool renamed = false;
    if (exchange) {
        renamed = ::renameat2(AT_FDCWD, tmp_.c_str(), AT_FDCWD, file_.c_str(), RENAME_EXCHANGE) == 0;
        if (!renamed && (errno == EINVAL || errno == ENOSYS))
            exchangeWorks_ = false;
        else if (!renamed && errno != ENOENT)
            return fail("renaming it into place", errno);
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
