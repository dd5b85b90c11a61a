// The saved store's values and when they are written out. The text of the file is built and
// read in saved_store_format.cpp, and written to disk in durable_file.cpp.
//
// What is where: the constructors and load (reading the file at start), the getters and
// setters, then save, endOfFrame, close and abandon, writeOut, the failure reports, and
// resolveDataDir.

#include "platform/core/saved_store.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/saved_store_format.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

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
const T* lookup(const SavedStore::Values& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

// The write-out journal ($BUSLINE_STORE_JOURNAL). Before a write-out starts it appends
//   write <pid> <n> <entries>
// with every value the write-out puts in place, in key order, each entry `<key>=i<int>`,
// `<key>=f<the float's bits in hex>` or `<key>=s<string>`, keys and strings with every byte
// outside [A-Za-z0-9_.-] written %XX; and once the text is in place
//   done <pid> <n>
// n counts this store's write-outs from 1. Each line goes out in one write(2) on an O_APPEND
// descriptor, so that copies of the game on one journal keep their order and a process killed
// at any moment leaves whole lines, but for a last one without its newline.
class StoreJournal {
public:
    // The journal $BUSLINE_STORE_JOURNAL names, or none.
    static std::unique_ptr<StoreJournal> open(Log& log) {
        const char* path = std::getenv("BUSLINE_STORE_JOURNAL");
        if (!path || !*path)
            return nullptr;
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            log.warning(fmt::format("saved store: cannot open the write-out journal {} ({})", path, std::strerror(errno)));
            return nullptr;
        }
        return std::unique_ptr<StoreJournal>(new StoreJournal(fd));
    }
    ~StoreJournal() { ::close(fd_); }
    StoreJournal(const StoreJournal&) = delete;
    StoreJournal& operator=(const StoreJournal&) = delete;

    void writing(const SavedStore::Values& values) {
        ++count_;
        line_ = fmt::format("write {} {}", pid_, count_);
        for (const auto& [key, value] : values) {
            line_ += ' ';
            escape(key);
            if (const auto* i = std::get_if<std::int32_t>(&value)) {
                line_ += fmt::format("=i{}", *i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                line_ += fmt::format("=f{:08x}", std::bit_cast<std::uint32_t>(*f));
            } else {
                line_ += "=s";
                escape(std::get<std::string>(value));
            }
        }
        line_ += '\n';
        put();
    }
    void written() {
        line_ = fmt::format("done {} {}\n", pid_, count_);
        put();
    }

private:
    explicit StoreJournal(int fd) : fd_(fd), pid_(::getpid()) {}
    void escape(std::string_view text) {
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '.' || b == '-')
                line_ += c;
            else
                line_ += fmt::format("%{:02X}", b);
        }
    }
    void put() {
        for (std::size_t at = 0; at < line_.size();) {
            const ssize_t n = ::write(fd_, line_.data() + at, line_.size() - at);
            if (n < 0 && errno != EINTR)
                return;  // a journal that cannot be written leaves the store as it is
            if (n > 0)
                at += static_cast<std::size_t>(n);
        }
    }

    int fd_;
    long pid_;
    long count_ = 0;
    std::string line_;
};

SavedStore::SavedStore(Log& log) : log_(log), textCache_(std::make_unique<StoreTextCache>()) {}

SavedStore::SavedStore(Log& log, std::filesystem::path dataDir)
    : log_(log),
      dir_(std::move(dataDir)),
      file_(dir_ / kFileName),
      textCache_(std::make_unique<StoreTextCache>()),
      out_(std::in_place, dir_, kFileName) {
    if (const int err = makePrivateDirectories(dir_)) {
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
        for (const fs::path& path : out_->removeStaleTemporaries())
            log_.debug(fmt::format("saved store: removed leftover {}", path.string()));
        journal_ = StoreJournal::open(log_);
    }
    load();
}

SavedStore::~SavedStore() {
    if (!closed_)
        close();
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

    StoreText parsed = readStoreText(read.text);
    read.text = {};
    if (!parsed.problem.empty()) {
        std::string moved;
        if (const int err = moveAsideAsCorrupt(file_.string(), moved)) {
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
    for (StoreTextEntry& entry : parsed.entries) {
        if (!entry.skipped.empty()) {
            values_.erase(entry.key);
            log_.warning(fmt::format("saved store: skipping {} in {}: {}", shownInMessage(entry.key, true), file_.string(),
                                     entry.skipped));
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
    textCache_->changed(key);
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
    textCache_->changed(key);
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
    textCache_->changed(key);
    dirty_ = true;
}

bool SavedStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SavedStore::deleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        textCache_->changed(key);
        dirty_ = true;
    }
}

void SavedStore::deleteAll() {
    if (values_.empty())
        return;
    values_.clear();
    textCache_->changedAll();
    dirty_ = true;
}

void SavedStore::save() {
    if (!persistent() || closed_)
        return;
    guarded(log_, [&] {
        reportFlushFailures(out_->takeFlushFailures());
        if (!writeBlocked_)
            writeOut(true);
    });
}

void SavedStore::endOfFrame() {
    if (!persistent() || closed_)
        return;
    guarded(log_, [&] {
        reportFlushFailures(out_->takeFlushFailures());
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
        reportFlushFailures(out_->finish());
    });
}

void SavedStore::abandon() {
    closed_ = true;
    if (out_)
        guarded(log_, [&] { out_->abandon(); });
}

// Writes the whole store in place of file_ (see DurableFile::write). With durableNow the data
// and the rename are flushed before returning; otherwise they are flushed in the background.
void SavedStore::writeOut(bool durableNow) {
    if (!textCache_->format(values_, text_) && !warnedEncoding_) {
        warnedEncoding_ = true;
        log_.warning(
            fmt::format("saved store: some keys or strings are not valid UTF-8; {} holds U+FFFD in place of the bad "
                        "bytes, so they will read back changed",
                        file_.string()));
    }
    // Values set and set back (or set and deleted) within the frame leave the text as it was.
    if (!durableNow && writtenKnown_ && text_ == written_) {
        dirty_ = false;
        return;
    }
    if (journal_)
        journal_->writing(values_);
    const DurableFile::Outcome outcome = out_->write(text_, durableNow);
    if (journal_ && outcome.inPlace)
        journal_->written();
    writtenKnown_ = outcome.inPlace && !outcome.failure.what;
    if (writtenKnown_)
        written_.swap(text_);  // text_ is formatted afresh next time
    if (outcome.inPlace) {
        dirty_ = false;
        reportedFailures_.clear();
    }
    if (outcome.failure.what) {
        reportFailure(outcome.failure.what, outcome.failure.err);
        if (outcome.inPlace)
            dirty_ = true;  // the directory may not hold the rename: write it again
    }
}

void SavedStore::reportFailure(const char* what, int err) {
    for (const auto& [w, e] : reportedFailures_)
        if (w == what && e == err)
            return;
    reportedFailures_.emplace_back(what, err);
    log_.error(fmt::format("saved store: could not write {}: {} failed ({}); values stay in memory, trying again next frame",
                           file_.string(), what, std::strerror(err)));
}

void SavedStore::reportFlushFailures(const std::vector<DurableFile::Failure>& failures) {
    for (const auto& f : failures) {
        reportFailure(f.what, f.err);
        dirty_ = true;  // the file on disk may not hold what we think: write it again
        writtenKnown_ = false;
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