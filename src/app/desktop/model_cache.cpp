/*
 * Loads models by name on first request, uploads their parts to vertex and index buffers, and
 * keeps the result for later requests. get() looks in models_ first, then reads the catalogue,
 * loads the file, hands it to upload() and follows the entry's link to a far model by calling
 * itself. Failures are kept as null entries, so they are not tried again. Loading and destruction
 * make GL calls and need a current context.
 */
#include "app/desktop/model_cache.h"

#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "platform/core/log.h"

#include "app/desktop/texture_cache.h"

namespace app::desktop {

namespace {

using engine::models::Vertex;
// The attribute offsets and stride set in upload() rest on this.
static_assert(sizeof(Vertex) == 8 * sizeof(float), "the part vertex layout is eight packed floats");

// Copies the elements in their stored order, without transposing.
Mat4 toMat4(const engine::models::Matrix4& m) {
    Mat4 out;
    std::copy(m.begin(), m.end(), out.m.begin());
    return out;
}

// Clearing the ids makes a second call on the same part do nothing.
void release(GpuPart& p) {
    if (p.vao)
        glDeleteVertexArrays(1, &p.vao);
    if (p.vbo)
        glDeleteBuffers(1, &p.vbo);
    if (p.ibo)
        glDeleteBuffers(1, &p.ibo);
    p.vao = p.vbo = p.ibo = 0;
}

}  // namespace

ModelCache::ModelCache(std::filesystem::path modelsDir, TextureCache& textures, engine::Log& log)
    : dir_(std::move(modelsDir)), textures_(textures), log_(log) {}

// Frees the parts' buffers and vertex arrays; their textures came from the texture cache and are
// not deleted here.
ModelCache::~ModelCache() {
    for (auto& [name, model] : models_)
        if (model)
            for (GpuPart& part : model->parts) release(part);
}

void ModelCache::readCatalog() {
    if (catalogRead_)
        return;
    // Set before the attempt, so a missing or broken catalogue is reported once and not read
    // again.
    catalogRead_ = true;
    std::error_code ec;
    if (!std::filesystem::exists(dir_ / "models.json", ec)) {
        log_.debug(fmt::format("models: no models.json in {}; the window draws plain shapes", dir_.string()));
        return;
    }
    std::string error;
    catalog_ = engine::models::Catalog::load(dir_, &error);
    if (!catalog_)
        log_.warning(fmt::format("models: {}; the window draws plain shapes", error));
}

// Reads the catalogue but not the model, so true does not promise that get() succeeds.
bool ModelCache::knows(std::string_view name) {
    readCatalog();
    return catalog_ && catalog_->find(name);
}

const GpuModel* ModelCache::get(std::string_view name) {
    // A null entry is a hit too: the model failed earlier or is still loading further up the call
    // chain.
    if (auto it = models_.find(name); it != models_.end())
        return it->second.get();
    readCatalog();
    const std::string key(name);
    // Present (as null) while it loads: a far model that names this one again ends there.
    models_[key] = nullptr;
    if (!catalog_)
        return nullptr;
    const engine::models::CatalogEntry* entry = catalog_->find(name);
    if (!entry) {
        log_.warning(fmt::format("models: \"{}\" is not in models.json", key));
        return nullptr;
    }
    std::string error;
    const auto model = engine::models::loadModelFile(dir_ / entry->file, &error);
    if (!model) {
        log_.warning(fmt::format("models: \"{}\": {}", key, error));
        return nullptr;
    }
    std::unique_ptr<GpuModel> gpu = upload(key, *entry, *model);
    // If A names B and B names A, get(A) loads B, whose own request for A finds the null
    // placeholder. B ends up with no far model and distance 0, while A gets B.
    if (!entry->lod.empty() && entry->lod != key) {
        gpu->lod = get(entry->lod);
        gpu->lodDistance = gpu->lod ? entry->lodDistance : 0;
    }
    triangles_ += gpu->triangles;
    GpuModel* out = gpu.get();
    // Looked up by key again because the nested get() may have added entries. Moving the pointer
    // leaves the model where it is, so `out` stays good.
    models_[key] = std::move(gpu);
    return out;
}

std::unique_ptr<GpuModel> ModelCache::upload(const std::string& name, const engine::models::CatalogEntry& entry,
                                             const engine::models::Model& model) {
    auto gpu = std::make_unique<GpuModel>();
    gpu->name = name;
    gpu->fit = toMat4(engine::models::fitToUnitCube(model.boundsMin, model.boundsMax));
    gpu->boundsMin = model.boundsMin;
    gpu->boundsMax = model.boundsMax;
    gpu->triangles = static_cast<std::int64_t>(model.triangles);
    gpu->animate = entry.animate;
    for (const engine::models::Part& part : model.parts) {
        if (part.indices.empty())
            continue;
        GpuPart p;
        p.pivot = toMat4(part.pivot);
        p.node = part.node;
        p.animate = part.animate;
        // A negative index means no material, and the part keeps GpuPart's defaults.
        if (part.material >= 0) {
            const engine::models::Material& m = model.materials[static_cast<std::size_t>(part.material)];
            p.base = m.base;
            p.emissive = m.emissive;
            p.alpha = m.alpha;
            p.alphaCutoff = m.alphaCutoff;
            p.doubleSided = m.doubleSided;
            p.paint = m.paint;
            p.glass = m.glass;
            p.lamp = m.lamp;
            p.lampRear = m.lampRear;
            p.alwaysGlows = m.alwaysGlows;
            if (m.texture >= 0) {
                const engine::models::Image& image = model.images[static_cast<std::size_t>(m.texture)];
                // The wrap mode belongs in the key: image 2 used both repeating and clamped needs
                // two textures, "#2" and "#2/clamp" after the file name.
                const std::string key = fmt::format("{}#{}{}", entry.file, m.texture, m.textureRepeat ? "" : "/clamp");
                p.texture = textures_.fromPng(key, image.bytes, m.textureRepeat);
            }
        }
        glGenVertexArrays(1, &p.vao);
        glBindVertexArray(p.vao);
        glGenBuffers(1, &p.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(part.vertices.size() * sizeof(Vertex)), part.vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &p.ibo);
        // The vertex array records this binding, so it must be bound already.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(part.indices.size() * sizeof(std::uint32_t)),
                     part.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Positions start at byte 0, normals at 12 and texture coordinates at 24 of a 32-byte
        // vertex. Each call also captures the buffer bound to GL_ARRAY_BUFFER.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(6 * sizeof(float)));
        // Unbound so that a later index buffer binding cannot change this part.
        glBindVertexArray(0);
        p.count = static_cast<GLsizei>(part.indices.size());
        // These flags must be gathered before the part is moved into the list.
        gpu->hasAnimatedParts = gpu->hasAnimatedParts || p.animate != engine::models::Animate::None;
        gpu->hasTransparentParts = gpu->hasTransparentParts || p.transparent();
        gpu->parts.push_back(std::move(p));
    }
    return gpu;
}

std::size_t ModelCache::loadedCount() const {
    std::size_t n = 0;
    // Null entries, failed or still loading, are not counted.
    for (const auto& [name, model] : models_)
        if (model)
            ++n;
    return n;
}

}  // namespace app::desktop
