// The durable writing of one file, and the lock on its directory.
//
// What is where:
//   writeAllAt, blankOut, syncDirectory, dirOf the system calls, answering 0 or an errno
//   makePrivateDirectories, moveAsideAsCorrupt the directory helpers
//   DurableFile::Syncer                        the background flush
//   DataDirLock                                the lock, shared by the claims of one process
//   DurableFile                                temporaries, the exchange or rename, clean-up

#include "platform/core/durable_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTmpPrefix = ".tmp";  // after the file's name

// The helpers below answer 0 or an errno.

// Writes all of data at the start of the file.
int writeAllAt(int fd, std::string_view data) {
    for (std::size_t at = 0; at < data.size();) {
        const ssize_t n = ::pwrite(fd, data.data() + at, data.size() - at, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes zeros over the first `size` bytes of the file, all it holds. Freeing its blocks
// instead (a truncation or a deletion) would make ext4 wait for the journal, milliseconds on
// the frame's time.
int blankOut(int fd, std::size_t size) {
    static constexpr std::array<char, 65536> kZeros{};
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::min(size - at, kZeros.size());
        const ssize_t wrote = ::pwrite(fd, kZeros.data(), n, static_cast<off_t>(at));
        if (wrote < 0 && errno != EINTR)
            return errno;
        if (wrote > 0)
            at += static_cast<std::size_t>(wrote);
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

const char* dirOf(const fs::path& dir) {
    return dir.empty() ? "." : dir.c_str();
}

}  // namespace

int makePrivateDirectories(const fs::path& dir) {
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

int moveAsideAsCorrupt(const std::string& path, std::string& moved) {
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

// Flushes written files to the disk off the main thread: a frame's write() and rename()
// already survive the process dying, the fsync only adds survival of a power cut, and
// it can take milliseconds. While write-outs keep coming it flushes the newest every kDoze.
struct DurableFile::Syncer {
    explicit Syncer(std::string dir) : dir_(std::move(dir)) {}
    ~Syncer() {
        try {
            stop(false);
        } catch (...) {
        }
    }

    // Takes fd, a descriptor of the file just renamed into place.
    void submit(int fd) {
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&Syncer::run, this);
            } catch (const std::system_error&) {
                sync(fd);  // no thread to be had: pay for the flush here rather than skip it
                return;
            }
        }
        heldPending_.push_back(fd);
        handOver();
    }

    // Takes fd, a descriptor of a file no longer in place, to close off the main thread (the
    // last close of a file renamed over frees it, which waits for the disk's journal).
    void retire(int fd) {
        if (!thread_.joinable()) {
            ::close(fd);
            return;
        }
        heldRetired_.push_back(fd);
        handOver();
    }

    // Joins the thread; pending files are flushed first if finishPending, else just closed.
    void stop(bool finishPending) {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            moveHeld();
            stopping_ = true;
            finish_ = finishPending;
        }
        wake_.notify_one();
        thread_.join();
    }

    // What flushes failed so far; a failure the thread is adding just now is told next time.
    std::vector<Failure> takeFailures() {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock)
            return {};
        return std::exchange(failures_, {});
    }

private:
    // The frame never waits for the flush thread: that thread runs at the lowest priority and
    // may be held off the core while it holds the lock, so the frame only tries the lock and,
    // when it is busy, keeps the descriptors for the next write-out to hand over, in order.
    void handOver() {
        bool asleep = false;
        {
            std::unique_lock lock(mutex_, std::try_to_lock);
            if (!lock)
                return;
            moveHeld();
            asleep = asleep_;
        }
        if (asleep)  // else it looks again when it has dozed
            wake_.notify_one();
    }
    void moveHeld() {  // under the lock
        pending_.insert(pending_.end(), heldPending_.begin(), heldPending_.end());
        retired_.insert(retired_.end(), heldRetired_.begin(), heldRetired_.end());
        heldPending_.clear();
        heldRetired_.clear();
    }

    void run() {
        // The lowest priority: woken by a frame's write-out, this thread must not take the core
        // from the frame that woke it (the flush only guards against a power cut, and does so as
        // well a little later); while the game sleeps between frames it runs at once.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        std::vector<int> batch, retired;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!stopping_ && pending_.empty() && retired_.empty()) {
                asleep_ = true;
                wake_.wait(lock, [this] { return stopping_ || !pending_.empty() || !retired_.empty(); });
                asleep_ = false;
            }
            if (pending_.empty() && retired_.empty())
                return;
            batch.swap(pending_);
            retired.swap(retired_);
            const bool flush = !stopping_ || finish_;
            lock.unlock();
            for (const int fd : retired) ::close(fd);
            retired.clear();
            if (!batch.empty()) {
                // Only the newest is the file in place now; the others need no flush of their own.
                for (std::size_t i = 0; i + 1 < batch.size(); ++i) ::close(batch[i]);
                if (flush)
                    sync(batch.back());
                else
                    ::close(batch.back());
                batch.clear();
            }
            lock.lock();
            // Dozes before looking again: the write-outs meanwhile queue up without a wake-up
            // (a system call on the frame's time) and one flush covers them all.
            if (!stopping_)
                wake_.wait_for(lock, kDoze, [this] { return stopping_; });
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

    static constexpr std::chrono::milliseconds kDoze{50};

    const std::string dir_;
    std::thread thread_;  // touched by the owning (main) thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> pending_;
    std::vector<int> retired_;                    // to close, no flush
    std::vector<int> heldPending_, heldRetired_;  // the owning thread's, not yet handed over
    bool asleep_ = false;                         // waiting for work with no time set: a submission wakes it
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

// The pid of the process holding the lock on fd. The holder writes its pid once it has the
// lock, over that of the copy before it, so for a moment the file names a process that is gone
// (or none): that is waited out a little, and a pid of no live process is never answered.
long holderPid(int fd) {
    long pid = 0;
    for (int tries = 0; tries < 50; ++tries) {
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        pid = 0;
        if (n > 0)
            std::from_chars(buf, buf + n, pid);
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

std::string temporaryName(const fs::path& file) {
    static std::atomic<std::uint64_t> next{0};
    return fmt::format("{}{}-{}-{}", file.string(), kTmpPrefix, ::getpid(), ++next);
}

}  // namespace

DataDirLock::Claim DataDirLock::claim(const std::filesystem::path& dir) {
    Claim result;
    if (const int err = makePrivateDirectories(dir)) {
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
            const long pid = holderPid(fd);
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

bool DataDirLock::removeIfAbandoned(const std::filesystem::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    const fs::path path = dir / kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // An empty file is a claim being made (its pid comes once it holds the lock) or one let go:
    // never locked here, since the claim would then be refused.
    char c = 0;
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, &c, 1, 0) == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::pread(fd, &c, 1, 0) == 1) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        removed = !ec;
    }
    ::close(fd);
    return removed;
}

DataDirLock::~DataDirLock() {
    // No pid is left naming a process that no longer holds the directory (one killed leaves
    // its own, of a process that is gone).
    if (::ftruncate(fd_, 0) != 0) {
        // Another copy's message may then name this process for a moment: nothing worse.
    }
    ::close(fd_);  // drops the lock
}

DurableFile::DurableFile(const fs::path& dir, std::string_view name)
    : dir_(dir), path_(dir / name), tmp_(temporaryName(path_)), name_(name), tmpName_(fs::path(tmp_).filename().string()) {}

DurableFile::~DurableFile() {
    syncer_.reset();  // first: it may still be closing retired descriptors
    for (const int fd : {file_.fd, spare_.fd, dirFd_})
        if (fd >= 0)
            ::close(fd);
}

// Temporary files live only while a write-out runs, and no other process writes here while
// the directory is claimed: any found now was left by a writer that died. What it holds (a
// write cut short, or a version since replaced) is never the file, and may hold text deleted since.
std::vector<fs::path> DurableFile::removeStaleTemporaries() {
    std::vector<fs::path> removed;
    DIR* d = ::opendir(dirOf(dir_));
    if (!d)
        return removed;
    const std::string prefix = path_.filename().string() + std::string(kTmpPrefix);
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
        if (std::string_view(e->d_name).starts_with(prefix))
            stale.emplace_back(e->d_name);
    ::closedir(d);
    for (const auto& name : stale) {
        const fs::path path = dir_ / name;
        if (path != tmp_ && ::unlink(path.c_str()) == 0)
            removed.push_back(path);
    }
    return removed;
}

int DurableFile::createTemporary() {
    int fd = ::openat(dirFd_, tmpName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {  // ours, left by a write-out that failed half-way
        ::unlinkat(dirFd_, tmpName_.c_str(), 0);
        fd = ::openat(dirFd_, tmpName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    return fd;
}

DurableFile::Outcome DurableFile::write(std::string_view text, bool durableNow) {
    const bool held = dirFd_ >= 0;
    const Outcome outcome = writeOnce(text, durableNow);
    // What this writer holds open may be gone from the directory (the directory removed, say):
    // a failure with descriptors held is tried once more afresh, which reports what stands now.
    if (!outcome.inPlace && held)
        return writeOnce(text, durableNow);
    return outcome;
}

DurableFile::Outcome DurableFile::writeOnce(std::string_view text, bool durableNow) {
    if (dirFd_ < 0) {
        dirFd_ = ::open(dirOf(dir_), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd_ < 0)
            return {false, {"creating the temporary file", errno}};
    }
    // The version the last exchange replaced lies blanked out under tmp_ and is written over:
    // writing into an inode that exists is cheap, while creating and deleting one every frame
    // is not (ext4 scans past recently deleted inodes). Otherwise a fresh file (O_EXCL), so
    // that path_ ends up ours and private whatever was there before.
    Held next = std::exchange(spare_, Held{});
    const bool reused = next.fd >= 0;
    if (!reused) {
        next.fd = createTemporary();
        if (next.fd < 0) {
            const int err = errno;
            dropHeld();
            return {false, {"creating the temporary file", err}};
        }
    }
    const auto fail = [&](const char* what, int err) {
        ::close(next.fd);
        ::unlinkat(dirFd_, tmpName_.c_str(), 0);
        dropHeld();
        return Outcome{false, {what, err}};
    };
    if (!reused) {
        // The mode given to open() is narrowed by the umask; the file is exactly 0600 whatever it is.
        struct stat st {};
        if (::fchmod(next.fd, 0600) != 0)
            return fail("making the temporary file private", errno);
        if (::fstat(next.fd, &st) != 0)
            return fail("creating the temporary file", errno);
        next.device = static_cast<std::uint64_t>(st.st_dev);
        next.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    // Only this writer writes the temporary file, so its size is known: the write-out below
    // either covers it or is followed by cutting off what lies beyond the text.
    if (const int err = writeAllAt(next.fd, text))
        return fail("writing the temporary file", err);
    if (next.size > text.size() && ::ftruncate(next.fd, static_cast<off_t>(text.size())) != 0)
        return fail("writing the temporary file", errno);
    next.size = text.size();
    if (durableNow && ::fsync(next.fd) != 0)
        return fail("flushing the temporary file", errno);

    bool renamed = false;
    if (ownsFile_ && exchangeWorks_) {
        renamed = ::renameat2(dirFd_, tmpName_.c_str(), dirFd_, name_.c_str(), RENAME_EXCHANGE) == 0;
        if (renamed)
            keepExchangedOut();
        else if (errno == EINVAL || errno == ENOSYS)
            exchangeWorks_ = false;
        else if (errno != ENOENT)
            return fail("renaming it into place", errno);
        // else path_ is gone (removed by hand, say): a plain rename does
    }
    if (!renamed) {
        if (::renameat(dirFd_, tmpName_.c_str(), dirFd_, name_.c_str()) != 0)
            return fail("renaming it into place", errno);
        retire(file_);  // whatever it held open is no longer in place
    }

    ownsFile_ = true;
    Failure flushFailure;
    if (durableNow) {
        if (::fsync(dirFd_) != 0)
            flushFailure = {"flushing the directory", errno};
    } else {
        if (!syncer_)
            syncer_ = std::make_unique<Syncer>(dirOf(dir_));
        // The background thread flushes a descriptor of its own, so that this one stays open.
        const int flushFd = exchangeWorks_ ? ::dup(next.fd) : std::exchange(next.fd, -1);
        if (flushFd >= 0)
            syncer_->submit(flushFd);
        else
            flushFailure = {"flushing the file", errno};
    }
    if (exchangeWorks_)
        file_ = next;
    else if (next.fd >= 0)
        ::close(next.fd);
    return {true, flushFailure};
}

// What the exchange put under tmp_ is the version before, which may hold text deleted since:
// it keeps nothing. Unless someone replaced the file by hand, it is file_, written over next time.
void DurableFile::keepExchangedOut() {
    struct stat st {};
    const bool ours = file_.fd >= 0 && ::fstatat(dirFd_, tmpName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                      static_cast<std::uint64_t>(st.st_dev) == file_.device &&
                      static_cast<std::uint64_t>(st.st_ino) == file_.inode;
    // Its size as found: it may have been written over in place by hand since.
    const auto size = static_cast<std::size_t>(st.st_size);
    if (ours && blankOut(file_.fd, size) == 0) {
        spare_ = std::exchange(file_, Held{});
        spare_.size = size;
        return;
    }
    ::unlinkat(dirFd_, tmpName_.c_str(), 0);
    retire(file_);
}

void DurableFile::retire(Held& held) {
    if (held.fd < 0)
        return;
    if (syncer_)
        syncer_->retire(held.fd);
    else
        ::close(held.fd);
    held = Held{};
}

void DurableFile::dropHeld() {
    retire(file_);
    retire(spare_);
    if (dirFd_ >= 0)
        ::close(dirFd_);
    dirFd_ = -1;
    ownsFile_ = false;  // the next write-out renames a fresh file into place
}

std::vector<DurableFile::Failure> DurableFile::takeFlushFailures() {
    return syncer_ ? syncer_->takeFailures() : std::vector<Failure>{};
}

std::vector<DurableFile::Failure> DurableFile::finish() {
    ::unlink(tmp_.c_str());  // the blanked-out version the last exchange replaced
    std::vector<Failure> failures;
    if (syncer_) {
        syncer_->stop(true);
        failures = syncer_->takeFailures();
        syncer_.reset();
    }
    dropHeld();
    return failures;
}

void DurableFile::abandon() {
    if (syncer_) {
        syncer_->stop(false);
        syncer_.reset();
    }
    dropHeld();
}

}  // namespace engine
