/*
 * Reads a whole file into memory and reports a refusal as text in the result. The path is opened
 * without blocking, then fstat judges the open descriptor, so type and size belong to the very
 * file that is read. The size cap is tested twice: on the reported size, and again as bytes
 * arrive.
 */
#include "platform/core/file_read.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {

// Picks the largest unit that divides evenly, so nothing is rounded: 1536 is no multiple of 1024
// and stays "1536 bytes", while 2048 gives "2 KiB".
std::string describeSize(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileRead r;
    // O_NONBLOCK so that opening a FIFO with no writer returns at once; we refuse it below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // errno is copied first, since building the strings below could change it.
        const int err = errno;
        r.missing = err == ENOENT;
        r.error = r.missing ? "does not exist" : std::strerror(err);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = std::strerror(errno);
        ::close(fd);
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
        r.error = "is a directory";
    } else if (!S_ISREG(st.st_mode)) {
        r.error = "is not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        r.error = fmt::format("is larger than {}", describeSize(maxBytes));
    }
    if (!r.error.empty()) {
        ::close(fd);
        return r;
    }
    // Regular files never block, so the flag may stay; clear it anyway for clarity of reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    r.text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // Tested before appending, so text never exceeds the cap; a file of exactly maxBytes
            // passes. This catches files that grew or reported too small a size.
            if (r.text.size() + static_cast<std::size_t>(n) > maxBytes) {
                r.text.clear();
                r.error = fmt::format("is larger than {}", describeSize(maxBytes));
                ::close(fd);
                return r;
            }
            r.text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            r.text.clear();
            r.error = std::strerror(errno);
            ::close(fd);
            return r;
        }
    }
    ::close(fd);
    r.ok = true;
    return r;
}

}  // namespace engine
