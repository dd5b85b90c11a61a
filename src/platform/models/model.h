#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

// Models as the window draws them: a glTF file (binary .glb, or .gltf text with its buffers
// embedded) read into plain vertex and index lists on the CPU, in the engine's axes (forward
// +z, right +x, up +y) and in metres. Nothing here touches the GPU; the headless game never
// loads a model.
namespace engine::models {

struct Vertex {
    float px, py, pz;  // position
    float nx, ny, nz;  // unit normal
    float u, v;        // texture coordinates, v from the image's bottom row (0) to its top (1)
};

// Column-major 4x4, identity by default.
using Matrix4 = std::array<float, 16>;
inline constexpr Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// What a front end moves of a part, from the name of the glTF node that carries it.
enum class Animate : std::uint8_t {
    None,   // static: baked into the model
    Wheel,  // "wheel_*": spins about its local x
    Steer,  // "steer_*": a front wheel, spins about its local x and turns about up
    Door,   // "door*": swings or slides open
    LegL,   // "leg_l", "leg_r", "arm_l", "arm_r": swing about their local x when walking
    LegR,
    ArmL,
    ArmR,
};
Animate animateOfNode(std::string_view nodeName);

// One triangle list with one material. Static geometry is baked into the model's space and
// merged by material (node "", pivot identity). A part of an animated node keeps its
// vertices in that node's own space; `pivot` places that space in the model (the node's
// transform at rest), so the front end draws pivot * motion * vertex. The triangles wind
// counter-clockwise seen from the side their normals face.
struct Part {
    std::string node;
    Animate animate = Animate::None;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // every value < vertices.size(), a multiple of 3 long
    Matrix4 pivot = kIdentity;
    int material = -1;  // index into Model::materials; -1: plain white, opaque
};

enum class AlphaMode : std::uint8_t { Opaque, Mask, Blend };

// A glTF material with what its name means to the window: "Paint*" takes the renderer's
// colour, "Glass*" is drawn as dark glass, "Lamp*" glows while the lights are on
// ("LampRear*" red), "Emissive*" always glows; anything else keeps its own colour.
struct Material {
    std::string name;
    Color base = Color::white();      // baseColorFactor
    Color emissive = Color::black();  // emissiveFactor (alpha 1)
    int texture = -1;                 // base colour texture: index into Model::images
    bool textureRepeat = true;        // the sampler repeats (else clamps)
    AlphaMode alpha = AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    bool paint = false, glass = false, lamp = false, lampRear = false, alwaysGlows = false;
    bool transparent() const { return alpha == AlphaMode::Blend; }
};

struct Image {
    std::string mime;                 // "image/png", "image/jpeg" (may be empty in a file)
    std::vector<std::uint8_t> bytes;  // still encoded
};

struct Model {
    std::vector<Part> parts;
    std::vector<Material> materials;
    std::vector<Image> images;
    Vector3 boundsMin, boundsMax;  // of every part at rest, in the model's space
    std::size_t triangles = 0;     // over every part
    Vector3 size() const { return boundsMax - boundsMin; }
};

// Reads a model from the bytes of a .glb or a .gltf. On anything malformed (a broken
// container, an index or range outside what the file holds, a stride that overruns its
// buffer, an index past the vertices, NaN or infinite numbers, more than the caps below)
// returns nullopt and says why in `error`; never reads outside `bytes`, never reads other
// files (a buffer or image must be inside the file).
inline constexpr std::size_t kMaxModelBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxModelVertices = std::size_t{4} << 20;  // after baking every node
inline constexpr std::size_t kMaxNodeDepth = 64;
std::optional<Model> loadModel(std::span<const std::uint8_t> bytes, std::string* error);
// Reads the file (through engine::readRegularFile) and loads it; the error names the file.
std::optional<Model> loadModelFile(const std::filesystem::path& path, std::string* error);

// The matrix that maps the model's bounds onto the unit cube centred on the origin (the
// space every primitive shape fills). An axis with no extent is only centred.
Matrix4 fitToUnitCube(const Vector3& boundsMin, const Vector3& boundsMax);

}  // namespace engine::models
