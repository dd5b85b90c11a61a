// The main of a fuzz target in builds without libFuzzer: runs the target's initialisation,
// then its one-input function once per file named on the command line (folders are walked
// recursively, in name order). A crash, a sanitizer report or an abort fails the run, which
// is how the ctest case fuzz.<name>.replay keeps every input that ever crashed in check.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional: a target that needs no set-up does not define it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool collect(const fs::path& input, std::vector<fs::path>& files) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
        std::vector<fs::path> found;
        for (fs::recursive_directory_iterator it(input, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                found.push_back(it->path());
        if (ec) {
            std::fprintf(stderr, "replay: cannot list %s: %s\n", input.c_str(), ec.message().c_str());
            return false;
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
        return true;
    }
    if (fs::is_regular_file(input, ec)) {
        files.push_back(input);
        return true;
    }
    std::fprintf(stderr, "replay: no such file or folder: %s\n", input.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n  runs the fuzz target once on each file\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
        if (!collect(argv[i], files))
            return 2;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        // The input lives in a buffer of exactly its size, so that a read past its end is seen.
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), data.size());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, all passed\n", files.size());
    return 0;
}
