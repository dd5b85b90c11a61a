/*
 * Checks what the loader makes of small glTF files built in memory, and which reason it gives for
 * the ones it refuses. Good files mostly go through mustLoad, and their parts, vertices and
 * materials are compared in the engine's axes, where glTF's x changes sign; that is why so many
 * expected positions are negative. Later tests cover fitting bounds to a unit cube, broken files,
 * files with bytes cut or changed, and the baking of plain colours into a palette. Each test
 * builds its own files, so none depends on another having run.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/models/model.h"

#include "models/glb_builder.h"

namespace {

using engine::Vector3;
using engine::models::Animate;
using engine::models::loadModel;
using engine::models::Model;
using engine::models::Part;
using models_test::GlbBuilder;

// ASSERT cannot be used in a function that returns a value, so a failed load is recorded and an
// empty Model comes back. Tests that go on to index parts, images or materials therefore assert
// their number first.
Model mustLoad(const std::vector<std::uint8_t>& bytes) {
    std::string error;
    auto model = loadModel(bytes, &error);
    EXPECT_TRUE(model) << error;
    return model ? *model : Model{};
}

Vector3 position(const engine::models::Vertex& v) {
    return {v.px, v.py, v.pz};
}
Vector3 normal(const engine::models::Vertex& v) {
    return {v.nx, v.ny, v.nz};
}

// The tolerance takes up rounding, such as that of a quarter turn written with eight digits.
void expectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Every triangle winds counter-clockwise about the normals of its corners, whatever the
// file's nodes mirrored or turned.
void expectWindingFollowsNormals(const Model& model) {
    for (const Part& part : model.parts)
        for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3) {
            const auto& a = part.vertices[part.indices[t]];
            const auto& b = part.vertices[part.indices[t + 1]];
            const auto& c = part.vertices[part.indices[t + 2]];
            // Only the sign matters, so the face normal keeps its length. Corners (0, 0, 0), (0,
            // 1, 0), (-1, 0, 0) give (0, 0, 1), which agrees with a normal towards +z; the same
            // corners in the opposite order give (0, 0, -1) and fail. A triangle without area
            // gives 0 and fails too.
            const Vector3 face = Vector3::cross(position(b) - position(a), position(c) - position(a));
            EXPECT_GT(Vector3::dot(face, normal(a)), 0) << "part " << part.node << " triangle " << t / 3;
        }
}

// A triangle in glTF's x-y plane facing +z (counter-clockwise seen from +z), with normals.
int litTriangle(GlbBuilder& b, const nlohmann::json& node = nlohmann::json::object()) {
    // The given node properties, such as a scale or a matrix, are kept and the mesh is added to
    // them. The returned node still has to be put into a scene to be loaded.
    const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int nor = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    nlohmann::json n = node;
    n["mesh"] = b.mesh({{"attributes", {{"POSITION", pos}, {"NORMAL", nor}}}});
    return b.node(n);
}

TEST(ModelLoad, TriangleComesIntoEngineAxesWithItsWindingKept) {
    // The engine's x is glTF's mirrored, so a node mirrored in x comes out unmirrored: the
    // winding is turned over exactly when the whole transform keeps handedness.
    struct Case {
        const char* name;
        nlohmann::json node;
        Vector3 corner1;  // where glTF's (1, 0, 0) lands
        Vector3 faceNormal;
    };
    // Expected values are the node's transform followed by the change of sign in x. The quarter
    // turn takes (1, 0, 0) to (0, 0, -1), which has no x to change, and the normal (0, 0, 1) to
    // (1, 0, 0), which becomes (-1, 0, 0). The matrix lists its columns one after another, so it
    // scales by 2 and moves x by 5: 1 becomes 7, then -7.
    const std::vector<Case> cases = {
        {"plain", nlohmann::json::object(), {-1, 0, 0}, {0, 0, 1}},
        {"mirrored node", {{"scale", {-1, 1, 1}}}, {1, 0, 0}, {0, 0, 1}},
        {"turned a quarter about up", {{"rotation", {0, 0.70710678, 0, 0.70710678}}}, {0, 0, -1}, {-1, 0, 0}},
        {"placed by a matrix", {{"matrix", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1}}}, {-7, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlbBuilder b;
        b.scene({litTriangle(b, c.node)});
        const Model model = mustLoad(b.glb());
        ASSERT_EQ(model.parts.size(), 1u);
        const Part& part = model.parts[0];
        EXPECT_EQ(model.triangles, 1u);
        EXPECT_EQ(part.animate, Animate::None);
        ASSERT_EQ(part.vertices.size(), 3u);
        // Vertex 1 is still the file's second corner in all four cases, so where the winding has
        // to be turned over, it is the indices that change and not the order of the vertices.
        expectNear(position(part.vertices[1]), c.corner1, "corner");
        expectNear(normal(part.vertices[0]), c.faceNormal, "normal");
        expectWindingFollowsNormals(model);
    }
}

// With normals in the file, corners can stay shared: four vertices serve six indices. Without
// normals the loader splits them, as MissingNormalsAreMadeFlatFromTheWinding shows.
TEST(ModelLoad, IndexedQuadKeepsItsSharedVerticesAndUvs) {
    GlbBuilder b;
    const int pos = b.floats({0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, "VEC3");
    const int nor = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int uv = b.floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
    const int idx = b.indices16({0, 1, 2, 0, 2, 3});
    b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}, {"NORMAL", nor}, {"TEXCOORD_0", uv}}}, {"indices", idx}})}});
    b.scene({0});
    const Model model = mustLoad(b.glb());
    ASSERT_EQ(model.parts.size(), 1u);
    const Part& part = model.parts[0];
    EXPECT_EQ(part.vertices.size(), 4u);
    EXPECT_EQ(part.indices.size(), 6u);
    EXPECT_EQ(model.triangles, 2u);
    // glTF's v runs down the image; the model's runs up it.
    EXPECT_FLOAT_EQ(part.vertices[2].u, 1);
    // The file gives vertex 2 a v of 0, which becomes 1, and vertex 0 a v of 1, which becomes 0.
    EXPECT_FLOAT_EQ(part.vertices[2].v, 1);
    EXPECT_FLOAT_EQ(part.vertices[0].v, 0);
    // The quad's x runs from 0 to 2 in the file, so from -2 to 0 here: the change of sign swaps
    // which end is the low one.
    expectNear(model.boundsMin, {-2, 0, 0}, "bounds min");
    expectNear(model.boundsMax, {0, 1, 0}, "bounds max");
    expectWindingFollowsNormals(model);
}

TEST(ModelLoad, IndicesOfEveryWidthAreRead) {
    for (int type : {models_test::kUByte, models_test::kUShort, models_test::kUInt}) {
        SCOPED_TRACE(type);
        GlbBuilder b;
        const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
        const std::vector<std::uint32_t> values{0, 1, 2, 2, 1, 3};
        std::vector<std::uint8_t> raw;
        // Writes each index low byte first at the width of the type under test, so 3 takes one
        // byte, two or four. indices16 and indices32 cannot write the one-byte form, hence the raw
        // view.
        for (std::uint32_t v : values)
            for (int byte = 0; byte < (type == models_test::kUByte ? 1 : type == models_test::kUShort ? 2 : 4); ++byte)
                raw.push_back(static_cast<std::uint8_t>(v >> (8 * byte)));
        const int idx = b.accessor(b.view(raw.data(), raw.size()), type, values.size(), "SCALAR");
        b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}}}, {"indices", idx}})}});
        b.scene({0});
        const Model model = mustLoad(b.glb());
        EXPECT_EQ(model.triangles, 2u);
        expectNear(model.boundsMin, {-1, 0, 0}, "bounds min");
    }
}

TEST(ModelLoad, AnimatedNodesStayPartsAboutTheirPivotsAndStaticOnesMerge) {
    // body (static, at y 1) holds a roof (static) and a wheel_fl at (1, 0, 2) whose tyre is a
    // child mesh one unit out along its x; a second material makes a part of its own.
    GlbBuilder b;
    // Materials are numbered in the order they are added, and the loaded parts are checked against
    // these same numbers.
    const int paint = b.material({{"name", "PaintBody"}});
    const int rubber = b.material({{"name", "Rubber"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.1, 0.1, 1}}}}});
    auto triangle = [&](int material) {
        const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
        return b.mesh({{"attributes", {{"POSITION", pos}}}, {"material", material}});
    };
    // Children are made before their parents, because a parent lists the indices that node()
    // returned for them.
    const int tyre = b.node({{"name", "tyre"}, {"mesh", triangle(rubber)}, {"translation", {1, 0, 0}}});
    const int wheel = b.node({{"name", "wheel_fl"}, {"translation", {1, 0, 2}}, {"children", {tyre}}});
    const int roof = b.node({{"name", "roof"}, {"mesh", triangle(paint)}, {"translation", {0, 2, 0}}});
    const int body =
        b.node({{"name", "body"}, {"mesh", triangle(paint)}, {"translation", {0, 1, 0}}, {"children", {roof, wheel}}});
    b.scene({body});
    const Model model = mustLoad(b.glb());
    ASSERT_EQ(model.parts.size(), 2u);
    const Part* still = nullptr;
    const Part* spinning = nullptr;
    // Sorts the two parts by whether they move, as their order in the model is not relied on. If
    // both were of one kind, one pointer would stay null, which the next line catches before
    // either is used.
    for (const Part& p : model.parts) (p.animate == Animate::None ? still : spinning) = &p;
    ASSERT_TRUE(still && spinning);
    // A part merged from several static nodes belongs to none of them, so its node name is empty.
    EXPECT_EQ(still->node, "");
    EXPECT_EQ(still->material, paint);
    EXPECT_EQ(still->vertices.size(), 6u) << "body and roof share one part";
    // The body's three vertices come first, so vertex 3 is the roof's first corner: the body's y
    // of 1 and the roof's 2 make 3.
    expectNear(position(still->vertices[3]), {0, 3, 0}, "roof baked at body + roof");
    EXPECT_EQ(spinning->node, "wheel_fl");
    EXPECT_EQ(spinning->animate, Animate::Wheel);
    EXPECT_EQ(spinning->material, rubber);
    // The pivot is where the wheel node stands in the model; the tyre stays in its space.
    expectNear({spinning->pivot[12], spinning->pivot[13], spinning->pivot[14]}, {-1, 1, 2}, "pivot");
    // The tyre's own offset of 1 in x is baked into its vertices as -1, while the wheel's place
    // stays out of them; otherwise the wheel would not turn about its own centre.
    expectNear(position(spinning->vertices[0]), {-1, 0, 0}, "tyre in the wheel's space");
    EXPECT_EQ(model.triangles, 3u);
    // The tyre reaches x 2 in the wheel's space and the wheel stands at 1, so the far end is 3, or
    // -3 here. The top of 4 is the roof's: 1 + 2 and the triangle's height of 1. Bounds made from
    // the vertices alone would miss the wheel's place.
    expectNear(model.boundsMin, {-3, 1, 0}, "bounds cover the wheel placed at its pivot");
    expectNear(model.boundsMax, {0, 4, 2}, "bounds max");
}

// A known beginning is not enough: "wheelie" and "leg_left" must stay still, while "door" moves
// with or without an ending.
TEST(ModelLoad, NodeNamesSayWhatMoves) {
    const std::vector<std::pair<const char*, Animate>> names = {
        {"wheel_rl", Animate::Wheel}, {"steer_fr", Animate::Steer}, {"door", Animate::Door},    {"door_rear", Animate::Door},
        {"leg_l", Animate::LegL},     {"leg_r", Animate::LegR},     {"arm_l", Animate::ArmL},   {"arm_r", Animate::ArmR},
        {"body", Animate::None},      {"", Animate::None},          {"wheelie", Animate::None}, {"leg_left", Animate::None},
    };
    for (const auto& [name, animate] : names) EXPECT_EQ(engine::models::animateOfNode(name), animate) << name;
}

TEST(ModelLoad, MissingNormalsAreMadeFlatFromTheWinding) {
    GlbBuilder b;
    // Two triangles sharing an edge at a right angle, indexed, with no normals.
    const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, -1}, "VEC3");
    // The second face has corners (0, 0, 0), (0, 1, 0), (0, 0, -1), whose cross product points
    // along glTF's -x. The edge from 0 to 2 belongs to both faces, and its corners need a
    // different normal in each, so four vertices in the file become six.
    const int idx = b.indices16({0, 1, 2, 0, 2, 3});
    b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}}}, {"indices", idx}})}});
    b.scene({0});
    const Model model = mustLoad(b.glb());
    ASSERT_EQ(model.parts.size(), 1u);
    const Part& part = model.parts[0];
    ASSERT_EQ(part.vertices.size(), 6u) << "each face gets corners of its own";
    expectNear(normal(part.vertices[0]), {0, 0, 1}, "first face");
    expectNear(normal(part.vertices[3]), {1, 0, 0}, "second face, glTF's -x mirrored");
    expectWindingFollowsNormals(model);
    EXPECT_FLOAT_EQ(part.vertices[0].u, 0) << "no UVs read as zeros";
    EXPECT_FLOAT_EQ(part.vertices[0].v, 0);
}

TEST(ModelLoad, MaterialsKeepColoursTexturesAndWhatTheirNamesMean) {
    GlbBuilder b;
    // Eleven bytes, not a multiple of four, so the test also shows that the image comes back
    // without the padding that follows it in the buffer.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3};
    const int view = b.view(png.data(), png.size());
    b.json["images"].push_back({{"bufferView", view}, {"mimeType", "image/png"}});
    // Both wraps are set because a glTF sampler that leaves them out repeats, and textureRepeat is
    // expected to be false.
    b.json["samplers"].push_back({{"wrapS", 33071}, {"wrapT", 33071}});
    b.json["textures"].push_back({{"source", 0}, {"sampler", 0}});
    struct Case {
        const char* name;
        bool paint, glass, lamp, lampRear, alwaysGlows;
    };
    // A rear lamp counts as a lamp as well, so it sets two flags. Chrome has a name without a
    // meaning and must set none.
    const std::vector<Case> cases = {
        {"PaintBody", true, false, false, false, false},    {"Glass", false, true, false, false, false},
        {"LampFront", false, false, true, false, false},    {"LampRear", false, false, true, true, false},
        {"EmissiveSign", false, false, false, false, true}, {"Chrome", false, false, false, false, false},
    };
    // One node for each material, so parts with different materials have to be kept apart even
    // though all of these nodes are static.
    std::vector<int> roots;
    for (const Case& c : cases) {
        nlohmann::json m = {
            {"name", c.name},
            {"emissiveFactor", {0.5, 0.25, 0}},
            {"alphaMode", "BLEND"},
            {"doubleSided", true},
            {"pbrMetallicRoughness", {{"baseColorFactor", {0.2, 0.4, 0.6, 0.8}}, {"baseColorTexture", {{"index", 0}}}}}};
        const int material = b.material(m);
        const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
        const int uv = b.floats({0, 0, 1, 0, 0, 1}, "VEC2");
        roots.push_back(
            b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}, {"TEXCOORD_0", uv}}}, {"material", material}})}}));
    }
    b.scene(roots);
    // The same document in both forms, so the image bytes also have to survive base64.
    for (const auto& bytes : {b.glb(), b.gltfText()}) {
        const Model model = mustLoad(bytes);
        ASSERT_EQ(model.images.size(), 1u);
        EXPECT_EQ(model.images[0].mime, "image/png");
        EXPECT_EQ(model.images[0].bytes, png);
        ASSERT_EQ(model.materials.size(), cases.size());
        EXPECT_EQ(model.parts.size(), cases.size()) << "one part per material";
        // Materials keep the file's order, so material i belongs to case i.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& m = model.materials[i];
            SCOPED_TRACE(m.name);
            EXPECT_EQ(m.name, cases[i].name);
            EXPECT_EQ(m.base, (engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
            // glTF gives the glow three factors and no alpha; the loaded colour gets an alpha of
            // 1.
            EXPECT_EQ(m.emissive, (engine::Color{0.5f, 0.25f, 0, 1}));
            EXPECT_EQ(m.texture, 0);
            EXPECT_FALSE(m.textureRepeat);
            EXPECT_TRUE(m.transparent());
            EXPECT_TRUE(m.doubleSided);
            EXPECT_EQ(m.paint, cases[i].paint);
            EXPECT_EQ(m.glass, cases[i].glass);
            EXPECT_EQ(m.lamp, cases[i].lamp);
            EXPECT_EQ(m.lampRear, cases[i].lampRear);
            EXPECT_EQ(m.alwaysGlows, cases[i].alwaysGlows);
        }
    }
}

TEST(ModelLoad, TextAndBinaryFilesLoadAlike) {
    GlbBuilder b;
    // The translation makes all three coordinates matter, so a form that dropped the node's
    // transform would not match the other.
    b.scene({litTriangle(b, {{"translation", {1, 2, 3}}})});
    const Model fromGlb = mustLoad(b.glb());
    const Model fromText = mustLoad(b.gltfText());
    ASSERT_EQ(fromGlb.parts.size(), 1u);
    ASSERT_EQ(fromText.parts.size(), 1u);
    for (std::size_t i = 0; i < 3; ++i)
        expectNear(position(fromGlb.parts[0].vertices[i]), position(fromText.parts[0].vertices[i]), "vertex");
}

TEST(ModelLoad, FitMapsTheBoundsOntoTheUnitCube) {
    // The middle is (1, 1, 2) and the extents are 4, 2 and 0. The low corner's x becomes (-1 - 1)
    // / 4 = -0.5 and its y (0 - 1) / 2 = -0.5. Nothing can be divided by z's extent of 0, so both
    // corners land on 0 there.
    const auto fit = engine::models::fitToUnitCube({-1, 0, 2}, {3, 2, 2});
    // The matrix is held column by column, so the offsets are elements 12 to 14 and a row is read
    // in steps of four.
    auto apply = [&](Vector3 p) {
        return Vector3{fit[0] * p.x + fit[4] * p.y + fit[8] * p.z + fit[12], fit[1] * p.x + fit[5] * p.y + fit[9] * p.z + fit[13],
                       fit[2] * p.x + fit[6] * p.y + fit[10] * p.z + fit[14]};
    };
    expectNear(apply({-1, 0, 2}), {-0.5f, -0.5f, 0}, "low corner (a flat axis is only centred)");
    expectNear(apply({3, 2, 2}), {0.5f, 0.5f, 0}, "high corner");
}

// The loader takes vertices up to the largest float; their fit stays finite and still maps
// the corners onto the cube (a flat axis onto its centre).
TEST(ModelLoad, FitOfBoundsFarOutStaysFinite) {
    constexpr float kFar = 3e38f, kMax = std::numeric_limits<float>::max();
    // These bounds overflow the obvious float sums. In the first case lo + hi is 6e38, past the
    // largest float of about 3.4e38, and in the second hi - lo is twice that largest value. A fit
    // that computed either in float would hold infinities or NaN.
    const struct {
        const char* name;
        Vector3 lo, hi;
        Vector3 loMapped, hiMapped;
    } cases[] = {
        {"flat far out", {kFar, 0, -kFar}, {kFar, 1, -kFar}, {0, -0.5f, 0}, {0, 0.5f, 0}},
        {"across every float", {-kMax, -kMax, 0}, {kMax, kMax, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"as deep as it is far out", {0, 0, kFar / 2}, {1, 1, kFar}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = engine::models::fitToUnitCube(c.lo, c.hi);
        for (float f : fit) EXPECT_TRUE(std::isfinite(f));
        // Uses only the scales and the offsets, since a fit neither turns nor shears.
        auto apply = [&](Vector3 p) { return Vector3{fit[0] * p.x + fit[12], fit[5] * p.y + fit[13], fit[10] * p.z + fit[14]}; };
        expectNear(apply(c.lo), c.loMapped, "low corner");
        expectNear(apply(c.hi), c.hiMapped, "high corner");
    }
}

// ---- refused files ----

std::vector<std::uint8_t> validTriangle() {
    // Has UVs, indices and a moving node, so a spoiled byte can strike any of these. In the
    // finished file the version is at byte 4, the JSON chunk's length at 12 and its text at 20,
    // which the cases below rely on.
    GlbBuilder b;
    const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int uv = b.floats({0, 0, 1, 0, 0, 1}, "VEC2");
    const int idx = b.indices16({0, 1, 2});
    b.node({{"name", "wheel_fl"}, {"mesh", b.mesh({{"attributes", {{"POSITION", pos}, {"TEXCOORD_0", uv}}}, {"indices", idx}})}});
    b.scene({0});
    return b.glb();
}

// Overwrites four bytes, low byte first as .glb files store them; the caller must leave room for
// all four.
void setU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(ModelLoad, BrokenFilesAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> make;
        const char* says;
    };
    // The triangle and its scene are complete before the change runs, so the change can reach node
    // 0, mesh 0, accessor 0 and view 0, and nothing else in the file is wrong.
    auto triangleWith = [](const std::function<void(GlbBuilder&)>& change) {
        GlbBuilder b;
        b.triangleNode({0, 0, 0, 1, 0, 0, 0, 1, 0});
        b.scene({0});
        change(b);
        return b.glb();
    };
    // For the accessor cases, the triangle's view holds three 12-byte positions, 36 bytes. An
    // offset of 4 would end at 40 and a stride of 16 at 2 * 16 + 12 = 44, both past the view. A
    // count of 4000000000 asks for 48 billion bytes, a product that would wrap in 32 bits, so the
    // check has to be made in a wider type or by division.
    const std::vector<Case> cases = {
        {"empty", [] { return std::vector<std::uint8_t>{}; }, "neither a glTF binary"},
        {"bad magic",
         [] {
             auto bytes = validTriangle();
             bytes[3] = 'X';
             return bytes;
         },
         "neither a glTF binary"},
        {"version 1",
         [] {
             auto bytes = validTriangle();
             setU32(bytes, 4, 1);
             return bytes;
         },
         "version 1"},
        {"cut off",
         [] {
             // The header still gives the full length, so the loader can tell that bytes are
             // missing.
             const auto bytes = validTriangle();
             return std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 8);
         },
         "cut off"},
        {"JSON chunk longer than the file",
         [] {
             auto bytes = validTriangle();
             setU32(bytes, 12, 1u << 30);
             return bytes;
         },
         "JSON chunk"},
        {"binary chunk longer than the file",
         [] {
             auto bytes = validTriangle();
             // Reads the lower three bytes of the JSON length, enough for text under 16 MiB. The
             // binary chunk begins right after that text, and its first field is its length.
             const std::size_t jsonLength = bytes[12] | (bytes[13] << 8) | (bytes[14] << 16);
             setU32(bytes, 20 + jsonLength, 1u << 20);
             return bytes;
         },
         "binary chunk"},
        {"JSON that does not parse",
         [] {
             GlbBuilder b;
             auto bytes = b.glb();
             // Byte 20 is the opening brace of the JSON, so the text now starts as an array and
             // ends as an object. The header and chunk lengths stay correct, which leaves the
             // parse to fail.
             bytes[20] = '[';
             return bytes;
         },
         "does not parse"},
        {"nesting too deep",
         [&] {
             return triangleWith([](GlbBuilder& b) {
                 nlohmann::json deep = 1;
                 // A hundred arrays inside one another, well past the 64 that the message names.
                 // glTF lets extras hold any value, so only the depth can be refused.
                 for (int i = 0; i < 100; ++i) deep = nlohmann::json::array({deep});
                 b.json["extras"] = deep;
             });
         },
         "deeper than 64"},
        {"buffer view past its buffer",
         [&] { return triangleWith([](GlbBuilder& b) { b.json["bufferViews"][0]["byteLength"] = 4096; }); },
         "runs past buffer 0"},
        {"image in an empty view at the end of its buffer",
         [&] {
             return triangleWith([](GlbBuilder& b) {
                 // The buffer is 36 bytes long, so an empty view at 36 does not run past it. Only
                 // a check for emptiness can catch this image.
                 b.json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 0}});
                 b.json["images"].push_back({{"bufferView", 1}, {"mimeType", "image/png"}});
             });
         },
         "bufferView 1 is empty"},
        {"accessor past its view", [&] { return triangleWith([](GlbBuilder& b) { b.json["accessors"][0]["byteOffset"] = 4; }); },
         "run past its buffer view"},
        {"huge count", [&] { return triangleWith([](GlbBuilder& b) { b.json["accessors"][0]["count"] = 4000000000u; }); },
         "run past its buffer view"},
        {"stride running past the view",
         [&] { return triangleWith([](GlbBuilder& b) { b.json["bufferViews"][0]["byteStride"] = 16; }); },
         "run past its buffer view"},
        {"stride shorter than an element",
         [&] { return triangleWith([](GlbBuilder& b) { b.json["bufferViews"][0]["byteStride"] = 8; }); },
         "less than its 12-byte elements"},
        {"accessor that does not exist",
         [&] { return triangleWith([](GlbBuilder& b) { b.json["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 9; }); },
         "accessor 9 does not exist"},
        {"positions of the wrong type",
         [&] { return triangleWith([](GlbBuilder& b) { b.json["accessors"][0]["type"] = "VEC2"; }); }, "not 3"},
        {"index past the vertices",
         [] {
             // The accessor itself is in order; the fault shows only when each index value is held
             // against the three vertices.
             GlbBuilder b;
             const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
             b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}}}, {"indices", b.indices32({0, 1, 7})}})}});
             b.scene({0});
             return b.glb();
         },
         "name vertex 7 of 3"},
        {"indices that are not whole triangles",
         [] {
             // Four indices are one triangle and one left over.
             GlbBuilder b;
             const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
             b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}}}, {"indices", b.indices16({0, 1, 2, 0})}})}});
             b.scene({0});
             return b.glb();
         },
         "not whole triangles"},
        {"NaN position",
         [] {
             GlbBuilder b;
             b.triangleNode({0, 0, 0, std::nanf(""), 0, 0, 0, 1, 0});
             b.scene({0});
             return b.glb();
         },
         "not finite"},
        {"scale beyond what a float holds",
         [] {
             GlbBuilder b;
             b.triangleNode({0, 0, 0, 1, 0, 0, 0, 1, 0});
             b.scene({0});
             // 1e300 is a finite number in the JSON but not in a float, so looking at the file's
             // own positions is not enough: the result of the transform has to be checked.
             b.json["nodes"][0]["scale"] = {1e300, 1e300, 1e300};
             return b.glb();
         },
         "not finite"},
        {"node that is its own child", [&] { return triangleWith([](GlbBuilder& b) { b.json["nodes"][0]["children"] = {0}; }); },
         "twice"},
        {"node that does not exist", [&] { return triangleWith([](GlbBuilder& b) { b.json["scenes"][0]["nodes"] = {3}; }); },
         "node 3"},
        {"lines", [&] { return triangleWith([](GlbBuilder& b) { b.json["meshes"][0]["primitives"][0]["mode"] = 1; }); },
         "only triangle lists"},
        {"a buffer in another file",
         [] {
             GlbBuilder b;
             b.triangleNode({0, 0, 0, 1, 0, 0, 0, 1, 0});
             b.scene({0});
             auto bytes = b.gltfText();
             std::string text(bytes.begin(), bytes.end());
             // Swaps everything from "data:" up to the closing quote for a file name, which leaves
             // the JSON well formed.
             const auto at = text.find("data:");
             text.replace(at, text.find('"', at) - at, "triangle.bin");
             return std::vector<std::uint8_t>(text.begin(), text.end());
         },
         "triangle.bin"},
        {"no triangles",
         [] {
             GlbBuilder b;
             // The scene and its node are valid, but the node has no mesh.
             b.node({{"name", "empty"}});
             b.scene({0});
             return b.glb();
         },
         "no triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Both must hold: no model comes back, and the error names this fault, so a file refused
        // for some other reason fails the test.
        EXPECT_FALSE(loadModel(c.make(), &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A file that uses most of what the loader reads: an embedded image, a sampler, materials,
// normals, UVs, u16 indices, a matrix, a rotation, a mirroring scale and an animated node.
GlbBuilder richModel() {
    GlbBuilder b;
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2, 3, 4};
    // view() adds to the same JSON object while the images list is being appended to. That works
    // because the object is a map, where adding a key does not move the other values.
    b.json["images"].push_back({{"bufferView", b.view(png.data(), png.size())}, {"mimeType", "image/png"}});
    b.json["samplers"].push_back({{"wrapS", 33071}});
    b.json["textures"].push_back({{"source", 0}, {"sampler", 0}});
    const int paint = b.material({{"name", "PaintX"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    const int pos = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
    const int nor = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int uv = b.floats({0, 0, 1, 0, 0, 1, 1, 1}, "VEC2");
    // The body and the tyre share this mesh, so the same data is read once for a static part and
    // once for a moving one.
    const int mesh = b.mesh({{"attributes", {{"POSITION", pos}, {"NORMAL", nor}, {"TEXCOORD_0", uv}}},
                             {"indices", b.indices16({0, 1, 2, 2, 1, 3})},
                             {"material", paint}});
    const int tyre = b.node({{"name", "tyre"}, {"mesh", mesh}, {"scale", {1, -1, 1}}});
    const int wheel = b.node({{"name", "wheel_fl"}, {"children", {tyre}}, {"rotation", {0, 0.7071, 0, 0.7071}}});
    b.scene({b.node({{"name", "body"},
                     {"mesh", mesh},
                     {"children", {wheel}},
                     {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}}})});
    return b;
}

// Every cut and every changed byte of small valid files (binary and text) either loads or is
// refused with a reason; with the sanitizers on, any read outside the bytes fails this.
TEST(ModelLoad, NoCutOrChangedByteCrashesTheLoader) {
    const GlbBuilder rich = richModel();
    for (const std::vector<std::uint8_t>& good : {validTriangle(), rich.glb(), rich.gltfText()}) {
        // The unspoiled file has to load. Otherwise a loader that refused everything would pass
        // the rest of this test. It also shows that a caller may pass no error string.
        ASSERT_TRUE(loadModel(good, nullptr));
        // Does not ask which outcome a spoiled file has, since many changes are harmless, only
        // that a refusal gives a reason and that a loaded model has triangles.
        auto tryOne = [](const std::vector<std::uint8_t>& bytes) {
            std::string error;
            const auto model = loadModel(bytes, &error);
            if (!model)
                EXPECT_FALSE(error.empty());
            else
                EXPECT_GT(model->triangles, 0u);
        };
        // Tries each length from nothing to one byte short of the whole file.
        for (std::size_t n = 0; n < good.size(); ++n)
            tryOne(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        // Four values for each byte: the two extremes upset lengths and counts, the digit changes
        // numbers in the JSON, and the quote ends or opens strings. That is four loads for every
        // byte of the file, so the files here should stay small.
        for (std::size_t at = 0; at < good.size(); ++at)
            for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xff}, std::uint8_t{'9'}, std::uint8_t{'"'}}) {
                // A fresh copy each time, so exactly one position differs from the good file.
                auto bytes = good;
                bytes[at] = value;
                tryOne(bytes);
            }
    }
}

}  // namespace

namespace {

TEST(ModelPalette, PlainColoursOfANodeBecomeOnePartOverThePalette) {
    // Static: Paint, two plain colours (one of them twice, under another name) and a plain
    // double-sided one; a wheel node with two plain colours and a textured one.
    GlbBuilder b;
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
    b.json["images"].push_back({{"bufferView", b.view(png.data(), png.size())}, {"mimeType", "image/png"}});
    b.json["textures"].push_back({{"source", 0}});
    auto colour = [&](const char* name, double r, double g, double bl, bool twoSided = false) {
        return b.material(
            {{"name", name}, {"doubleSided", twoSided}, {"pbrMetallicRoughness", {{"baseColorFactor", {r, g, bl, 1}}}}});
    };
    const int paint = b.material({{"name", "PaintBody"}});
    // Black and Tyre have the same colour under different names and must share one entry of the
    // palette.
    const int black = colour("Black", 0, 0, 0);
    const int tyre = colour("Tyre", 0, 0, 0);
    const int grey = colour("Bumper", 0.5, 0.5, 0.5);
    const int flag = colour("Cloth", 1, 0, 0, true);
    const int rim = colour("Rim", 0.8, 0.8, 0.8);
    const int logo = b.material({{"name", "Logo"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
    // The x given here marks the triangle: its first and third corners stand at x, and only the
    // third has a y of 1. The check at the end reads x back from that corner to learn which colour
    // to expect.
    auto triangleOf = [&](int material, float x) {
        const int pos = b.floats({x, 0, 0, x + 1, 0, 0, x, 1, 0}, "VEC3");
        return b.node({{"mesh", b.mesh({{"attributes", {{"POSITION", pos}}}, {"material", material}})}});
    };
    std::vector<int> wheelMeshes = {triangleOf(tyre, 10), triangleOf(rim, 11), triangleOf(logo, 12)};
    const int wheel = b.node({{"name", "wheel_fl"}, {"translation", {1, 0, 0}}, {"children", wheelMeshes}});
    b.scene({triangleOf(paint, 0), triangleOf(black, 1), triangleOf(grey, 2), triangleOf(tyre, 3), triangleOf(flag, 4), wheel});
    std::string error;
    auto model = loadModel(b.glb(), &error);
    ASSERT_TRUE(model) << error;
    // Baking changes the model in place, so the figures to compare with are copied first.
    const Model before = *model;
    engine::models::bakePlainColours(*model);

    EXPECT_EQ(model->triangles, before.triangles);
    EXPECT_EQ(model->palette.width, 4) << "black, grey, red, light grey";
    // Four texels of four bytes each, a single row.
    ASSERT_EQ(model->palette.rgba.size(), 16u);
    // Paint and Logo untouched; static plain single-sided, static plain double-sided and the
    // wheel's plain colours each one part over a palette material.
    ASSERT_EQ(model->parts.size(), 5u);
    std::size_t paletteParts = 0, triangles = 0;
    for (const Part& part : model->parts) {
        triangles += part.indices.size() / 3;
        const auto& m = model->materials[static_cast<std::size_t>(part.material)];
        if (!m.palette) {
            // A part without the palette has to be one of the two that cannot be a plain colour:
            // paint, known by its name, or the textured logo.
            EXPECT_TRUE(m.name == "PaintBody" || m.name == "Logo") << m.name;
            continue;
        }
        ++paletteParts;
        // Baking must not mix the wheel's colours with the static ones, even where they are equal:
        // Tyre is used both on the wheel and off it.
        EXPECT_EQ(part.node == "wheel_fl", part.animate == Animate::Wheel);
        // Every corner's uv names the texel of its old colour; the top corner of each
        // triangle stands at the glTF x that says which triangle it was.
        for (const auto& v : part.vertices) {
            // The palette is 4 wide, so a u of 0.625 gives 2.5 and names texel 2. The checks that
            // follow keep the lookup inside the palette.
            const int texel = static_cast<int>(v.u * static_cast<float>(model->palette.width));
            ASSERT_GE(texel, 0);
            ASSERT_LT(texel, model->palette.width);
            EXPECT_FLOAT_EQ(v.v, 0.5f);
            if (v.py != 1)
                continue;
            const std::uint8_t red = model->palette.rgba[static_cast<std::size_t>(texel) * 4];
            // Undoes the change of sign in x. The wheel's vertices are in the wheel's own space,
            // so its translation of 1 does not show and its triangles still read 10 and 11.
            const int x = static_cast<int>(std::lround(-v.px));
            // Red as a byte: 0.5 gives 127.5, rounded to 128, 1 gives 255 and 0.8 gives 204. The
            // triangles at 1, 3 and 10 are black, so 0.
            const int expected = x == 2 ? 128 : x == 4 ? 255 : x == 11 ? 204 : 0;
            EXPECT_EQ(red, expected) << "triangle at x " << x;
        }
    }
    EXPECT_EQ(paletteParts, 3u);
    // The parts together hold as many triangles as before, so none was lost or doubled in the
    // merging.
    EXPECT_EQ(triangles, before.triangles);
}

}  // namespace
