// The window's model cache: models.json and .glb files of a fixture folder uploaded in a
// hidden window's context (under Xvfb in ctest, as desktop_models).
#include "app/desktop/model_cache.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/file_read.h"
#include "platform/core/log.h"

#include "app/desktop/desktop.h"
#include "app/desktop/gl.h"
#include "app/desktop/png.h"
#include "app/desktop/texture_cache.h"
#include "hidden_gl_context.h"
#include "models/glb_builder.h"

namespace {

namespace fs = std::filesystem;
using app::desktop::GpuModel;
using app::desktop::GpuPart;
using app::desktop::ModelCache;
using app::desktop::TextureCache;
using engine::models::Animate;
using models_test::GlbBuilder;

// Gives the bytes of a 4 x 4 opaque PNG. writePng writes to a path, so the picture goes through a
// temporary file that is read back and removed before returning.
std::vector<std::uint8_t> smallPng() {
    const fs::path file = fs::path(::testing::TempDir()) / "model_cache_test.png";
    std::vector<std::uint8_t> rgba;
    // Blue rises by 16 a pixel, up to 15 * 16 = 240, so the cast to a byte loses nothing.
    for (int i = 0; i < 4 * 4; ++i) rgba.insert(rgba.end(), {200, 40, static_cast<std::uint8_t>(i * 16), 255});
    EXPECT_TRUE(app::desktop::writePng(file, 4, 4, rgba));
    const engine::FileRead read = engine::readRegularFile(file);
    fs::remove(file);
    return {read.text.begin(), read.text.end()};
}

// A car-like fixture: a textured "PaintBody" box of the given extents and, unless far away
// (`far`), a wheel_fl node with a tyre triangle of a second material.
std::vector<std::uint8_t> carModel(float w, float h, float l, bool far) {
    GlbBuilder b;
    const auto png = smallPng();
    // The image goes in the file's own buffer instead of beside it. Texture 0 and image 0 below
    // are right because the builder starts empty and this is the first of each.
    b.json["images"].push_back({{"bufferView", b.view(png.data(), png.size())}, {"mimeType", "image/png"}});
    b.json["textures"].push_back({{"source", 0}});
    const int paint = b.material({{"name", "PaintBody"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    const int rubber = b.material({{"name", "Rubber"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.1, 0.1, 1}}}}});
    std::vector<float> pos, uv;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 the side in x, bit 1 bottom or top, bit 2 the end
        // in z. Corner 0 of the 1.9 x 1.5 x 4.3 car is (-0.95, 0, -2.15). The box stands on y = 0
        // and is not centred on it.
        pos.insert(pos.end(), {i & 1 ? w / 2 : -w / 2, i & 2 ? h : 0, i & 4 ? l / 2 : -l / 2});
        uv.insert(uv.end(), {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1)});
    }
    // Two triangles for each of the six faces: 36 indices, 12 triangles.
    const std::vector<std::uint16_t> idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    const int body =
        b.node({{"name", "body"},
                {"mesh", b.mesh({{"attributes", {{"POSITION", b.floats(pos, "VEC3")}, {"TEXCOORD_0", b.floats(uv, "VEC2")}}},
                                 {"indices", b.indices16(idx)},
                                 {"material", paint}})}});
    std::vector<int> roots{body};
    if (!far) {
        // No indices and no texture coordinates here: the three points in order are the one
        // triangle, which covers that way of loading as well.
        const int tyre =
            b.mesh({{"attributes", {{"POSITION", b.floats({0, 0, 0, 0, 0.3f, 0, 0, 0, 0.3f}, "VEC3")}}}, {"material", rubber}});
        roots.push_back(b.node({{"name", "wheel_fl"}, {"mesh", tyre}, {"translation", {0.7, 0.35, 1.2}}}));
    }
    b.scene(roots);
    return b.glb();
}

// One hidden context serves the whole suite, while each test gets its own log and folder. The
// caches are locals of the test bodies, so they are gone before TearDown runs and before the
// context closes.
class ModelGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl_.open("models"); }
    static void TearDownTestSuite() { gl_.close(); }
    void SetUp() override {
        // Without a context the body is skipped, but TearDown still runs, hence its own check
        // before it calls GL.
        if (!gl_.context)
            GTEST_SKIP() << gl_.skipWhy;
        log.setEcho(false);
        // The test's name is in the path, so tests run at the same time in separate processes do
        // not delete each other's files.
        dir = fs::path(::testing::TempDir()) /
              ("busline_model_cache_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (gl_.context) {
            // Also catches errors raised while the caches were being destroyed.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        fs::remove_all(dir);
    }

    void write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir / file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeCatalog(const nlohmann::json& models) {
        const std::string text = nlohmann::json{{"format", 1}, {"models", models}}.dump();
        write("models.json", {text.begin(), text.end()});
    }
    // Every entry states the same size, even for the 1 x 1 x 1 models below, and the tests expect
    // no warning for that. An empty `lod` means no far model and a distance of 0.
    static nlohmann::json entry(const std::string& file, const std::string& lod = "") {
        return {{"file", file},
                {"budgetTriangles", 3000},
                {"budgetBytes", 250000},
                {"size", {1.9, 1.5, 4.3}},
                {"animate", "vehicle"},
                {"lod", lod},
                {"lodDistance", lod.empty() ? 0 : 80}};
    }
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Warning;
        return n;
    }

    engine::Log log;
    fs::path dir;

private:
    static inline HiddenGlContext gl_;
};

