// The window's texture cache: decoding and the catalogue need no display; the uploads run in
// a hidden window's context (under Xvfb in ctest, as desktop_textures).
#include "app/desktop/texture_cache.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/file_read.h"
#include "platform/core/log.h"

#include "app/desktop/desktop.h"
#include "app/desktop/gl.h"
#include "app/desktop/png.h"
#include "hidden_gl_context.h"

namespace {

namespace fs = std::filesystem;
using app::desktop::decodeImage;
using app::desktop::GpuTexture;
using app::desktop::parseTextureCatalog;
using app::desktop::TextureCache;

// The shipped-textures test reads this real folder instead of fixtures, so a bad entry or an
// unreadable picture added there fails that test.
const fs::path kShippedTextures = fs::path(BUSLINE_CONTENT_DIR) / "textures";

using Bytes = std::vector<std::uint8_t>;

// An RGBA picture whose every pixel differs: red counts across, green down.
std::vector<std::uint8_t> gradient(int w, int h, std::uint8_t alpha = 255) {
    // Red and green wrap at 256, and since 7 and 11 are odd they first repeat after 256 pixels.
    // Pixels are therefore distinct only in pictures up to 256 a side; the 4096-wide fixture
    // repeats its red, which does not matter there because only its size is tested.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                                     static_cast<std::uint8_t>((x * 13 + y * 5) & 255), alpha});
    return rgba;
}

// Encodes by writing a real file with writePng, reading it back and deleting it. The file name is
// fixed, so two processes sharing one temp folder would overwrite each other's fixture. The write
// is checked with EXPECT because gtest's ASSERT macros need a function returning void.
Bytes pngBytes(int w, int h, const std::vector<std::uint8_t>& rgba) {
    const fs::path file = fs::path(::testing::TempDir()) / "texture_cache_test_fixture.png";
    EXPECT_TRUE(app::desktop::writePng(file, w, h, rgba));
    engine::FileRead read = engine::readRegularFile(file);
    fs::remove(file);
    return Bytes(read.text.begin(), read.text.end());
}

// Shorthand for fixtures where only the size or the validity of the PNG matters; every pixel is
// opaque.
Bytes pngBytes(int w, int h) {
    return pngBytes(w, h, gradient(w, h));
}

// Only a view of the string's bytes, with no copy, so the string must outlive every use of the
// span. That is why callers keep the text in a named variable.
std::span<const std::uint8_t> span(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Copies the texts, in log order, so a result stays usable after the log is cleared. Callers rely
// on the order when they index the first and second warning.
std::vector<std::string> warnings(const engine::Log& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Warning)
            out.push_back(line.text);
    return out;
}

TEST(TextureDecodeTest, ImagesDecodeOrAreRefusedBeforeTheirPixelsAreTaken) {
    const Bytes good = pngBytes(16, 8);
    std::vector<std::uint8_t> holed = gradient(4, 4);
    // Byte 23 is the alpha of pixel 5, at x = 1, y = 1 in a picture 4 pixels wide. One such pixel
    // is enough for the decoder to report alpha.
    holed[3 + 4 * 5] = 0;  // one see-through pixel
    // For refused images only the reason is checked, so alpha is ignored there. An empty says is
    // found in any text, which leaves just the check that some reason was given.
    struct Case {
        const char* label;
        Bytes bytes;
        bool decodes;
        bool alpha = false;
        const char* says = "";  // a part of the reason given
    } cases[] = {
        {"a PNG", good, true},
        {"a PNG with a see-through pixel", pngBytes(4, 4, holed), true, true},
        {"4096 pixels wide", pngBytes(4096, 1), true},
        {"nothing", {}, false},
        {"not an image", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, false},
        {"a PNG cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), false},
        {"only the PNG signature", Bytes(good.begin(), good.begin() + 8), false},
        {"4097 pixels wide", pngBytes(4097, 1), false, false, "4097x1 pixels"},
        {"4097 pixels tall", pngBytes(1, 4097), false, false, "1x4097 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string why;
        auto image = decodeImage(c.bytes, &why);
        // This has to be fatal: with a mere EXPECT, an image wrongly refused or accepted would go
        // on through the checks meant for the other outcome.
        ASSERT_EQ(image.has_value(), c.decodes) << why;
        if (!image) {
            EXPECT_FALSE(why.empty());
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            continue;
        }
        // Four bytes per pixel whatever the source, so 16 by 8 gives 512 bytes and 4096 by 1 gives
        // 16384.
        EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4);
        EXPECT_EQ(image->alpha, c.alpha);
    }
    // The reason is optional: a null pointer must be accepted, at least when decoding succeeds.
    auto image = decodeImage(good, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 8);
    // The round trip is exact and keeps the row order handed to writePng. The flip to bottom row
    // first belongs to the upload, which the last test here checks.
    EXPECT_EQ(image->rgba, gradient(16, 8));
}

TEST(TextureCatalogTest, BadEntriesAreLeftOutWithOneProblemEachAndTheRestRead) {
    // Three good entries are mixed with eleven bad ones, each bad in a single way, so a failure
    // points at one rule. A file must be a plain name inside the texture folder, which rules out
    // parent folders, subfolders and absolute paths alike.
    const char* json = R"({"format": 1, "textures": {
        "plain": {"file": "plain.png"},
        "livery": {"file": "livery.png", "mapping": "uv"},
        "road": {"file": "road.png", "metres": [4, 2.5], "mapping": "metres"},
        "not_an_object": 3,
        "no_file": {"metres": [1, 1]},
        "file_a_number": {"file": 7},
        "file_up_a_folder": {"file": "../plain.png"},
        "file_in_a_folder": {"file": "sub/plain.png"},
        "file_absolute": {"file": "/etc/passwd"},
        "bad_mapping": {"file": "plain.png", "mapping": "sphere"},
        "mapping_a_number": {"file": "plain.png", "mapping": 2},
        "metres_zero": {"file": "plain.png", "metres": [0, 1]},
        "metres_one_number": {"file": "plain.png", "metres": [1]},
        "metres_text": {"file": "plain.png", "metres": "4"}}})";
    std::vector<std::string> problems;
    auto catalog = parseTextureCatalog(json, problems);
    std::set<std::string> names;
    for (const auto& [name, _] : catalog) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"livery", "plain", "road"}));
    // Fourteen entries less the three kept makes eleven. Together with the search by name below,
    // this shows that no entry is reported twice and nothing else is reported.
    EXPECT_EQ(problems.size(), 11u);
    for (const char* bad : {"not_an_object", "no_file", "file_a_number", "file_up_a_folder", "file_in_a_folder", "file_absolute",
                            "bad_mapping", "mapping_a_number", "metres_zero", "metres_one_number", "metres_text"})
        EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.find(std::string(bad) + ":") != std::string::npos; }),
                  1)
            << bad;
    // The plain entry gives only a file, so it pins the defaults: mapped by metres rather than by
    // the shape's own UVs, with a repeat of 1 m.
    const auto& plain = catalog.at("plain");
    EXPECT_EQ(plain.file, "plain.png");
    EXPECT_FALSE(plain.uvMapped);
    EXPECT_EQ(plain.metres[0], 1.0f);
    EXPECT_TRUE(catalog.at("livery").uvMapped);
    EXPECT_EQ(catalog.at("road").metres[0], 4.0f);
    EXPECT_EQ(catalog.at("road").metres[1], 2.5f);

    // Faults in the document as a whole: not JSON, wrong top-level type, missing or unsupported
    // format, missing or mistyped textures. Each gives an empty catalogue and a single problem,
    // not one per entry.
    for (const char* doc : {"", "not json", "[]", R"({"format": 2, "textures": {}})", R"({"textures": {}})", R"({"format": 1})",
                            R"({"format": 1, "textures": []})"}) {
        SCOPED_TRACE(doc);
        problems.clear();
        EXPECT_TRUE(parseTextureCatalog(doc, problems).empty());
        EXPECT_EQ(problems.size(), 1u);
    }
}

