#pragma once

// The saved store's interface: typed values under keys, the end-of-frame write-out and where
// the store lives. Its text is saved_store_format.h; its writing to disk, durable_file.h.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/durable_file.h"

namespace engine {

class Log;
class StoreJournal;
class StoreTextCache;

// Saved integers are 32-bit. Raising or lowering one goes through this: the sum is taken
// modulo 2^32 and read back as signed, so 2147483647 + 1 gives -2147483648 and nothing
// overflows. `by` is 64-bit so that a caller can pass the negation of any 32-bit amount.
constexpr std::int32_t wrappingAdd(std::int32_t value, std::int64_t by) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) + static_cast<std::uint64_t>(by)));
}

// The persistent key-value store: typed values under case-sensitive keys.
//
// Every write is visible to the next read at once. The whole store is written out
// (temporary file, then rename over the old one) at the end of every frame in which it
// changed, on save() and on close(), so a crash at any moment leaves either the
// previous or the new file and loses at most the writes of the frame in progress.
// A file that cannot be read back is moved aside and reported in one log line; a single
// entry that cannot be read (a number out of range, a value of the wrong shape) is skipped
// with one line and the rest kept. The store claims its directory (DataDirLock): with another
// process on it, the values are read but nothing is written.
//
// The write-out journal, off unless $BUSLINE_STORE_JOURNAL names a file when a store on disk
// starts: each write-out appends one line with the values it is about to put in place, and
// one more once they are there (the format is in saved_store.cpp). The tests that kill the
// game at random moments read it to know what each frame committed.
class SavedStore {
public:
    using Value = std::variant<std::int32_t, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // In-memory store: nothing is read or written (tests that don't care about files).
    explicit SavedStore(Log& log);
    // Store backed by `<dataDir>/saved_store.json`; the directory is created if needed.
    SavedStore(Log& log, std::filesystem::path dataDir);
    ~SavedStore();  // closes (final write-out) unless abandoned
    SavedStore(const SavedStore&) = delete;
    SavedStore& operator=(const SavedStore&) = delete;

    // Missing keys and keys holding another type answer the default.
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Durable write-out now, whether or not anything changed since the last one.
    void save();
    // Called by the engine at the end of each frame: writes out if anything changed.
    void endOfFrame();
    // Final write-out at quit.
    void close();
    // Drop the store without any further write-out (stands for the process dying).
    void abandon();

    bool dirty() const { return dirty_; }
    bool persistent() const { return out_.has_value(); }
    const std::filesystem::path& file() const { return file_; }
    const Values& values() const { return values_; }

    // Where the store lives: the explicit directory if given, else $BUSLINE_DATA_DIR,
    // else $XDG_DATA_HOME/busline, else ~/.local/share/busline.
    static std::filesystem::path resolveDataDir(const std::optional<std::filesystem::path>& explicitDir);

    static constexpr const char* kFileName = "saved_store.json";

private:
    void load();
    void writeOut(bool durableNow);
    void reportFailure(const char* what, int err);
    void reportFlushFailures(const std::vector<DurableFile::Failure>& failures);

    Log& log_;
    std::filesystem::path dir_;
    std::filesystem::path file_;
    Values values_;
    bool dirty_ = false;
    bool closed_ = false;
    // An existing file we could neither read nor move aside: never write over it.
    bool writeBlocked_ = false;
    bool warnedEncoding_ = false;
    std::shared_ptr<DataDirLock> lock_;
    std::string text_;  // serialisation buffer, kept to avoid reallocating every frame
    // The text the file holds as far as this store knows (its last write-out that went through
    // whole), or nothing: a frame whose text comes out the same writes nothing.
    std::string written_;
    bool writtenKnown_ = false;
    // The text of each entry as last written: a write-out formats only the keys changed since.
    std::unique_ptr<StoreTextCache> textCache_;
    // Write-out failures already logged (what, errno); cleared by the next success.
    std::vector<std::pair<std::string, int>> reportedFailures_;
    std::optional<DurableFile> out_;         // writes file_; none for an in-memory store
    std::unique_ptr<StoreJournal> journal_;  // none unless asked for
};

}  // namespace engine