TEST_F(ModelGlTest, ModelUploadsItsPartsTextureFitAndFarModel) {
    write("car.glb", carModel(1.9f, 1.5f, 4.3f, false));
    write("car_far.glb", carModel(1.9f, 1.5f, 4.3f, true));
    writeCatalog({{"car", entry("car.glb", "car_far")}, {"car_far", entry("car_far.glb")}});
    TextureCache textures(dir / "no_textures", log);
    ModelCache cache(dir, textures, log);
    EXPECT_TRUE(cache.knows("car"));
    const GpuModel* car = cache.get("car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(cache.get("car"), car) << "kept, not loaded again";
    EXPECT_EQ(car->animate, "vehicle");
    // 12 triangles of the box and one of the tyre.
    EXPECT_EQ(car->triangles, 13);
    EXPECT_TRUE(car->hasAnimatedParts);
    ASSERT_EQ(car->parts.size(), 2u);
    const GpuPart& body = car->parts[0];
    const GpuPart& wheel = car->parts[1];
    EXPECT_TRUE(body.paint);
    ASSERT_NE(body.texture, nullptr);
    EXPECT_TRUE(body.texture->uvMapped);
    EXPECT_EQ(body.count, 36);
    EXPECT_EQ(wheel.node, "wheel_fl");
    EXPECT_EQ(wheel.animate, Animate::Wheel);
    // The tyre's plain colour is the palette's one texel.
    ASSERT_NE(car->palette, nullptr);
    EXPECT_EQ(wheel.texture, car->palette.get());
    EXPECT_EQ(car->palette->width, 1);
    EXPECT_FLOAT_EQ(wheel.base.r, 1);
    std::uint8_t texel[4] = {};
    glBindTexture(GL_TEXTURE_2D, car->palette->id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // 0.1 * 255 = 25.5, rounded up to 26: the factor is stored as it is, with no colour-space
    // conversion. The colour sits in the texel, so the part's base stays 1 and does not darken it
    // twice.
    EXPECT_EQ(texel[0], 26);
    EXPECT_EQ(texel[3], 255);
    EXPECT_FLOAT_EQ(wheel.pivot.at(0, 3), -0.7f) << "the wheel's pivot, x mirrored into the engine's axes";
    // The vertex buffer holds the eight-float vertices (three per face, the fixture having
    // no normals), the first corner of the body first.
    GLint bytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, body.vbo);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 36 * 8 * static_cast<GLint>(sizeof(float)));
    float first[8] = {};
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(first), first);
    // Corner 0 is (-0.95, 0, -2.15) in the file. Mirroring x makes it 0.95 and leaves z alone; its
    // v of 0 becomes 1.
    EXPECT_FLOAT_EQ(first[0], 0.95f);
    EXPECT_FLOAT_EQ(first[2], -2.15f);
    EXPECT_FLOAT_EQ(first[7], 1.0f) << "v counted up the image";
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The fit maps the bounds onto the unit cube.
    const engine::Vector3 lo = car->fit.project(car->boundsMin), hi = car->fit.project(car->boundsMax);
    // The box's y runs from 0 to 1.5, so reaching -0.5 takes a shift as well as a scale.
    EXPECT_NEAR(lo.x, -0.5f, 1e-5f);
    EXPECT_NEAR(lo.y, -0.5f, 1e-5f);
    EXPECT_NEAR(hi.z, 0.5f, 1e-5f);
    ASSERT_NE(car->lod, nullptr);
    EXPECT_EQ(car->lod, cache.get("car_far"));
    EXPECT_EQ(car->lod->parts.size(), 1u);
    EXPECT_FLOAT_EQ(car->lodDistance, 80);
    // The far model is shared with its own entry: asking for it by name gave the same pointer and
    // loaded no third model.
    EXPECT_EQ(cache.loadedCount(), 2u);
    EXPECT_EQ(warnings(), 0u);
}

TEST_F(ModelGlTest, UnknownAndBrokenModelsWarnOnceAndDrawAsShapes) {
    auto cut = carModel(1, 1, 1, false);
    // Half the file is gone, so the length in the GLB header no longer matches.
    cut.resize(cut.size() / 2);
    write("broken.glb", cut);
    write("a.glb", carModel(1, 1, 1, true));
    write("b.glb", carModel(1, 1, 1, true));
    // a and b name each other as their far model: both load, neither loops.
    writeCatalog({{"broken", entry("broken.glb")},
                  {"missing", entry("missing.glb")},
                  {"a", entry("a.glb", "b")},
                  {"b", entry("b.glb", "a")}});
    TextureCache textures(dir / "no_textures", log);
    ModelCache cache(dir, textures, log);
    // The second pass must add no warnings: six failed lookups, three names, three warnings.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(cache.get("broken"), nullptr);
        EXPECT_EQ(cache.get("missing"), nullptr);
        EXPECT_EQ(cache.get("nobody"), nullptr);
    }
    EXPECT_EQ(warnings(), 3u);
    EXPECT_TRUE(log.contains("broken.glb")) << "the warning names the file";
    EXPECT_TRUE(log.contains("\"nobody\" is not in models.json"));
    const GpuModel* a = cache.get("a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->lod, nullptr);
    // b reached as a's far model has no far model of its own, which ends the a, b, a chain after
    // one step.
    EXPECT_EQ(a->lod->lod, nullptr);
    EXPECT_EQ(warnings(), 3u);
}

// With no models.json at all, an unknown name is silent, unlike "nobody" above, which a present
// catalog does not list.
TEST_F(ModelGlTest, FolderWithoutModelsDrawsShapesQuietly) {
    TextureCache textures(dir / "no_textures", log);
    ModelCache cache(dir / "nothing_here", textures, log);
    EXPECT_FALSE(cache.knows("bus0"));
    EXPECT_EQ(cache.get("bus0"), nullptr);
    EXPECT_EQ(cache.get("tree_broad"), nullptr);
    EXPECT_EQ(warnings(), 0u);
}

}  // namespace