// A hidden window's OpenGL 3.3 context, shared by the tests that upload.
class TextureGlTest : public ::testing::Test {
protected:
    // The context is opened once for the whole suite, before its first test. If that fails, the
    // suite carries on and each test skips itself in SetUp with the reason kept in skipWhy.
    static void SetUpTestSuite() { gl_.open("textures"); }
    static void TearDownTestSuite() { gl_.close(); }
    void SetUp() override {
        if (!gl_.context)
            GTEST_SKIP() << gl_.skipWhy;
        log.setEcho(false);
    }
    // gtest runs TearDown even when SetUp skipped the test, so the context must be checked before
    // any GL call. OpenGL holds an error until it is read, so one raised anywhere in the test body
    // still shows up here.
    void TearDown() override {
        if (gl_.context) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }

    // The query acts on whichever texture is bound, so the texture is bound first and then
    // unbound, leaving no binding behind for the code under test to depend on.
    static GLint parameter(const GpuTexture& t, GLenum name) {
        GLint v = 0;
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        glBindTexture(GL_TEXTURE_2D, 0);
        return v;
    }
    // OpenGL reports 0 by 0 for a level that was never defined, so a missing mipmap fails the
    // comparison instead of passing unnoticed.
    static std::pair<GLint, GLint> levelSize(const GpuTexture& t, GLint level) {
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(GL_TEXTURE_2D, 0);
        return {w, h};
    }

