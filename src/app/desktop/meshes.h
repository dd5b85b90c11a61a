#pragma once

#include <cstdint>
#include <vector>

#include "platform/components/renderer.h"
#include "platform/components/scenery_instances.h"

// The primitives a renderer can be, as triangle lists. Every shape fills a unit cube
// centred on the origin (a plane lies flat in it at y = 0, a quad stands in it facing -z),
// so a renderer's size and its transform's scale stretch it to its extents.
namespace app::desktop {

// A vertex as the window's vertex buffers hold it: position (location 0), normal (1) and
// texture coordinates (2). A shape's own UVs run 0..1 over each face (round shapes: u once
// around, v from bottom to top); box-mapped textures ignore them (see boxMapUv).
struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// `far`: the version drawn where the shape is small on screen: round shapes with half the
// segments and fewer rings (the same silhouette at a few dozen pixels), the others as near.
Mesh makeMesh(engine::RenderShape shape, bool far = false);
// Beyond this many metres past its bounding sphere, a round shape is drawn in its far version.
inline constexpr float kFarShapeMetres = 30;

// Where a point of a box-mapped shape falls on its texture, in repeats: the point's place
// in metres (`local` in the unit cube times the drawn `scale`) on the plane of the face it
// lies on, the face picked by the largest part of its local normal (up/down faces use
// x and z, side faces facing x use z and y, faces facing z use x and y; a tie goes to y,
// then x), divided by the metres one repeat of the texture covers. The window's vertex
// shader works it out the same way.
struct TexCoord {
    float u = 0, v = 0;
};
TexCoord boxMapUv(const engine::Vector3& local, const engine::Vector3& normal, const engine::Vector3& scale, float metresU,
                  float metresV);

// A component's scenery instances as the window uploads them once: per instance its centre
// and yaw in radians, its size and its colour (kInstanceFloats numbers), in runs (chunks)
// of the instances that stand in one square of the ground, opaque and see-through apart, so
// that a draw can skip a chunk out of sight. Positions are the component's own space.
inline constexpr std::size_t kInstanceFloats = 11;
inline constexpr float kInstanceChunkSize = 32;  // metres, a side of a chunk's square
struct InstanceChunk {
    std::uint32_t first = 0, count = 0;  // instances of the buffer
    engine::Vector3 centre;              // a sphere that holds every instance of the chunk
    float radius = 0;
    bool transparent = false;
};
struct InstanceBuffer {
    std::vector<float> data;
    std::vector<InstanceChunk> chunks;
    std::uint32_t count() const { return static_cast<std::uint32_t>(data.size() / kInstanceFloats); }
};
// Instances whose colour is fully transparent are left out.
InstanceBuffer packInstances(const engine::SceneryInstances& scenery);

}  // namespace app::desktop
