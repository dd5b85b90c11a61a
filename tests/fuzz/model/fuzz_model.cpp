// Model files (.glb and .gltf) through loadModel, then through what the window does with a
// loaded model before anything reaches the GPU: the plain colours baked into a palette and
// the fit onto the unit cube. A model the loader answers must hold what model.h promises
// (indices inside their vertices, whole triangles, materials and textures that exist, finite
// bounds around every vertex); any break of that aborts, so the fuzzer keeps the input.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "platform/models/model.h"

namespace {

using namespace engine::models;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz_model: a loaded model breaks its promise: %s\n", what);
    std::abort();
}

void require(bool holds, const char* what) {
    if (!holds)
        broken(what);
}

bool finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// What every model the loader hands out holds, before and after its colours are baked.
void checkModel(const Model& m) {
    std::size_t triangles = 0;
    for (const Part& part : m.parts) {
        require(part.indices.size() % 3 == 0, "a part's indices are not whole triangles");
        for (std::uint32_t i : part.indices) require(i < part.vertices.size(), "an index past its part's vertices");
        require(part.material >= -1 && part.material < static_cast<int>(m.materials.size()),
                "a part names a material that does not exist");
        require(part.animate == Animate::None || !part.node.empty(), "a moving part without its node");
        for (float f : part.pivot) require(std::isfinite(f), "a pivot that is not finite");
        for (const Vertex& v : part.vertices) {
            require(std::isfinite(v.px) && std::isfinite(v.py) && std::isfinite(v.pz), "a vertex that is not finite");
            require(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz), "a normal that is not finite");
            require(std::isfinite(v.u) && std::isfinite(v.v), "texture coordinates that are not finite");
        }
        triangles += part.indices.size() / 3;
    }
    require(triangles == m.triangles, "the triangle count is not the parts' own");
    require(m.triangles > 0, "a model with no triangles");
    for (const Material& material : m.materials)
        require(material.texture >= -1 && material.texture < static_cast<int>(m.images.size()),
                "a material names an image that does not exist");
    for (const Image& image : m.images) require(!image.bytes.empty(), "an image without its bytes");
    require(finite(m.boundsMin) && finite(m.boundsMax), "bounds that are not finite");
    require(m.boundsMin.x <= m.boundsMax.x && m.boundsMin.y <= m.boundsMax.y && m.boundsMin.z <= m.boundsMax.z,
            "bounds inside out");
    require(m.palette.rgba.size() == static_cast<std::size_t>(m.palette.width) * 4, "a palette of the wrong size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<Model> model = loadModel(std::span<const std::uint8_t>(data, size), &error);
    if (!model) {
        require(!error.empty(), "a refusal without its reason");
        return 0;
    }
    checkModel(*model);

    const std::size_t triangles = model->triangles;
    const engine::Vector3 lo = model->boundsMin, hi = model->boundsMax;
    bakePlainColours(*model);
    checkModel(*model);
    require(model->triangles == triangles, "baking the colours changed the triangles");
    require(model->boundsMin == lo && model->boundsMax == hi, "baking the colours moved the bounds");
    for (const Part& part : model->parts) {
        if (part.material < 0 || !model->materials[static_cast<std::size_t>(part.material)].palette)
            continue;
        for (const Vertex& v : part.vertices) require(v.u > 0 && v.u < 1, "a palette colour outside the palette");
    }

    const Matrix4 fit = fitToUnitCube(lo, hi);
    for (float f : fit) require(std::isfinite(f), "a fit onto the unit cube that is not finite");
    return 0;
}