    // A folder of its own per test, with textures.json and the given files.
    fs::path folder(const std::string& json, const std::vector<std::pair<std::string, Bytes>>& files) {
        // Named after the running test and wiped first, so leftovers of an earlier run cannot leak
        // in. A second call within one test deletes the first folder; any cache still reading from
        // that one must be finished with by then.
        fs::path dir = fs::path(::testing::TempDir()) /
                       (std::string("textures_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Empty text means no textures.json is written at all, which differs from writing an empty
        // one. The stream is a temporary, so the file is flushed and closed before the cache can
        // read it.
        if (!json.empty())
            std::ofstream(dir / "textures.json") << json;
        for (const auto& [name, bytes] : files)
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir;
    }

    // gtest builds a new fixture object for each test, so the log starts empty and warning counts
    // never carry over from another test.
    engine::Log log;
    // Static, because the suite-wide set-up and tear-down must reach it and all tests share the
    // one context.
    static inline HiddenGlContext gl_;
};

TEST_F(TextureGlTest, EveryShippedTextureLoadsWithItsMipmaps) {
    engine::FileRead read = engine::readRegularFile(kShippedTextures / "textures.json");
    ASSERT_TRUE(read.ok) << read.error;
    std::vector<std::string> problems;
    auto catalog = parseTextureCatalog(read.text, problems);
    EXPECT_TRUE(problems.empty());
    // An empty catalogue would make the loop below pass without checking anything, so the test
    // stops here.
    ASSERT_FALSE(catalog.empty());

    TextureCache cache(kShippedTextures, log);
    for (const auto& [name, entry] : catalog) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(cache.knows(name));
        const GpuTexture* t = cache.get(name);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->id, 0u);
        // The same pointer, not merely an equal texture, must come back on the second request.
        EXPECT_EQ(cache.get(name), t);  // kept, not loaded again
        EXPECT_EQ(t->uvMapped, entry.uvMapped);
        EXPECT_EQ(t->metres[0], entry.metres[0]);
        EXPECT_EQ(t->metres[1], entry.metres[1]);
        // The whole chain down to one pixel, each level half the one above.
        EXPECT_EQ(levelSize(*t, 0), std::make_pair(t->width, t->height));
        // A side that has reached 1 stays at 1 while the other keeps halving: a 4 by 1 level is
        // followed by 2 by 1.
        EXPECT_EQ(levelSize(*t, 1), std::make_pair(std::max(1, t->width / 2), std::max(1, t->height / 2)));
        // Finds the level where the longer side reaches one pixel: for 512 by 256, 512 >> 9 is 1,
        // so last is 9.
        int last = 0;
        while ((std::max(t->width, t->height) >> last) > 1) ++last;
        EXPECT_EQ(levelSize(*t, last), std::make_pair(1, 1));
        EXPECT_EQ(parameter(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(parameter(*t, GL_TEXTURE_WRAP_T), GL_REPEAT);
    }
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(warnings(log).empty()) << warnings(log).front();
    // Names of one file share its upload.
    ASSERT_TRUE(cache.get("Asphalt") && cache.get("asphalt"));
    EXPECT_EQ(cache.get("Asphalt")->id, cache.get("asphalt")->id);
    std::set<std::string> files;
    for (const auto& [_, entry] : catalog) files.insert(entry.file);
    // Counts uploads by distinct file, not by name, so it also catches a file loaded twice under
    // two names.
    EXPECT_EQ(cache.loadedCount(), files.size());
}

TEST_F(TextureGlTest, BrokenTexturesAreNullWithOneWarningEachAndTheRestLoad) {
    // Its first 40 bytes make the truncated fixture: the signature and header chunk take 33, so
    // the size is still readable but the pixel data is not.
    const Bytes good = pngBytes(8, 8);
    const fs::path dir = folder(R"({"format": 1, "textures": {
        "good": {"file": "good.png", "metres": [3, 3]},
        "missing": {"file": "missing.png"},
        "not_png": {"file": "not_png.png"},
        "truncated": {"file": "truncated.png"},
        "too_large": {"file": "too_large.png"},
        "a_folder": {"file": "a_folder"},
        "bad_entry": {"file": 3},
        "escapes": {"file": "../good.png"}}})",
                                {{"good.png", good},
                                 {"not_png.png", Bytes{'<', 'h', 't', 'm', 'l', '>'}},
                                 {"truncated.png", Bytes(good.begin(), good.begin() + 40)},
                                 {"too_large.png", pngBytes(8192, 1)}});
    // The catalogue entry is well formed and the path exists, yet it is a folder, so opening it as
    // a picture must fail like any other broken file.
    fs::create_directories(dir / "a_folder");
    TextureCache cache(dir, log);
    // The catalogue's own bad entries are told when it is read, then again when looked up.
    EXPECT_TRUE(cache.knows("good"));
    EXPECT_FALSE(cache.knows("bad_entry"));
    auto said = warnings(log);
    // Fatal because both elements are indexed next. Only the two entries the parser rejects are
    // told at this point; missing or undecodable files stay silent until they are asked for.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("bad_entry"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("escapes"), std::string::npos) << said[1];
    for (const char* name : {"missing", "not_png", "truncated", "too_large", "a_folder", "bad_entry", "escapes", "unknown"}) {
        SCOPED_TRACE(name);
        // Clearing first makes the single warning counted below belong to this name alone.
        log.clear();
        EXPECT_EQ(cache.get(name), nullptr);
        auto said = warnings(log);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(name), std::string::npos) << said[0];
        log.clear();
        // A failure is remembered as well as a success, so asking again returns null without a
        // second warning.
        EXPECT_EQ(cache.get(name), nullptr);  // once only
        EXPECT_TRUE(warnings(log).empty());
    }
    const GpuTexture* t = cache.get("good");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->metres[0], 3.0f);
    // Failed loads are not counted, so only good.png remains.
    EXPECT_EQ(cache.loadedCount(), 1u);
}

