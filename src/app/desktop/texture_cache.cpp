/*
 * Turns encoded PNG or JPEG bytes into GL textures and remembers the answer for a name or key. A
 * named look-up goes through byName_, then the catalogue, then files_, where names of one file
 * share a single upload; a model's image goes from decodeImage straight to send and is kept in
 * byKey_. A failed look-up stays in its map as null, so it is not tried again. The code that makes
 * or deletes textures needs a current GL context, and what uploads one puts the previous 2D
 * binding back.
 */
#include "app/desktop/texture_cache.h"

#include <climits>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/core/log.h"

// The image decoder's code lives in this file only, with internal linkage, so that nothing
// else linked into a program (a test's own decoder, a model loader's) can clash with it.
// Only the formats textures and models use; no file access of its own (bytes come through
// engine::readRegularFile).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// The decoder's own cap is above ours, so that an image too large is told as such (by the
// size check on the header, in decodeImage) rather than as unreadable.
#define STBI_MAX_DIMENSIONS (1 << 14)
#include <stb/stb_image.h>

namespace app::desktop {

// Strictly above, or the decoder would refuse a 4097-pixel side itself and the message with the
// size in it could not be given. With 16384 against 4096, an image 5000 wide still gets through
// the header read and is reported by its size.
static_assert(STBI_MAX_DIMENSIONS > kMaxTextureSide);

namespace {

// A texture file is a bare file name inside the folder: no directories, no way out of it.
bool plainFileName(const std::string& file) {
    if (file.empty() || file == "." || file == "..")
        return false;
    // Both kinds of slash are refused on every platform. A colon can start a drive or stream name
    // on Windows, and a zero byte would cut the name short in a C file call.
    for (char c : file)
        if (c == '/' || c == '\\' || c == '\0' || c == ':')
            return false;
    return true;
}

// Writes `out` after both numbers have passed, so a refused pair leaves the caller's values alone.
// The tests are made on the floats: 1e-60 is positive in the JSON but becomes 0 here and is
// refused.
bool readPair(const nlohmann::json& j, float out[2]) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        return false;
    float a = j[0].get<float>(), b = j[1].get<float>();
    if (!std::isfinite(a) || !std::isfinite(b) || a <= 0 || b <= 0)
        return false;
    out[0] = a;
    out[1] = b;
    return true;
}

}  // namespace

std::optional<DecodedImage> decodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    // The reasons are written to follow a subject ("is empty"), since the callers put the file or
    // key in front. With a null `error` the reason is dropped.
    auto fail = [&](std::string why) -> std::optional<DecodedImage> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty())
        return fail("is empty");
    // The decoder takes its length as an int, so a larger buffer would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return fail("is too large to decode");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // The header first: the size is checked before any pixel memory is taken.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return fail(fmt::format("is not a PNG or JPEG image ({})", stbi_failure_reason()));
    // This bounds the decoded pixels at 4096 x 4096 x 4 bytes, which is 64 MiB.
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide)
        return fail(fmt::format("is {}x{} pixels; at most {} a side are taken", w, h, kMaxTextureSide));
    // The 4 asks for RGBA whatever the file holds, while `channels` still receives the file's own
    // count, which the alpha test below relies on.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels)
        return fail(fmt::format("does not decode ({})", stbi_failure_reason()));
    DecodedImage image;
    image.width = w;
    image.height = h;
    // Widened before multiplying, so the product is not worked out in int.
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    image.rgba.assign(pixels, pixels + size);
    stbi_image_free(pixels);
    // Two channels are grey with alpha, four are RGBA; for the rest the decoder fills in 255 and
    // there is nothing to look for. The scan starts at the first pixel's alpha byte and stops at
    // the first one below 255, so an image with an alpha channel that is opaque throughout stays
    // `alpha` false.
    if (channels == 2 || channels == 4)
        for (std::size_t i = 3; i < size && !image.alpha; i += 4) image.alpha = image.rgba[i] != 255;
    return image;
}

