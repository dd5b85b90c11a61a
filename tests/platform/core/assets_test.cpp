#include "platform/core/assets.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/file_read.h"

namespace fs = std::filesystem;

namespace {

// Asset files are read like every other file: anything but a regular file under the cap is
// refused in one line naming the file, and the readable files around it still load.
TEST(Assets, FilesThatAreNotRegularFilesAreRefusedInOneLineEachAndTheRestLoad) {
    const fs::path dir = fs::temp_directory_path() / ("busline-assets-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "b_folder.json");
    ASSERT_EQ(::mkfifo((dir / "c_fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "d_zero.json");
    {
        std::ofstream big(dir / "e_big.json");
        big.seekp(static_cast<std::streamoff>(engine::kMaxReadBytes));  // a hole: nothing is written
        big << ' ';
    }
    std::ofstream(dir / "a_clips.json") << R"({"format":1,"audioClips":[{"name":"Horn","length":2}]})";
    std::ofstream(dir / "f_sprites.json") << R"({"format":1,"sprites":[{"name":"Heart"}]})";

    engine::Assets assets;
    const std::vector<std::string> problems = assets.loadDirectory(dir);
    EXPECT_EQ(problems, (std::vector<std::string>{"b_folder.json: is a directory", "c_fifo.json: is not a regular file",
                                                  "d_zero.json: is not a regular file", "e_big.json: is larger than 64 MiB"}));
    ASSERT_NE(assets.find<engine::AudioClip>("Horn"), nullptr);
    EXPECT_FLOAT_EQ(assets.find<engine::AudioClip>("Horn")->length, 2.0f);
    EXPECT_NE(assets.find<engine::Sprite>("Heart"), nullptr);
    fs::remove_all(dir);
}

// Files read from text load as a folder of them does: a material may name a texture of a
// later file, and a file that is not a JSON object is one line that stops nothing else.
TEST(Assets, FilesFromTextLoadAsAFolderDoes) {
    engine::Assets assets;
    const std::vector<std::string> problems =
        assets.loadTexts({{"a.json", R"({"materials":[{"name":"Asphalt","mainTexture":"Road"}]})"},
                          {"b.json", "[1, 2]"},
                          {"c.json", R"({"textures":[{"name":"Road","color":[0.3,0.3,0.3]}]})"}});
    EXPECT_EQ(problems, (std::vector<std::string>{"b.json: not a valid JSON object"}));
    const auto asphalt = assets.find<engine::Material>("Asphalt");
    ASSERT_NE(asphalt, nullptr);
    EXPECT_EQ(asphalt->mainTexture, assets.find<engine::Texture>("Road"));
    EXPECT_NE(asphalt->mainTexture, nullptr);
}

// A material's entry is kept until every file is read: one holding a value nested a million
// lists deep loads like any other.
TEST(Assets, AMaterialHoldingAValueNestedAMillionDeepLoads) {
    constexpr std::size_t kDepth = 1'000'000;
    engine::Assets assets;
    const std::vector<std::string> problems =
        assets.loadTexts({{"deep.json", R"({"materials":[{"name":"Deep","color":[1,0,0],"extra":)" + std::string(kDepth, '[') +
                                            std::string(kDepth, ']') + "}]}"}});
    EXPECT_EQ(problems, std::vector<std::string>{});
    const auto deep = assets.find<engine::Material>("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->color.g, 0.0f);
}

}  // namespace