TEST_F(TextureGlTest, TheCatalogueItselfBrokenOrAbsent) {
    {
        SCOPED_TRACE("no textures.json: the plain-colour look, without a word");
        TextureCache cache(folder("", {{"asphalt.png", pngBytes(8, 8)}}), log);
        // The picture does lie in the folder, but a file is found only through the catalogue,
        // never by its bare name.
        EXPECT_FALSE(cache.knows("asphalt"));
        EXPECT_EQ(cache.get("asphalt"), nullptr);
        EXPECT_TRUE(warnings(log).empty());
    }
    {
        SCOPED_TRACE("a broken textures.json: a warning");
        // The three blocks share one log, so it is emptied before each new case.
        log.clear();
        TextureCache cache(folder("{\"format\": 1, \"textures\": {", {{"asphalt.png", pngBytes(8, 8)}}), log);
        EXPECT_EQ(cache.get("asphalt"), nullptr);
        EXPECT_FALSE(warnings(log).empty());
    }
    {
        SCOPED_TRACE("no folder at all");
        log.clear();
        // Nothing creates this folder. Its absence is treated like a missing textures.json: null
        // and no warning.
        TextureCache cache(fs::path(::testing::TempDir()) / "no_such_textures_folder", log);
        EXPECT_EQ(cache.get("asphalt"), nullptr);
        EXPECT_TRUE(warnings(log).empty());
    }
}

