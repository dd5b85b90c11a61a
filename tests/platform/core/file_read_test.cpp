/*
 * Runs readRegularFile over a table of paths and size caps, comparing both result flags and the
 * exact error text of each row, then checks the text read and the wording of a size.
 */
#include "platform/core/file_read.h"

#include <fstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using engine::readRegularFile;

namespace {

TEST(FileRead, ReadsRegularFilesAndRefusesEverythingElseInOneLine) {
    TempDir dir("busline-read");
    const fs::path file = dir.path() / "scene.json";
    std::ofstream(file) << "{\"format\": 1}";
    const fs::path fifo = dir.path() / "fifo";
    // Nothing writes to this pipe, so a plain blocking open for reading would wait for a writer
    // and the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = dir.path() / "big";
    std::ofstream(big) << std::string(2048, 'x');

    struct Case {
        fs::path path;
        std::size_t cap;
        bool ok;
        bool missing;
        std::string error;
    };
    // The 2048-byte file is tried twice: a cap of 1024 refuses it and a cap of 2048 accepts it, so
    // a file of exactly the cap's size is still read.
    const Case cases[] = {
        {file, engine::kMaxReadBytes, true, false, ""},
        {dir.path(), engine::kMaxReadBytes, false, false, "is a directory"},
        {fifo, engine::kMaxReadBytes, false, false, "is not a regular file"},  // must not block
        {"/dev/zero", engine::kMaxReadBytes, false, false, "is not a regular file"},
        {big, 1024, false, false, "is larger than 1 KiB"},
        {big, 2048, true, false, ""},
        {dir.path() / "none", engine::kMaxReadBytes, false, true, "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto r = readRegularFile(c.path, c.cap);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.missing, c.missing);
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_EQ(readRegularFile(file).text, "{\"format\": 1}");
    EXPECT_EQ(engine::describeSize(engine::kMaxReadBytes), "64 MiB");
}

}  // namespace
