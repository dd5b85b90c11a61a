#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/gl.h"

namespace engine {
class Log;
}

// The window's textures: the PNGs of the content's textures folder, named by its
// textures.json, and the images models carry inside them. Each is decoded once, uploaded as
// RGBA8 with a full mipmap chain and trilinear filtering, and kept until the cache goes.
//
// Orientation: every texture is uploaded with the image's bottom row at t = 0, so v runs
// from the bottom of the picture to its top. That is how the box mapping lays textures on
// walls (v grows with height) and how a livery's side view (v bottom -> top) lies on a bus;
// a model loader whose format counts v from the top turns it round (v = 1 - v) itself.
namespace app::desktop {

// A texture on the GPU. `metres` is the size one repeat covers when the texture is
// box-mapped on a shape; `uvMapped` textures follow the mesh's own UVs instead.
struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    float metres[2] = {1, 1};
    bool uvMapped = false;
    bool alpha = false;  // some pixel is not fully opaque
};

// No texture of the game comes near this; a larger side is refused as broken or hostile.
inline constexpr int kMaxTextureSide = 4096;

// Pixels decoded from a PNG (or JPEG, which models may embed): 8-bit RGBA, top row first.
struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool alpha = false;
};
// Nullopt (and `error` set) for anything that is not a whole, readable image of at most
// kMaxTextureSide pixels a side. Never reads outside `bytes`.
std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, std::string* error);

// One entry of textures.json.
struct TextureEntry {
    std::string file;  // a file name inside the textures folder
    float metres[2] = {1, 1};
    bool uvMapped = false;
};
// Reads textures.json's text: the good entries by name; each bad one (or a bad document)
// adds one line to `problems` and is left out.
std::map<std::string, TextureEntry, std::less<>> parseTextureCatalog(std::string_view json, std::vector<std::string>& problems);

class TextureCache {
public:
    // Needs a current context whenever a texture is made or the cache is destroyed.
    // textures.json is read on the first look-up; a folder without one has no textures
    // (the window then draws plain colours) and says so once, as a debug line.
    // `blendMipLevels` false: each pixel samples the one nearest mipmap level (bilinear)
    // instead of blending the two nearest (trilinear), which a rasteriser on the CPU pays
    // for heavily on every textured pixel.
    TextureCache(std::filesystem::path texturesDir, engine::Log& log, bool blendMipLevels = true);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Whether textures.json names this texture (loaded or not; no warning either way).
    bool knows(std::string_view name);
    // The texture of that name, loaded on first use. Null when textures.json does not name
    // it, or its file is missing or broken: one warning per name, then null without a word.
    const GpuTexture* get(std::string_view name);
    // An image a model carries, still encoded, cached under `key` (e.g. "bus0.glb#2").
    // `repeat` false clamps at the edges. Null with one warning per key when it does not
    // decode. The model's UVs are its own business: `uvMapped` is set.
    const GpuTexture* fromPng(std::string_view key, std::span<const std::uint8_t> png, bool repeat);
    // A 1x1 white texture, for draws without one.
    const GpuTexture& white();

    // How many images are on the GPU and their bytes (mipmaps included), for the log.
    std::size_t loadedCount() const;
    std::size_t loadedBytes() const { return bytes_; }

private:
    struct Upload {
        GLuint id = 0;
        int width = 0, height = 0;
        bool alpha = false;
    };
    void readCatalog();
    Upload send(const DecodedImage& image, bool repeat);

    std::filesystem::path dir_;
    engine::Log& log_;
    bool blendMipLevels_ = true;
    bool catalogRead_ = false;
    bool catalogFound_ = false;  // there is a textures.json, good or not
    std::map<std::string, TextureEntry, std::less<>> catalog_;
    // The catalogue's images on the GPU by file name: names of one file (the aliases) share it.
    std::map<std::string, Upload, std::less<>> files_;
    // Every look-up's answer, broken ones as null, so each name is tried (and warned about) once.
    std::map<std::string, std::unique_ptr<GpuTexture>, std::less<>> byName_;
    std::map<std::string, std::unique_ptr<GpuTexture>, std::less<>> byKey_;  // owns its textures
    std::unique_ptr<GpuTexture> white_;
    std::size_t bytes_ = 0;
};

}  // namespace app::desktop
