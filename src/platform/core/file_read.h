#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Everything the game reads from disk (scenes, resources, assets, the saved store, service
// settings, scenarios) goes through here, so a FIFO, a device, a directory or a runaway file
// in place of one of them is refused in one line instead of hanging or eating memory.
//
// No real file of the game comes near the cap: the largest scene is well under 1 MiB.
inline constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;  // 64 MiB

struct FileRead {
    bool ok = false;
    bool missing = false;  // the path names nothing (ENOENT), which some callers treat as "use defaults"
    std::string text;      // the whole file when ok
    std::string error;     // when not ok: "is a directory", "is not a regular file",
                           // "is larger than 64 MiB", "does not exist" or the system's reason
};

// Reads a regular file whole. Opening never blocks (a FIFO is refused, not waited on) and at
// most `maxBytes` are read even if the file grows while it is read.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxReadBytes);

// "64 MiB", "512 KiB", "100 bytes": how a cap is named in messages.
std::string describeSize(std::size_t bytes);

}  // namespace engine