std::map<std::string, TextureEntry, std::less<>> parseTextureCatalog(std::string_view json, std::vector<std::string>& problems) {
    std::map<std::string, TextureEntry, std::less<>> out;
    // The last argument turns exceptions off: broken text gives a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return problems.push_back("textures.json: not a valid JSON object"), out;
    // contains() goes first because operator[] on a non-const object would insert a missing key.
    // The comparison is numeric, so 1.0 passes and the string "1" does not.
    if (!doc.contains("format") || doc["format"] != 1)
        return problems.push_back("textures.json: \"format\" must be 1"), out;
    if (!doc.contains("textures") || !doc["textures"].is_object())
        return problems.push_back("textures.json: \"textures\" must be an object of names"), out;
    for (const auto& [name, item] : doc["textures"].items()) {
        auto bad = [&, &name = name](std::string_view why) {
            problems.push_back(fmt::format("textures.json: {}: {}", name, why));
        };
        if (!item.is_object()) {
            bad("must be an object");
            continue;
        }
        TextureEntry e;
        // The order matters: get<std::string>() throws on a value of another type, so is_string()
        // has to come before it.
        if (!item.contains("file") || !item["file"].is_string() || !plainFileName(item["file"].get<std::string>())) {
            bad("\"file\" must be a file name inside the textures folder");
            continue;
        }
        e.file = item["file"].get<std::string>();
        std::string mapping = "metres";
        if (item.contains("mapping")) {
            if (!item["mapping"].is_string()) {
                bad("\"mapping\" must be \"metres\" or \"uv\"");
                continue;
            }
            mapping = item["mapping"].get<std::string>();
        }
        if (mapping != "metres" && mapping != "uv") {
            bad("\"mapping\" must be \"metres\" or \"uv\"");
            continue;
        }
        e.uvMapped = mapping == "uv";
        // Without "metres" the entry keeps its 1 by 1 default; a malformed pair drops the entry,
        // even one mapped by "uv".
        if (item.contains("metres") && !readPair(item["metres"], e.metres)) {
            bad("\"metres\" must be two positive numbers");
            continue;
        }
        out.emplace(name, std::move(e));
    }
    return out;
}

// Touches neither files nor GL. The log is held by reference and must outlive the cache.
TextureCache::TextureCache(std::filesystem::path texturesDir, engine::Log& log, bool blendMipLevels)
    : dir_(std::move(texturesDir)), log_(log), blendMipLevels_(blendMipLevels) {}

// byName_ is left out on purpose: its textures carry ids copied from files_, which would otherwise
// be deleted twice.
TextureCache::~TextureCache() {
    for (auto& [_, u] : files_) glDeleteTextures(1, &u.id);
    for (auto& [_, t] : byKey_)
        if (t)
            glDeleteTextures(1, &t->id);
    if (white_)
        glDeleteTextures(1, &white_->id);
}

void TextureCache::readCatalog() {
    if (catalogRead_)
        return;
    // Set before reading, so a missing or broken catalogue is not read again on the next look-up.
    catalogRead_ = true;
    const auto file = dir_ / "textures.json";
    engine::FileRead read = engine::readRegularFile(file);
    if (read.missing) {
        log_.debug(fmt::format("textures: no {}; shapes are drawn in plain colours", file.string()));
        return;
    }
    // Set before read.ok is looked at: with a catalogue that exists but can't be read, get() still
    // warns about the names it can't find.
    catalogFound_ = true;
    if (!read.ok) {
        log_.warning(fmt::format("textures: {}: {}", file.string(), read.error));
        return;
    }
    std::vector<std::string> problems;
    catalog_ = parseTextureCatalog(read.text, problems);
    for (const auto& p : problems) log_.warning("textures: " + p);
}

bool TextureCache::knows(std::string_view name) {
    readCatalog();
    return catalog_.find(name) != catalog_.end();
}