TEST_F(TextureGlTest, PicturesGoUpBottomRowFirstAndModelImagesByKey) {
    const int w = 4, h = 4;
    const auto rgba = gradient(w, h);
    const Bytes png = pngBytes(w, h, rgba);
    // Model images arrive as bytes under a key, so the cache needs neither a folder nor a
    // catalogue for them.
    TextureCache cache(fs::path(::testing::TempDir()) / "no_such_textures_folder", log);
    const GpuTexture* clamped = cache.fromPng("model.glb#0", png, false);
    ASSERT_NE(clamped, nullptr);
    EXPECT_TRUE(clamped->uvMapped);
    EXPECT_FALSE(clamped->alpha);
    // The key decides: the same key returns the kept texture, while a new key gets an upload of
    // its own even for identical bytes, as the ids below show.
    EXPECT_EQ(cache.fromPng("model.glb#0", png, false), clamped);
    EXPECT_EQ(parameter(*clamped, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(*clamped, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    const GpuTexture* repeated = cache.fromPng("model.glb#1", png, true);
    ASSERT_NE(repeated, nullptr);
    EXPECT_NE(repeated->id, clamped->id);
    EXPECT_EQ(parameter(*repeated, GL_TEXTURE_WRAP_S), GL_REPEAT);

    // t = 0 holds the picture's bottom row, t = 1 its top.
    std::vector<std::uint8_t> texels(rgba.size());
    glBindTexture(GL_TEXTURE_2D, clamped->id);
    // Rows are read back without padding, so the 4 by 4 picture fills the 64 bytes of texels
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::size_t row = w * 4;
    // Row 0 of the texture, bytes 0 to 15, must equal the picture's last row, bytes 48 to 63. The
    // picture's rows all differ, so a missing flip cannot pass.
    for (int y = 0; y < h; ++y)
        EXPECT_TRUE(std::equal(texels.begin() + static_cast<std::ptrdiff_t>(y * row),
                               texels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                               rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row)))
            << "texture row " << y;

    EXPECT_TRUE(warnings(log).empty());
    const std::string junk = "not an image at all";
    // Undecodable bytes are remembered under their key too, so two requests give two nulls but one
    // warning.
    EXPECT_EQ(cache.fromPng("model.glb#2", span(junk), true), nullptr);
    EXPECT_EQ(cache.fromPng("model.glb#2", span(junk), true), nullptr);
    EXPECT_EQ(warnings(log).size(), 1u);

    const GpuTexture& white = cache.white();
    EXPECT_NE(white.id, 0u);
    EXPECT_EQ(&cache.white(), &white);
    // Room for a single RGBA pixel. glGetTexImage writes the whole level, so the white texture
    // must stay 1 by 1 or this read would overrun the buffer.
    std::uint8_t pixel[4] = {};
    glBindTexture(GL_TEXTURE_2D, white.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 255, 255, 255}));
}

}  // namespace
