#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

#include "platform/core/file_read.h"

// A fresh private folder under the system's temporary directory, removed with everything in
// it when the test is done.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "busline-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The whole file as it is on disk ("" when it cannot be read).
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The things a tester leaves where the game expects a file: each is refused in one line that
// ends with `why`, and none may block or be read whole.
struct NotARegularFile {
    const char* name;
    void (*make)(const std::filesystem::path&);
    const char* why;
};

inline const NotARegularFile kNotRegularFiles[] = {
    {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "is a directory"},
    {"a FIFO",
     [](const std::filesystem::path& p) {
         if (::mkfifo(p.c_str(), 0600) != 0)
             throw std::runtime_error("mkfifo failed for " + p.string());
     },
     "is not a regular file"},
    {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
     "is not a regular file"},
    {"a file one byte over the cap",
     [](const std::filesystem::path& p) {
         std::ofstream(p) << "{}";
         std::filesystem::resize_file(p, engine::kMaxReadBytes + 1);  // sparse: nothing is written
     },
     "is larger than 64 MiB"},
};
