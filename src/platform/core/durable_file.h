#pragma once

// Writing a file so that a crash at any moment leaves either its previous or its new text:
// the data-directory lock (DataDirLock), the directory helpers a store needs, and DurableFile,
// which writes a temporary file beside the file and renames it into place, with the flush to
// the disk done in the background.
//
// Beside the file lies its temporary, <file>.tmp-<pid>-<n>, a name no other writer (in this
// process or another) uses. Between write-outs it holds only zeros, and it is deleted at quit,
// so it never holds text the file no longer has; one found on start was left by a writer that
// died, and is deleted. busline.lock in the directory holds the pid of the process using it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Keeps a second process off a data directory while this one uses it: an advisory lock on
// `<dir>/busline.lock`, held as long as any claim on it lives and dropped by the kernel however
// the process ends. Claims within one process share one lock, so an engine started again in
// the same process (or several stores on one directory) get the one the process holds.
class DataDirLock {
public:
    struct Claim {
        std::shared_ptr<DataDirLock> lock;  // null when the directory is not claimed
        bool inUse = false;                 // another process holds it
        // When not claimed, why, as a sentence: "the data directory D is in use by another
        // copy of the game (process 123)", or what stopped the lock being taken.
        std::string problem;
    };
    // Creates the directory (private to the player) if needed.
    static Claim claim(const std::filesystem::path& dir);

    // Deletes `dir` with all it holds when the process that claimed it is gone: its lock file
    // is free and still names a pid (a holder that lets go clears it). The lock is held while
    // the folder is deleted, so no process can claim it meanwhile. For throw-away data
    // directories whose owner was killed before it could delete its own. Answers whether it did.
    static bool removeIfAbandoned(const std::filesystem::path& dir);

    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    static constexpr const char* kFileName = "busline.lock";

private:
    DataDirLock(int fd, std::uint64_t device, std::uint64_t inode) : fd_(fd), device_(device), inode_(inode) {}
    int fd_;
    std::uint64_t device_, inode_;  // of the lock file: claims of the same file share it
};

// Creates the missing directories of `dir`, private to the player. Answers 0 or an errno.
int makePrivateDirectories(const std::filesystem::path& dir);

// Moves `path` to the first free `<path>.corrupt-N` (named in `moved`), never replacing
// anything there. Answers 0 or an errno.
int moveAsideAsCorrupt(const std::string& path, std::string& moved);

// One file written whole at a time: the text goes into the temporary file, which one rename
// puts in place of the file, so the file always names a complete text.
//
// Once the file is one this writer put there, the rename is an exchange: the old version,
// now under the temporary name, is blanked out at once and becomes the next write's temporary
// file. A rename over an existing file makes ext4 flush the new data right there, on the
// caller's time, which an exchange does not.
//
// The two versions stay open between write-outs, so that a steady write-out is a handful of
// system calls on descriptors already held: the text written over the blanked-out version,
// the exchange, one look at what the exchange put under the temporary name (it must be the
// version this writer put in place, not a file someone put there by hand) and the blanking.
class DurableFile {
public:
    // A step that failed ("renaming it into place") and its errno; `what` null when none did.
    struct Failure {
        const char* what = nullptr;
        int err = 0;
    };
    struct Outcome {
        bool inPlace = false;  // the file now holds the text
        // What failed: before the text was in place, or (inPlace) flushing the directory.
        Failure failure;
    };

    // `<dir>/<name>`; picks the temporary file's name, touches nothing on disk.
    DurableFile(const std::filesystem::path& dir, std::string_view name);
    ~DurableFile();  // stops the background flush, pending files unflushed
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Deletes the temporary files of this file's name other writers left (only call this with
    // the directory claimed: they were left by writers that died). Answers the ones deleted.
    std::vector<std::filesystem::path> removeStaleTemporaries();

    // Puts `text` in place of the file. With durableNow the data and the rename are flushed to
    // the disk before this returns; otherwise a background thread flushes them.
    Outcome write(std::string_view text, bool durableNow);

    // What the background flush failed at since the last call.
    std::vector<Failure> takeFlushFailures();

    // At quit: deletes the temporary file and waits for the pending flushes. Answers what they
    // failed at.
    std::vector<Failure> finish();

    // Stops the background flush without flushing what is pending (stands for the process dying).
    void abandon();

private:
    // A file this writer holds open: its descriptor, the size of what it holds and its identity.
    struct Held {
        int fd = -1;
        std::size_t size = 0;
        std::uint64_t device = 0, inode = 0;
    };
    Outcome writeOnce(std::string_view text, bool durableNow);
    // Creates the temporary file afresh (O_EXCL), private; answers its descriptor or -1 (errno set).
    int createTemporary();
    // After an exchange: blanks the version now under the temporary name and keeps it as the
    // next temporary file, or deletes it when it is not the one this writer last put in place.
    void keepExchangedOut();
    // Hands a descriptor this writer no longer needs to the background thread to close.
    void retire(Held& held);
    // After a failure: closes what is held and starts the next write-out afresh.
    void dropHeld();

    std::filesystem::path dir_;
    std::filesystem::path path_;
    std::string tmp_;             // the temporary file beside path_; its name is this writer's own
    std::string name_, tmpName_;  // the same two within dir_
    int dirFd_ = -1;              // dir_, which the renames are relative to
    // path_ is an inode this writer wrote, so it may be swapped out by an exchange and written
    // over as the next temporary file.
    bool ownsFile_ = false;
    bool exchangeWorks_ = true;  // the file system supports RENAME_EXCHANGE
    Held file_;                  // the version in place, while exchanges work
    Held spare_;                 // the blanked-out version the last exchange replaced, under tmp_
    struct Syncer;
    std::unique_ptr<Syncer> syncer_;
};

}  // namespace engine
