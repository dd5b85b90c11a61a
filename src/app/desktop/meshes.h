#pragma once

#include <cstdint>
#include <vector>

#include "platform/components/renderer.h"

// The primitives a renderer can be, as triangle lists. Every shape fills a unit cube
// centred on the origin (a plane lies flat in it at y = 0, a quad stands in it facing -z),
// so a renderer's size and its transform's scale stretch it to its extents.
namespace app::desktop {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

Mesh makeMesh(engine::RenderShape shape);

}  // namespace app::desktop
