#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/models/catalog.h"
#include "platform/models/model.h"

#include "app/desktop/gl.h"
#include "app/desktop/view_math.h"

namespace engine {
class Log;
}

// The window's models: the content's models folder (models.json and its .glb files) read
// through platform/models and uploaded once, on first use, each part as a vertex array.
//
// Vertex layout of every part (vbo, interleaved, 32 bytes): location 0 position (vec3),
// 1 normal (vec3), 2 uv (vec2, v up the image); indices are GL_UNSIGNED_INT triangles in ibo.
// Locations from 3 on are free for instanced attributes: a caller that draws a part
// instanced builds its own vertex array over `vbo` and `ibo`.
//
// A model is drawn as: object transform * scale(renderer size) * fit * pivot * motion * vertex,
// where `fit` maps the model's bounds onto the unit cube every primitive shape fills, `pivot`
// places an animated part in the model (identity for the static geometry) and `motion` is
// what the front end turns about the pivot (a wheel's spin, a door's swing).
namespace app::desktop {

class TextureCache;
struct GpuTexture;

struct GpuPart {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
    Mat4 pivot;
    std::string node;  // the animated node's name ("wheel_fl", "door", ...); "" static
    engine::models::Animate animate = engine::models::Animate::None;
    // The material.
    engine::Color base = engine::Color::white();
    engine::Color emissive = engine::Color::black();
    const GpuTexture* texture = nullptr;  // the model's own base colour texture; null none
    engine::models::AlphaMode alpha = engine::models::AlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    bool paint = false;  // takes the renderer's colour (and the renderer's texture, if any)
    bool glass = false;  // dark, slightly shiny, opaque
    bool lamp = false;   // glows while lights are on; lampRear: red
    bool lampRear = false;
    bool alwaysGlows = false;  // "Emissive*"
    bool transparent() const { return alpha == engine::models::AlphaMode::Blend; }
};

struct GpuModel {
    std::string name;
    std::vector<GpuPart> parts;
    Mat4 fit;                              // bounds -> unit cube
    engine::Vector3 boundsMin, boundsMax;  // the model's own metres, engine axes
    std::int64_t triangles = 0;
    std::string animate;            // models.json: "", "wheel", "door", "walker", "vehicle"
    const GpuModel* lod = nullptr;  // drawn instead beyond lodDistance metres
    float lodDistance = 0;
    bool hasAnimatedParts = false;
    bool hasTransparentParts = false;
};

class ModelCache {
public:
    // Needs a current context whenever a model is loaded or the cache is destroyed.
    // models.json is read on the first look-up; a folder without one has no models (the
    // window draws the primitive shapes) and says so once, as a debug line.
    ModelCache(std::filesystem::path modelsDir, TextureCache& textures, engine::Log& log);
    ~ModelCache();
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    // Whether models.json lists this name (loaded or not; no warning either way).
    bool knows(std::string_view name);
    // The model of that name with its far model, loaded and uploaded on first use. Null when
    // models.json does not list it or its file is missing or broken: one warning per name,
    // then null without a word.
    const GpuModel* get(std::string_view name);

    std::size_t loadedCount() const;
    std::int64_t loadedTriangles() const { return triangles_; }

private:
    void readCatalog();
    std::unique_ptr<GpuModel> upload(const std::string& name, const engine::models::CatalogEntry& entry,
                                     const engine::models::Model& model);

    std::filesystem::path dir_;
    TextureCache& textures_;
    engine::Log& log_;
    bool catalogRead_ = false;
    std::optional<engine::models::Catalog> catalog_;
    // Every look-up's answer, broken ones as null, so each name is tried (and warned about)
    // once; a name being loaded is present as null, which also ends a loop of far models.
    std::map<std::string, std::unique_ptr<GpuModel>, std::less<>> models_;
    std::int64_t triangles_ = 0;
};

}  // namespace app::desktop