const GpuTexture* TextureCache::get(std::string_view name) {
    if (auto it = byName_.find(name); it != byName_.end())
        return it->second.get();
    readCatalog();
    const std::string key(name);
    byName_[key] = nullptr;  // until it loads: a broken name is tried (and warned about) once
    auto entry = catalog_.find(name);
    if (entry == catalog_.end()) {
        // A folder without a catalogue is the plain-colour look, not a fault.
        if (catalogFound_)
            log_.warning(fmt::format("textures: \"{}\" is not in textures.json", key));
        return nullptr;
    }
    // A second name for the same file skips reading and decoding but still gets its own GpuTexture
    // below, so two names can show one image at different sizes in metres. A file that failed is
    // not in files_, so another name for it tries again and warns under that name.
    auto upload = files_.find(entry->second.file);
    if (upload == files_.end()) {
        const auto file = dir_ / entry->second.file;
        engine::FileRead read = engine::readRegularFile(file);
        if (!read.ok) {
            log_.warning(fmt::format("textures: {}: {}: {}", key, file.string(), read.error));
            return nullptr;
        }
        std::string why;
        auto image = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()), &why);
        if (!image) {
            log_.warning(fmt::format("textures: {}: {} {}", key, file.string(), why));
            return nullptr;
        }
        upload = files_.emplace(entry->second.file, send(*image, true)).first;
    }
    auto t = std::make_unique<GpuTexture>();
    t->id = upload->second.id;
    t->width = upload->second.width;
    t->height = upload->second.height;
    t->alpha = upload->second.alpha;
    t->metres[0] = entry->second.metres[0];
    t->metres[1] = entry->second.metres[1];
    t->uvMapped = entry->second.uvMapped;
    return (byName_[key] = std::move(t)).get();
}

// The key alone decides: a later call with the same key gets the first answer, even if its bytes
// or `repeat` differ.
const GpuTexture* TextureCache::fromPng(std::string_view key, std::span<const std::uint8_t> png, bool repeat) {
    if (auto it = byKey_.find(key); it != byKey_.end())
        return it->second.get();
    auto& slot = byKey_[std::string(key)];  // null until it loads: a broken image is tried once
    std::string why;
    auto image = decodeImage(png, &why);
    if (!image) {
        log_.warning(fmt::format("textures: image {} {}", key, why));
        return nullptr;
    }
    Upload u = send(*image, repeat);
    slot = std::make_unique<GpuTexture>();
    slot->id = u.id;
    slot->width = u.width;
    slot->height = u.height;
    slot->alpha = u.alpha;
    slot->uvMapped = true;
    return slot.get();
}

TextureCache::Upload TextureCache::send(const DecodedImage& image, bool repeat) {
    Upload u;
    u.width = image.width;
    u.height = image.height;
    u.alpha = image.alpha;

    // The image's bottom row goes first, at t = 0 (see the header).
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // With three rows, rows 0, 1 and 2 here take the image's rows 2, 1 and 0.
    std::vector<std::uint8_t> flipped(image.rgba.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(flipped.data() + static_cast<std::size_t>(y) * row,
                    image.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * row, row);

    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &u.id);
    glBindTexture(GL_TEXTURE_2D, u.id);
    // RGBA rows are a multiple of four bytes long, so this alignment reads them without gaps
    // whatever value was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, blendMipLevels_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

    // A 64x64 image has 16384 bytes and is counted as 21845.
    bytes_ += image.rgba.size() * 4 / 3;  // the mipmaps add a third
    return u;
}

const GpuTexture& TextureCache::white() {
    if (!white_) {
        white_ = std::make_unique<GpuTexture>();
        white_->width = white_->height = 1;
        const std::uint8_t pixel[4] = {255, 255, 255, 255};
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &white_->id);
        glBindTexture(GL_TEXTURE_2D, white_->id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // The texture has a single level, and GL's default minifying filter wants mipmaps, without
        // which the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    return *white_;
}

// Counts files, not names, so two names of one file add 1. Null entries in byKey_ add nothing, and
// the white texture is left out here as it is from bytes_.
std::size_t TextureCache::loadedCount() const {
    std::size_t n = files_.size();
    for (const auto& [_, t] : byKey_) n += t != nullptr;
    return n;
}

}  // namespace app::desktop
