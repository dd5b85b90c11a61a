/*
 * Turns the bytes of one glTF file into a Model, or into a single reason why not. loadModel caps
 * the size, parseGltf checks and parses the container, and Builder copies images and materials,
 * then walks the node tree, adding each mesh primitive to a part chosen by animated node and
 * material. Node matrices stay in glTF axes and in double until a primitive is placed, when one
 * mirror of x takes it to engine axes. Helpers at any depth give up by throwing Refused, which
 * loadModel catches, so no half-built model gets out. Materials must be converted before the walk,
 * because primitives check their material index against the converted list.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/models/model.h"
#include "platform/models/refusal.h"
#include "platform/models/tinygltf_setup.h"

// glTF -> Model. The container and the ranges tinygltf trusts are checked here first (the
// GLB chunk lengths, the JSON's nesting, every buffer view against its buffer), then
// tinygltf parses the JSON, then every accessor this loader reads is checked again against
// the bytes tinygltf holds before one byte of it is read.
namespace engine::models {

namespace {

using detail::refuse;
using detail::Refused;

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;
constexpr std::uint32_t kChunkBin = 0x004E4942;
// Level 64 is still accepted; the bracket that opens level 65 is refused.
constexpr int kMaxJsonDepth = 64;

// Assembles the value from its highest byte down, so the little-endian field reads the same on any
// host: bytes 02 00 00 00 give 2. It does no range check; the caller must know that four bytes
// exist from `at`.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
    return v;
}

// The part of a .glb that tinygltf may see: the header, the JSON chunk and the binary chunk
// when there is one, every length inside the bytes.
struct GlbLayout {
    // Offsets count from the start of the whole file. `length` ends after the last accepted chunk,
    // so it can be smaller than the number of bytes given.
    std::size_t jsonOffset = 0, jsonLength = 0, length = 0;
};

// The smallest size, 20, is the 12-byte file header plus the 8-byte header of the first chunk.
// Each length is compared with the room left rather than added first, and each comparison relies
// on the one before it to keep its subtraction from wrapping below zero.
GlbLayout checkGlb(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 20)
        refuse(fmt::format("is {} bytes, too short for a glTF binary", bytes.size()));
    const std::uint32_t version = readU32(bytes, 4);
    if (version != 2)
        refuse(fmt::format("is a glTF binary of version {} (2 is read)", version));
    const std::size_t length = readU32(bytes, 8);
    if (length > bytes.size())
        refuse(fmt::format("says it is {} bytes long but is cut off at {}", length, bytes.size()));
    // Without this test, length - 20 below would wrap to a huge number and admit any JSON length.
    if (length < 20)
        refuse(fmt::format("says it is {} bytes long, shorter than its header", length));
    const std::size_t jsonLength = readU32(bytes, 12);
    if (readU32(bytes, 16) != kChunkJson)
        refuse("does not start with a JSON chunk");
    if (jsonLength == 0 || jsonLength > length - 20)
        refuse(fmt::format("has a JSON chunk of {} bytes that does not fit in its {} bytes", jsonLength, length));
    std::size_t end = 20 + jsonLength;
    // With length 100 and 60 bytes of JSON, end is 80. The next chunk header takes 8 of the
    // remaining 20 bytes, so its data may be 12 bytes at most. A file that ends right after its
    // JSON has no binary chunk and is accepted.
    if (end < length) {
        if (length - end < 8)
            refuse("has a chunk header cut off at the end");
        const std::size_t binLength = readU32(bytes, end);
        if (readU32(bytes, end + 4) != kChunkBin)
            refuse("has a second chunk that is not its binary chunk");
        if (binLength > length - end - 8)
            refuse(fmt::format("has a binary chunk of {} bytes that runs past its end", binLength));
        end += 8 + binLength;
    }
    return {20, jsonLength, end};
}

// tinygltf turns extras and extensions into values recursively: deep nesting is refused
// before it parses anything.
void checkJsonDepth(std::string_view json) {
    // A plain scan that checks no syntax. Brackets inside strings must not count, so it follows
    // quotes and backslashes: in "a\"[" the escaped quote does not end the string, and the bracket
    // stays text.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                refuse(fmt::format("nests its JSON deeper than {} levels", kMaxJsonDepth));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// Negative numbers, fractions and numbers written with a decimal point such as 4.0 are all
// refused, since the JSON library calls only plain non-negative integers unsigned. An absent key
// gives the fallback, which each caller picks to suit its own next test.
std::uint64_t wholeNumber(const nlohmann::json& object, const char* key, std::uint64_t fallback, const std::string& what) {
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_number_unsigned())
        refuse(fmt::format("{} has a {} that is not a whole number", what, key));
    return it->get<std::uint64_t>();
}

// tinygltf hands an image's buffer view to the image callback without checking that the view
// lies inside its buffer; every view is checked here, against the lengths the buffers declare
// (tinygltf holds a buffer only when its bytes are exactly that long).
void checkBufferViews(std::string_view text) {
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded())
        refuse("has JSON that does not parse");
    if (!json.is_object())
        refuse("has JSON that is not an object");
    // Holds declared lengths by buffer index, so views can be looked up by the number they name.
    // Its size also serves as the next buffer's index in messages.
    std::vector<std::uint64_t> bufferLengths;
    if (auto it = json.find("buffers"); it != json.end()) {
        if (!it->is_array())
            refuse("has buffers that are not a list");
        for (const auto& buffer : *it) {
            const std::string what = fmt::format("buffer {}", bufferLengths.size());
            if (!buffer.is_object())
                refuse(what + " is not an object");
            // An absent length becomes 0 and is then refused as empty.
            bufferLengths.push_back(wholeNumber(buffer, "byteLength", 0, what));
            if (bufferLengths.back() == 0)
                refuse(what + " is empty");
        }
    }
    if (auto it = json.find("bufferViews"); it != json.end()) {
        if (!it->is_array())
            refuse("has bufferViews that are not a list");
        std::size_t index = 0;
        for (const auto& view : *it) {
            const std::string what = fmt::format("bufferView {}", index++);
            if (!view.is_object())
                refuse(what + " is not an object");
            // The fallback is the largest possible number, so a view with no "buffer" key fails
            // the existence test below instead of silently meaning buffer 0.
            const std::uint64_t buffer = wholeNumber(view, "buffer", std::numeric_limits<std::uint64_t>::max(), what);
            if (buffer >= bufferLengths.size())
                refuse(fmt::format("{} names a buffer that does not exist", what));
            const std::uint64_t offset = wholeNumber(view, "byteOffset", 0, what);
            const std::uint64_t length = wholeNumber(view, "byteLength", 0, what);
            const std::uint64_t available = bufferLengths[buffer];
            if (length == 0)
                refuse(what + " is empty");
            // Compares with the space left instead of adding, since offset + length could wrap
            // around 64 bits. In a 100-byte buffer, offset 90 leaves 10, so a length of 20 is
            // refused.
            if (offset > available || length > available - offset)
                refuse(fmt::format("{} (bytes {}+{}) runs past buffer {} of {} bytes", what, offset, length, buffer, available));
        }
    }
}

// Keeps an image's bytes as they are (the window decodes them when it uploads them).
bool keepEncoded(tinygltf::Image* image, const int, std::string* err, std::string*, int, int, const unsigned char* bytes,
                 int size, void*) {
    if (size <= 0 || bytes == nullptr) {
        if (err)
            *err += "an image has no bytes\n";
        return false;
    }
    // Copies the bytes into the tinygltf image, where Builder::build later picks them up. No
    // width, height or pixel format is set, so nothing after this may rely on those fields.
    image->image.assign(bytes, bytes + size);
    return true;
}

// This and the next three functions replace tinygltf's file access, so parsing never touches the
// disk: nothing exists, nothing can be read and nothing can be written.
bool noFileExists(const std::string&, void*) {
    return false;
}
std::string keepPath(const std::string& path, void*) {
    return path;
}
bool readNoFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err)
        *err += "names the file \"" + path + "\": a model must hold its buffers and images itself";
    return false;
}
bool writeNoFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err)
        *err += "models are never written";
    return false;
}

// Both branches run their checks on exactly the text that tinygltf then parses. Keep that order:
// the depth and view checks protect the parser, so they are no use after it.
tinygltf::Model parseGltf(std::span<const std::uint8_t> bytes) {
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(keepEncoded, nullptr);
    reader.SetFsCallbacks({noFileExists, keepPath, readNoFile, writeNoFile, nullptr});
    reader.SetStoreOriginalJSONForExtrasAndExtensions(false);
    tinygltf::Model model;
    std::string err, warn;
    bool ok = false;
    // The format is picked from the first four bytes, not from a file name, which this function
    // never sees. The size test must come first because readU32 does not check its range.
    if (bytes.size() >= 4 && readU32(bytes, 0) == kGlbMagic) {
        const GlbLayout glb = checkGlb(bytes);
        const std::string_view json(reinterpret_cast<const char*>(bytes.data() + glb.jsonOffset), glb.jsonLength);
        checkJsonDepth(json);
        checkBufferViews(json);
        // Passes the checked length instead of bytes.size(), so bytes after the last accepted
        // chunk are not handed over. The cast to unsigned loses nothing because loadModel has
        // already capped the size at 64 MiB.
        ok = reader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(glb.length), "");
    } else {
        // Leading white space is allowed before the opening brace. Any other first character is
        // refused before the JSON checks, which gives a clearer message for a file of another
        // kind.
        auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t c) { return !std::isspace(c); });
        if (first == bytes.end() || *first != '{')
            refuse("is neither a glTF binary (.glb) nor glTF text (.gltf)");
        const std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        checkJsonDepth(json);
        checkBufferViews(json);
        ok = reader.LoadASCIIFromString(&model, &err, &warn, json.data(), static_cast<unsigned>(json.size()), "");
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Trailing line breaks, such as the one keepEncoded appends, are gone by now, so the
        // message stays on one line when a file name is put before it.
        refuse(err.empty() ? std::string("is not a glTF file tinygltf reads") : "is refused by tinygltf: " + err);
    }
    return model;
}

// ---- matrices (double, column-major) ----

using DMat = std::array<double, 16>;
constexpr DMat kDIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Returns a * b, which applies b to a vertex first and then a. The element at a given row and
// column is stored at column * 4 + row, for both inputs and for the result.
DMat mul(const DMat& a, const DMat& b) {
    DMat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(c * 4 + k)];
            r[static_cast<std::size_t>(c * 4 + row)] = s;
        }
    return r;
}

double el(const DMat& m, int row, int col) {
    return m[static_cast<std::size_t>(col * 4 + row)];
}

// Determinant of the upper-left 3x3 only, leaving translation out. Its sign tells whether the
// matrix mirrors space, and its size how much it scales volume.
double det3(const DMat& m) {
    return el(m, 0, 0) * (el(m, 1, 1) * el(m, 2, 2) - el(m, 1, 2) * el(m, 2, 1)) -
           el(m, 0, 1) * (el(m, 1, 0) * el(m, 2, 2) - el(m, 1, 2) * el(m, 2, 0)) +
           el(m, 0, 2) * (el(m, 1, 0) * el(m, 2, 1) - el(m, 1, 1) * el(m, 2, 0));
}

// The inverse of an affine matrix (last row 0 0 0 1); nullopt when it flattens space.
std::optional<DMat> inverseAffine(const DMat& m) {
    const double d = det3(m);
    // The negated comparison also catches a NaN determinant. Scaling any axis to zero gives 0 and
    // therefore nullopt.
    if (!(std::fabs(d) > 1e-12))
        return std::nullopt;
    DMat r = kDIdentity;
    // Each entry is a cofactor of m, with row and column swapped, divided by the determinant.
    auto set = [&r](int row, int col, double v) { r[static_cast<std::size_t>(col * 4 + row)] = v; };
    set(0, 0, (el(m, 1, 1) * el(m, 2, 2) - el(m, 1, 2) * el(m, 2, 1)) / d);
    set(0, 1, (el(m, 0, 2) * el(m, 2, 1) - el(m, 0, 1) * el(m, 2, 2)) / d);
    set(0, 2, (el(m, 0, 1) * el(m, 1, 2) - el(m, 0, 2) * el(m, 1, 1)) / d);
    set(1, 0, (el(m, 1, 2) * el(m, 2, 0) - el(m, 1, 0) * el(m, 2, 2)) / d);
    set(1, 1, (el(m, 0, 0) * el(m, 2, 2) - el(m, 0, 2) * el(m, 2, 0)) / d);
    set(1, 2, (el(m, 0, 2) * el(m, 1, 0) - el(m, 0, 0) * el(m, 1, 2)) / d);
    set(2, 0, (el(m, 1, 0) * el(m, 2, 1) - el(m, 1, 1) * el(m, 2, 0)) / d);
    set(2, 1, (el(m, 0, 1) * el(m, 2, 0) - el(m, 0, 0) * el(m, 2, 1)) / d);
    set(2, 2, (el(m, 0, 0) * el(m, 1, 1) - el(m, 0, 1) * el(m, 1, 0)) / d);
    // The inverse translation is the old one taken back through the inverted 3x3, so that part of
    // r must be filled in first. Scale 2 with translation 6 inverts to scale 0.5 with translation
    // -3.
    for (int row = 0; row < 3; ++row)
        set(row, 3, -(el(r, row, 0) * el(m, 0, 3) + el(r, row, 1) * el(m, 1, 3) + el(r, row, 2) * el(m, 2, 3)));
    return r;
}

// glTF is right-handed with +y up and the model's front at +z; the engine has x to the right:
// one mirror of x takes one into the other.
constexpr DMat kMirrorX{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A node's matrix, when given, is used alone and its translation, rotation and scale are ignored.
// Otherwise the three are combined so that scale acts first, then rotation, then translation;
// missing ones count as identity.
DMat localMatrix(const tinygltf::Node& node, int index) {
    const std::string what = fmt::format("node {}", index);
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16 || !allFinite(node.matrix))
            refuse(what + " has a matrix that is not 16 finite numbers");
        DMat m;
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        // In column-major storage, positions 3, 7, 11 and 15 form the last row. inverseAffine and
        // the vertex arithmetic never read that row, so anything other than 0 0 0 1 would be
        // silently lost.
        if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1)
            refuse(what + " has a matrix that is not a placement (its last row must be 0 0 0 1)");
        return m;
    }
    // True when the value is present and well formed, false when it is absent. A wrong count or a
    // non-finite number does not return.
    auto vec = [&](const std::vector<double>& v, std::size_t n, const char* name) {
        if (!v.empty() && (v.size() != n || !allFinite(v)))
            refuse(fmt::format("{} has a {} that is not {} finite numbers", what, name, n));
        return !v.empty();
    };
    DMat t = kDIdentity, r = kDIdentity, s = kDIdentity;
    if (vec(node.translation, 3, "translation")) {
        t[12] = node.translation[0];
        t[13] = node.translation[1];
        t[14] = node.translation[2];
    }
    if (vec(node.rotation, 4, "rotation")) {
        double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
        const double n = std::sqrt(x * x + y * y + z * z + w * w);
        // Guards the division that follows; a NaN length fails the comparison too.
        if (!(n > 1e-9))
            refuse(what + " has a rotation of zero length");
        x /= n, y /= n, z /= n, w /= n;
        // The formula holds only for a unit quaternion, hence the normalising above. Values are
        // listed column by column: a quarter turn about y (y and w both about 0.707) makes the
        // first column 0, 0, -1, so +x turns to -z.
        r = {1 - 2 * (y * y + z * z),
             2 * (x * y + z * w),
             2 * (x * z - y * w),
             0,
             2 * (x * y - z * w),
             1 - 2 * (x * x + z * z),
             2 * (y * z + x * w),
             0,
             2 * (x * z + y * w),
             2 * (y * z - x * w),
             1 - 2 * (x * x + y * y),
             0,
             0,
             0,
             0,
             1};
    }
    if (vec(node.scale, 3, "scale")) {
        s[0] = node.scale[0];
        s[5] = node.scale[1];
        s[10] = node.scale[2];
    }
    return mul(t, mul(r, s));
}

// ---- accessors ----

// The bytes of one accessor, every element inside its buffer view and its buffer.
struct Elements {
    // Points into the tinygltf model's buffer and owns nothing, so it must not outlive that model.
    // With a count of 0 it is not to be read.
    const std::uint8_t* first = nullptr;
    std::size_t stride = 0, count = 0;
    int componentType = 0, components = 0;
};

// Follows the accessor to its buffer view and then to its buffer, checking each index before it is
// used. Callers state the component count and the types they can decode, so componentAt and
// readIndices meet no other layout.
Elements elements(const tinygltf::Model& g, int index, const std::string& what, int components,
                  std::initializer_list<int> componentTypes) {
    if (index < 0 || static_cast<std::size_t>(index) >= g.accessors.size())
        refuse(fmt::format("{}: accessor {} does not exist", what, index));
    const tinygltf::Accessor& a = g.accessors[static_cast<std::size_t>(index)];
    const std::string name = fmt::format("{} (accessor {})", what, index);
    if (a.sparse.isSparse)
        refuse(name + " is sparse, which is not read");
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != components)
        refuse(fmt::format("{} has {} components, not {}", name,
                           tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)), components));
    if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) == componentTypes.end())
        refuse(fmt::format("{} has component type {}, which is not read here", name, a.componentType));
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= g.bufferViews.size())
        refuse(fmt::format("{} has no buffer view", name));
    const tinygltf::BufferView& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= g.buffers.size())
        refuse(fmt::format("{}: buffer view {} names no buffer", name, a.bufferView));
    const std::vector<unsigned char>& data = g.buffers[static_cast<std::size_t>(v.buffer)].data;
    // Checked against the bytes tinygltf really holds, where checkBufferViews had only the
    // declared lengths to go by.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
        refuse(fmt::format("{}: buffer view {} runs past its buffer", name, a.bufferView));
    const auto componentSize =
        static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType)));
    const std::size_t elementSize = componentSize * static_cast<std::size_t>(components);
    // A stride of 0 means tightly packed: three floats then follow each other every 12 bytes. A
    // larger stride skips over interleaved data.
    const std::size_t stride = v.byteStride == 0 ? elementSize : v.byteStride;
    if (stride < elementSize)
        refuse(fmt::format("{} has a stride of {} bytes, less than its {}-byte elements", name, stride, elementSize));
    Elements e{data.data() + v.byteOffset, stride, a.count, a.componentType, components};
    // Must return before the range test, where count - 1 would wrap for a count of 0.
    if (a.count == 0)
        return e;
    // Every figure below is at most the view's length (itself inside a buffer of at most the
    // model's 64 MiB) before it is multiplied, so nothing overflows.
    const std::size_t room = v.byteLength;
    // The last element needs only its own size, not a full stride. In a 100-byte view, 3 elements
    // of 12 bytes every 40 end at 80 + 12 = 92 and fit; a fourth would end at 132 and is refused.
    if (a.byteOffset > room || a.count > room || (a.count > 1 && stride > room) ||
        a.byteOffset + (a.count - 1) * stride + elementSize > room)
        refuse(fmt::format("{}: {} elements of {} bytes every {} from byte {} run past its buffer view of {} bytes", name,
                           a.count, elementSize, stride, a.byteOffset, room));
    e.first += a.byteOffset;
    return e;
}

// Copies through memcpy because a stride or offset may leave the number unaligned. Integer
// components are taken as fractions of their largest value, so byte 255 becomes 1 and byte 51
// becomes 0.2. Neither i nor c is checked here.
float componentAt(const Elements& e, std::size_t i, int c) {
    const std::uint8_t* p = e.first + i * e.stride;
    switch (e.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p + static_cast<std::size_t>(c) * 4, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return static_cast<float>(p[c]) / 255.0f;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p + static_cast<std::size_t>(c) * 2, 2);
            return static_cast<float>(s) / 65535.0f;
        }
        default:
            return 0;
    }
}

// Returns one flat list: component c of element i sits at i * components + c. Callers divide by
// the component count to get the number of elements.
std::vector<float> readFloats(const tinygltf::Model& g, int index, const std::string& what, int components,
                              std::initializer_list<int> types) {
    const Elements e = elements(g, index, what, components, types);
    std::vector<float> out;
    out.reserve(e.count * static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < e.count; ++i)
        for (int c = 0; c < components; ++c) {
            const float f = componentAt(e, i, c);
            // Stops NaN and infinity at the source, so later arithmetic can only go wrong by
            // overflowing.
            if (!std::isfinite(f))
                refuse(fmt::format("{} (accessor {}) holds a number that is not finite at element {}", what, index, i));
            out.push_back(f);
        }
    return out;
}

// Widens all three index types to 32 bits without scaling them, unlike componentAt. Every index is
// checked against the primitive's vertex count, and addPrimitive depends on that when it uses them
// to read positions, normals and texture coordinates.
std::vector<std::uint32_t> readIndices(const tinygltf::Model& g, int index, std::size_t vertexCount) {
    const Elements e = elements(
        g, index, "indices", 1,
        {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT});
    std::vector<std::uint32_t> out(e.count);
    for (std::size_t i = 0; i < e.count; ++i) {
        const std::uint8_t* p = e.first + i * e.stride;
        std::uint32_t v = 0;
        if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
            v = *p;
        } else if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            v = s;
        } else {
            std::memcpy(&v, p, 4);
        }
        if (v >= vertexCount)
            refuse(fmt::format("indices (accessor {}) name vertex {} of {}", index, v, vertexCount));
        out[i] = v;
    }
    return out;
}

// ---- building the model ----

// A placed coordinate as the vertex holds it; one no float holds is refused.
float toFloat(double d) {
    // The negated form refuses NaN as well as values beyond float range, which double arithmetic
    // can reach from finite inputs, for example through a huge scale.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        refuse("places a vertex at a position that is not finite");
    return static_cast<float>(d);
}

// A name shorter than the prefix simply compares unequal, because substr stops at the end of the
// text.
bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Clamps each channel to 0..1, so an emissive factor of 1.5 becomes 1. With three numbers the
// alpha is 1.
Color colorOf(const std::vector<double>& v, std::size_t n, const std::string& what) {
    if (v.size() != n || !allFinite(v))
        refuse(fmt::format("{} is not {} finite numbers", what, n));
    auto f = [&](std::size_t i) { return static_cast<float>(std::clamp(v[i], 0.0, 1.0)); };
    return {f(0), f(1), f(2), n == 4 ? f(3) : 1.0f};
}

Material materialOf(const tinygltf::Model& g, std::size_t index) {
    const tinygltf::Material& m = g.materials[index];
    const std::string what = fmt::format("material {} (\"{}\")", index, m.name);
    Material out;
    out.name = m.name;
    out.base = colorOf(m.pbrMetallicRoughness.baseColorFactor, 4, what + " base colour");
    out.emissive = colorOf(m.emissiveFactor, 3, what + " emissive colour");
    // The stored index is that of the image, not of the texture: material, texture and image are
    // followed here so that the front end need not know about textures. A texture without a source
    // leaves it at -1, as if the material had none.
    if (const int t = m.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
        if (static_cast<std::size_t>(t) >= g.textures.size())
            refuse(fmt::format("{} names texture {}, which does not exist", what, t));
        const tinygltf::Texture& texture = g.textures[static_cast<std::size_t>(t)];
        if (texture.source >= 0) {
            if (static_cast<std::size_t>(texture.source) >= g.images.size())
                refuse(fmt::format("texture {} names image {}, which does not exist", t, texture.source));
            out.texture = texture.source;
        }
        // Without a sampler the material's default of repeating stands.
        if (texture.sampler >= 0) {
            if (static_cast<std::size_t>(texture.sampler) >= g.samplers.size())
                refuse(fmt::format("texture {} names sampler {}, which does not exist", t, texture.sampler));
            const tinygltf::Sampler& s = g.samplers[static_cast<std::size_t>(texture.sampler)];
            // One flag covers both directions, so a texture that repeats along only one axis, or
            // repeats mirrored, is treated as clamped.
            out.textureRepeat = s.wrapS == TINYGLTF_TEXTURE_WRAP_REPEAT && s.wrapT == TINYGLTF_TEXTURE_WRAP_REPEAT;
        }
    }
    // Any other mode text leaves the material opaque.
    if (m.alphaMode == "BLEND")
        out.alpha = AlphaMode::Blend;
    else if (m.alphaMode == "MASK")
        out.alpha = AlphaMode::Mask;
    if (!std::isfinite(m.alphaCutoff))
        refuse(what + " has an alpha cutoff that is not finite");
    out.alphaCutoff = static_cast<float>(m.alphaCutoff);
    out.doubleSided = m.doubleSided;
    // Prefixes are case-sensitive and can overlap: "LampRearLeft" sets both lamp and lampRear.
    out.paint = startsWith(m.name, "Paint");
    out.glass = startsWith(m.name, "Glass");
    out.lamp = startsWith(m.name, "Lamp");
    out.lampRear = startsWith(m.name, "LampRear");
    out.alwaysGlows = startsWith(m.name, "Emissive");
    return out;
}

// Where a mesh's vertices go: the matrix into its part's space and the part it joins.
struct Placement {
    DMat toPart;              // glTF vertex -> the part's space, engine axes
    DMat pivot = kDIdentity;  // the part's space -> the model's
    int animatedNode = -1;    // -1: the model's static geometry
    std::string nodeName;
    Animate animate = Animate::None;
};

// Holds the state of one conversion. build may be called once, since it moves the result out, and
// the tinygltf model must outlive the object because only a reference to it is kept.
class Builder {
public:
    explicit Builder(const tinygltf::Model& g) : g_(g) {}

    Model build() {
        for (std::size_t i = 0; i < g_.images.size(); ++i) {
            const tinygltf::Image& image = g_.images[i];
            // Catches an image that got through parsing without bytes, such as one kept in a
            // separate file.
            if (image.image.empty())
                refuse(fmt::format("image {} (\"{}\") is not inside the file", i, image.uri.empty() ? image.name : image.uri));
            // Every image is kept in its original order, used or not, so the image indices stored
            // by materialOf stay valid.
            out_.images.push_back({image.mimeType, std::vector<std::uint8_t>(image.image.begin(), image.image.end())});
        }
        for (std::size_t i = 0; i < g_.materials.size(); ++i) out_.materials.push_back(materialOf(g_, i));
        // Sized before the walk, because visit indexes it by node number.
        visited_.assign(g_.nodes.size(), false);
        for (int root : roots()) visit(root, kDIdentity, nullptr, 0);
        finish();
        return std::move(out_);
    }

private:
    // Uses the file's default scene, or the first scene when the default is absent or out of
    // range. The node numbers returned from a scene are unchecked; visit checks them.
    std::vector<int> roots() const {
        std::vector<int> roots;
        if (!g_.scenes.empty()) {
            std::size_t scene = 0;
            if (g_.defaultScene >= 0 && static_cast<std::size_t>(g_.defaultScene) < g_.scenes.size())
                scene = static_cast<std::size_t>(g_.defaultScene);
            return g_.scenes[scene].nodes;
        }
        // With no scenes, the roots are the nodes that no other node lists as a child. If the
        // nodes form only a loop, there are no roots, and finish refuses the model for having no
        // triangles.
        std::vector<bool> child(g_.nodes.size(), false);
        for (const auto& node : g_.nodes)
            for (int c : node.children)
                if (c >= 0 && static_cast<std::size_t>(c) < child.size())
                    child[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < g_.nodes.size(); ++i)
            if (!child[i])
                roots.push_back(static_cast<int>(i));
        return roots;
    }

    // The nearest node at or above the current one that moves, with its placement in glTF axes.
    struct Animated {
        int node;
        DMat world;
    };

    // Walks depth first, carrying the accumulated placement and the nearest animated node down to
    // the children. Geometry under an animated node is stored relative to it, so a hub below a
    // wheel turns with the wheel.
    void visit(int index, const DMat& parentWorld, const Animated* animated, std::size_t depth) {
        if (index < 0 || static_cast<std::size_t>(index) >= g_.nodes.size())
            refuse(fmt::format("names node {}, which does not exist", index));
        // Bounds the recursion, and with it the stack: depths 0 to 63 are accepted.
        if (depth >= kMaxNodeDepth)
            refuse(fmt::format("nests its nodes deeper than {}", kMaxNodeDepth));
        // Also ends loops, since a node that is its own descendant would be reached a second time.
        if (visited_[static_cast<std::size_t>(index)])
            refuse(fmt::format("reaches node {} twice (a node may have one parent)", index));
        visited_[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& node = g_.nodes[static_cast<std::size_t>(index)];
        const DMat world = mul(parentWorld, localMatrix(node, index));
        // Lives in this call's frame while `animated` may point at it. That holds up because the
        // pointer goes only to child visits, which finish before this call returns. An animated
        // node below another takes over for its own subtree.
        Animated own{index, world};
        if (animateOfNode(node.name) != Animate::None)
            animated = &own;
        if (node.mesh >= 0) {
            if (static_cast<std::size_t>(node.mesh) >= g_.meshes.size())
                refuse(fmt::format("node {} names mesh {}, which does not exist", index, node.mesh));
            Placement place;
            if (animated) {
                const auto inverse = inverseAffine(animated->world);
                if (!inverse)
                    refuse(fmt::format("node {} is scaled flat, so its children cannot be placed", animated->node));
                // Takes a vertex into the model, back into the animated node's space, and then
                // mirrors it. For a mesh on the animated node itself the first two cancel out,
                // leaving just the mirror.
                place.toPart = mul(kMirrorX, mul(*inverse, world));
                // Mirrored on both sides because the part's vertices are already in engine axes:
                // the right-hand mirror undoes theirs, and the left-hand one mirrors the result.
                // pivot * toPart thus equals mirror * world, the same place static geometry gets.
                // A node at glTF x 2 has its pivot at x -2.
                place.pivot = mul(kMirrorX, mul(animated->world, kMirrorX));
                place.animatedNode = animated->node;
                place.nodeName = g_.nodes[static_cast<std::size_t>(animated->node)].name;
                place.animate = animateOfNode(place.nodeName);
            } else {
                place.toPart = mul(kMirrorX, world);
            }
            const tinygltf::Mesh& mesh = g_.meshes[static_cast<std::size_t>(node.mesh)];
            // A mesh used by several nodes is added once for each of them, which is why vertices
            // are counted after placing.
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
                addPrimitive(mesh.primitives[p], fmt::format("mesh {} primitive {}", node.mesh, p), place);
        }
        for (int child : node.children) visit(child, world, animated, depth + 1);
    }

    // Finds or creates the part for this pair of animated node and material; all static geometry
    // shares node -1. The reference is good only until another part is added, since that may move
    // the list.
    Part& partFor(const Placement& place, int material) {
        // Stores an index rather than a pointer, so entries survive growth of the part list. The
        // size passed in is the position the new part will take if one is added.
        auto [it, added] = partIndex_.try_emplace({place.animatedNode, material}, out_.parts.size());
        if (added) {
            Part part;
            part.node = place.nodeName;
            part.animate = place.animate;
            part.material = material;
            for (std::size_t i = 0; i < 16; ++i) part.pivot[i] = toFloat(place.pivot[i]);
            out_.parts.push_back(std::move(part));
        }
        return out_.parts[it->second];
    }

    // Reads and checks the whole primitive before touching any part, then appends it in the part's
    // space. Attributes other than positions, normals and the first texture coordinates are
    // ignored.
    void addPrimitive(const tinygltf::Primitive& prim, const std::string& what, const Placement& place) {
        // A mode of -1 is accepted as a triangle list too.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
            refuse(fmt::format("{} draws mode {}; only triangle lists are read", what, prim.mode));
        const auto position = prim.attributes.find("POSITION");
        if (position == prim.attributes.end())
            refuse(what + " has no positions");
        const std::vector<float> pos = readFloats(g_, position->second, what + " positions", 3, {TINYGLTF_COMPONENT_TYPE_FLOAT});
        const std::size_t n = pos.size() / 3;
        std::vector<float> nor, uv;
        if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) {
            nor = readFloats(g_, it->second, what + " normals", 3, {TINYGLTF_COMPONENT_TYPE_FLOAT});
            // vertexAt reads all attributes with one index, so their counts must match.
            if (nor.size() != pos.size())
                refuse(fmt::format("{} has {} normals for {} positions", what, nor.size() / 3, n));
        }
        if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end()) {
            uv = readFloats(
                g_, it->second, what + " texture coordinates", 2,
                {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT});
            if (uv.size() / 2 != n)
                refuse(fmt::format("{} has {} texture coordinates for {} positions", what, uv.size() / 2, n));
        }
        std::vector<std::uint32_t> indices;
        if (prim.indices >= 0) {
            indices = readIndices(g_, prim.indices, n);
        } else {
            // Without indices, the vertices are taken in order, three to a triangle, so both cases
            // share the code below.
            indices.resize(n);
            for (std::size_t i = 0; i < n; ++i) indices[i] = static_cast<std::uint32_t>(i);
        }
        if (indices.size() % 3 != 0)
            refuse(fmt::format("{} has {} indices, not whole triangles", what, indices.size()));
        // Returns before partFor, so no part is left without triangles.
        if (indices.empty())
            return;
        if (prim.material >= 0 && static_cast<std::size_t>(prim.material) >= out_.materials.size())
            refuse(fmt::format("{} names material {}, which does not exist", what, prim.material));
        const bool flat = nor.empty();
        // Without normals every corner needs its own vertex, since neighbouring faces have
        // different ones: a cube of 8 positions and 36 indices becomes 36 vertices.
        const std::size_t added = flat ? indices.size() : n;
        // vertexCount_ never exceeds the cap, so the subtraction cannot wrap. Testing before
        // anything is stored limits memory and keeps vertex numbers well inside 32 bits.
        if (added > kMaxModelVertices - vertexCount_)
            refuse(fmt::format("holds more than {} vertices once every node is placed", kMaxModelVertices));
        vertexCount_ += added;

        const DMat& m = place.toPart;
        // A mirroring matrix reverses winding, so corners 0, 1, 2 are emitted as 0, 2, 1. The x
        // mirror alone already causes this for ordinary nodes; a node that itself mirrors cancels
        // it, and the order is kept.
        const bool flip = det3(m) < 0;
        // Normals go through the inverse transpose; the cofactors are that times the
        // determinant, so their sign is put right by it.
        const double sign = det3(m) < 0 ? -1.0 : 1.0;
        // Wrapping the indices modulo 3 gives each cofactor its sign without a separate plus and
        // minus pattern. For scale 2, 1, 1 the diagonal is 1, 2, 2, so normal 1, 1, 0 leans to 1,
        // 2, 0 and stays at right angles to the stretched surface.
        auto cof = [&](int r, int c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            return el(m, r1, c1) * el(m, r2, c2) - el(m, r1, c2) * el(m, r2, c1);
        };
        // Builds one placed vertex from source number i. The normal stays zero when the file gives
        // none, for the flat branch to fill in; absent texture coordinates stay at 0, 0.
        auto vertexAt = [&](std::size_t i) {
            const double x = pos[i * 3], y = pos[i * 3 + 1], z = pos[i * 3 + 2];
            Vertex v{};
            v.px = toFloat(el(m, 0, 0) * x + el(m, 0, 1) * y + el(m, 0, 2) * z + el(m, 0, 3));
            v.py = toFloat(el(m, 1, 0) * x + el(m, 1, 1) * y + el(m, 1, 2) * z + el(m, 1, 3));
            v.pz = toFloat(el(m, 2, 0) * x + el(m, 2, 1) * y + el(m, 2, 2) * z + el(m, 2, 3));
            if (!flat) {
                const double a = nor[i * 3], b = nor[i * 3 + 1], c = nor[i * 3 + 2];
                double nx = sign * (cof(0, 0) * a + cof(0, 1) * b + cof(0, 2) * c);
                double ny = sign * (cof(1, 0) * a + cof(1, 1) * b + cof(1, 2) * c);
                double nz = sign * (cof(2, 0) * a + cof(2, 1) * b + cof(2, 2) * c);
                const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
                // A zero normal, or one lost to a flattening matrix, has no direction to keep; it
                // becomes straight up so that the vertex still carries a unit normal.
                if (std::isfinite(length) && length > 1e-12) {
                    nx /= length, ny /= length, nz /= length;
                } else {
                    nx = 0, ny = 1, nz = 0;
                }
                v.nx = static_cast<float>(nx), v.ny = static_cast<float>(ny), v.nz = static_cast<float>(nz);
            }
            if (!uv.empty()) {
                // glTF counts v from the image's top; the window's textures count it from the bottom.
                v.u = uv[i * 2];
                v.v = 1.0f - uv[i * 2 + 1];
            }
            return v;
        };

        Part& part = partFor(place, prim.material);
        // Must be read before any vertices are appended. Indices in the file count from the
        // primitive's own first vertex, so in a part that already has 100 vertices, index 5
        // becomes 105.
        const auto base = static_cast<std::uint32_t>(part.vertices.size());
        if (!flat) {
            for (std::size_t i = 0; i < n; ++i) part.vertices.push_back(vertexAt(i));
            for (std::size_t t = 0; t < indices.size(); t += 3) {
                part.indices.push_back(base + indices[t]);
                part.indices.push_back(base + indices[t + (flip ? 2 : 1)]);
                part.indices.push_back(base + indices[t + (flip ? 1 : 2)]);
            }
        } else {
            for (std::size_t t = 0; t < indices.size(); t += 3) {
                // Corners are placed and put in their final order first, so the cross product
                // below points to the side from which the triangle winds counter-clockwise.
                Vertex a = vertexAt(indices[t]), b = vertexAt(indices[t + (flip ? 2 : 1)]),
                       c = vertexAt(indices[t + (flip ? 1 : 2)]);
                const Vector3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
                Vector3 face = Vector3::cross(pb - pa, pc - pa).normalized();
                // A triangle with no area has no facing and gets the up direction. The finite
                // tests cover edges so long that the float arithmetic overflows.
                if (face == Vector3::zero() || !std::isfinite(face.x) || !std::isfinite(face.y) || !std::isfinite(face.z))
                    face = Vector3::up();
                for (Vertex* v : {&a, &b, &c}) {
                    v->nx = face.x, v->ny = face.y, v->nz = face.z;
                    // The index is taken before the vertex is appended, so it names that vertex.
                    // No corner is shared between triangles here.
                    part.indices.push_back(static_cast<std::uint32_t>(part.vertices.size()));
                    part.vertices.push_back(*v);
                }
            }
        }
    }

    // Counts triangles and measures bounds over all parts, with each part's pivot applied, so
    // animated parts are measured in their rest position.
    void finish() {
        out_.triangles = 0;
        Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        // Starts with the bounds inside out, so the first vertex sets both corners whatever its
        // sign.
        Vector3 hi = -lo;
        for (const Part& part : out_.parts) {
            out_.triangles += part.indices.size() / 3;
            const Matrix4& p = part.pivot;
            for (const Vertex& v : part.vertices) {
                const Vector3 w{p[0] * v.px + p[4] * v.py + p[8] * v.pz + p[12], p[1] * v.px + p[5] * v.py + p[9] * v.pz + p[13],
                                p[2] * v.px + p[6] * v.py + p[10] * v.pz + p[14]};
                // Pivot and vertex are finite on their own, but their float products and sums can
                // still overflow.
                if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
                    refuse("places a vertex at a position that is not finite");
                lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
                hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
            }
        }
        // Also keeps the inside-out starting bounds from reaching a caller, as a part exists only
        // when it has triangles.
        if (out_.triangles == 0)
            refuse("has no triangles in its scene");
        out_.boundsMin = lo;
        out_.boundsMax = hi;
    }

    const tinygltf::Model& g_;
    Model out_;
    std::vector<bool> visited_;
    // Maps an animated node, or -1, and a material to a position in out_.parts.
    std::map<std::pair<int, int>, std::size_t> partIndex_;
    // Running total over every part, compared with kMaxModelVertices.
    std::size_t vertexCount_ = 0;
};

}  // namespace

// Wheels, steered wheels and doors match by prefix, so "wheel_fl" and "door2" count while "wheel"
// does not. Limbs must match exactly: "leg_l2" stays static.
Animate animateOfNode(std::string_view name) {
    if (startsWith(name, "wheel_"))
        return Animate::Wheel;
    if (startsWith(name, "steer_"))
        return Animate::Steer;
    if (startsWith(name, "door"))
        return Animate::Door;
    if (name == "leg_l")
        return Animate::LegL;
    if (name == "leg_r")
        return Animate::LegR;
    if (name == "arm_l")
        return Animate::ArmL;
    if (name == "arm_r")
        return Animate::ArmR;
    return Animate::None;
}

// The size cap comes before parsing, and the casts to unsigned in parseGltf rely on it. `error`
// may be null and is left untouched on success.
std::optional<Model> loadModel(std::span<const std::uint8_t> bytes, std::string* error) {
    try {
        if (bytes.size() > kMaxModelBytes)
            refuse(fmt::format("is {} bytes, more than a model may be ({})", bytes.size(), kMaxModelBytes));
        const tinygltf::Model g = parseGltf(bytes);
        return Builder(g).build();
    } catch (const Refused& r) {
        // These messages have no subject ("is 12 bytes, too short ..."), because loadModelFile
        // puts the path in front.
        if (error)
            *error = r.message;
    } catch (const std::exception& e) {
        // Covers exceptions from the libraries and from failed allocation, so they too come out as
        // a message.
        if (error)
            *error = std::string("could not be read: ") + e.what();
    }
    return std::nullopt;
}

std::optional<Model> loadModelFile(const std::filesystem::path& path, std::string* error) {
    // Passes the same cap to the reader, ahead of loadModel's own test.
    const FileRead read = readRegularFile(path, kMaxModelBytes);
    if (!read.ok) {
        if (error)
            *error = path.string() + ": " + read.error;
        return std::nullopt;
    }
    std::string why;
    // The bytes are only borrowed from `read`; the model keeps copies, so it stays valid after
    // `read` is gone.
    auto model = loadModel({reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()}, &why);
    if (!model && error)
        *error = path.string() + ": " + why;
    return model;
}

Matrix4 fitToUnitCube(const Vector3& lo, const Vector3& hi) {
    Matrix4 m = kIdentity;
    // In double: the extent and the centre of bounds far out (up to the largest float, which
    // the loader takes) overflow a float, and their fit would be infinite.
    for (int axis = 0; axis < 3; ++axis) {
        // Bounds of 2 to 6 have extent 4, so scale is 0.25 and the shift is -(2 + 6) * 0.5 * 0.25
        // = -1. That takes 2 to -0.5 and 6 to 0.5.
        const double low = lo[axis], high = hi[axis];
        const double extent = high - low;
        // An extent of a millionth or less, or a negative one, keeps scale 1 instead of dividing
        // by almost nothing.
        const double scale = extent > 1e-6 ? 1.0 / extent : 1.0;
        // Positions 0, 5 and 10 are the diagonal of the column-major matrix, and 12 to 14 its
        // translation. The shift includes the scale because it is applied after scaling.
        m[static_cast<std::size_t>(axis * 5)] = static_cast<float>(scale);
        m[static_cast<std::size_t>(12 + axis)] = static_cast<float>(-(low + high) * 0.5 * scale);
    }
    return m;
}

}  // namespace engine::models
