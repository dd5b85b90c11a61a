/*
 * Builds a glTF document piece by piece in memory. The adding methods append to a JSON array and
 * return the new item's index, which the caller hands to the next step: bytes become a view, a
 * view an accessor, accessors a mesh, a mesh a node, and nodes the roots of the scene. The
 * document and its bytes are public, so a test can add what no method covers or break a finished
 * document. Writing works on copies, so one builder can give both file forms.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Small glTF files made in a test: a JSON document and one binary buffer, written out as a
// .glb (header, JSON chunk, BIN chunk) or as .gltf text with the buffer in a data URI.
namespace models_test {

constexpr int kFloat = 5126, kUByte = 5121, kUShort = 5123, kUInt = 5125;

class GlbBuilder {
public:
    nlohmann::json json = {{"asset", {{"version", "2.0"}}}};
    std::vector<std::uint8_t> bin;

    // Appends bytes (4-aligned) and a buffer view over them; returns the view.
    int view(const void* data, std::size_t bytes, std::size_t stride = 0) {
        while (bin.size() % 4) bin.push_back(0);
        // The offset is taken after the padding and before the bytes go in: after an 11-byte image
        // the next view starts at 12. The padding counts towards neither view's length.
        nlohmann::json v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        if (stride)
            v["byteStride"] = stride;
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        return push("bufferViews", v);
    }
    // Stores the figures as given, without holding them against the view.
    int accessor(int view, int componentType, std::size_t count, const std::string& type, std::size_t offset = 0) {
        nlohmann::json a = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
        if (offset)
            a["byteOffset"] = offset;
        return push("accessors", a);
    }
    int floats(const std::vector<float>& values, const std::string& type) {
        // Types other than VEC3 and VEC2 are counted as scalars: 12 floats make 4 VEC3, 6 VEC2 or
        // 12 single values.
        const std::size_t n = type == "VEC3" ? 3 : type == "VEC2" ? 2 : 1;
        return accessor(view(values.data(), values.size() * 4), kFloat, values.size() / n, type);
    }
    int indices16(const std::vector<std::uint16_t>& values) {
        return accessor(view(values.data(), values.size() * 2), kUShort, values.size(), "SCALAR");
    }
    int indices32(const std::vector<std::uint32_t>& values) {
        return accessor(view(values.data(), values.size() * 4), kUInt, values.size(), "SCALAR");
    }
    int mesh(const nlohmann::json& primitive) { return push("meshes", {{"primitives", {primitive}}}); }
    int node(const nlohmann::json& node) { return push("nodes", node); }
    int material(const nlohmann::json& material) { return push("materials", material); }
    // Makes the one scene of the file, of these root nodes.
    void scene(const std::vector<int>& roots) {
        // Replaces any scene set before, so the roots must be given together.
        json["scenes"] = {{{"nodes", roots}}};
        json["scene"] = 0;
    }
    // A triangle (or any list of VEC3 positions) as one node's mesh; returns the node.
    int triangleNode(const std::vector<float>& positions, const nlohmann::json& extra = nlohmann::json::object()) {
        nlohmann::json prim = {{"attributes", {{"POSITION", floats(positions, "VEC3")}}}};
        nlohmann::json n = extra;
        n["mesh"] = mesh(prim);
        return node(n);
    }

    std::vector<std::uint8_t> glb() const {
        // The buffer entry goes into a copy, so its length fits the bytes held at the time of
        // writing and the builder can be added to afterwards.
        nlohmann::json j = json;
        std::vector<std::uint8_t> data = bin;
        while (data.size() % 4) data.push_back(0);
        if (!data.empty())
            j["buffers"] = {{{"byteLength", data.size()}}};
        // Chunks must end on a multiple of four. JSON is filled up with spaces, which a parser
        // skips, and the binary data with zeros.
        std::string text = j.dump();
        while (text.size() % 4) text.push_back(' ');
        std::vector<std::uint8_t> out;
        auto u32 = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        // 12 bytes of file header and 8 before each chunk: 100 bytes of JSON with 36 of data make
        // 12 + 8 + 100 + 8 + 36 = 164.
        const std::size_t total = 12 + 8 + text.size() + (data.empty() ? 0 : 8 + data.size());
        u32(0x46546C67);
        u32(2);
        u32(static_cast<std::uint32_t>(total));
        u32(static_cast<std::uint32_t>(text.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        // A builder without bytes writes no binary chunk and no buffer entry.
        if (!data.empty()) {
            u32(static_cast<std::uint32_t>(data.size()));
            u32(0x004E4942);
            out.insert(out.end(), data.begin(), data.end());
        }
        return out;
    }

    std::vector<std::uint8_t> gltfText() const {
        nlohmann::json j = json;
        if (!bin.empty())
            j["buffers"] = {{{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + base64(bin)}}};
        const std::string text = j.dump(1);
        return {text.begin(), text.end()};
    }

private:
    // A missing key starts as null, which push_back turns into an array, so the first item of each
    // list gets index 0.
    int push(const char* key, const nlohmann::json& value) {
        json[key].push_back(value);
        return static_cast<int>(json[key].size()) - 1;
    }
    static std::string base64(const std::vector<std::uint8_t>& data) {
        static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        // Three bytes give four characters. A last group of one byte gives two and "==", as 'M'
        // gives "TQ==", and a group of two gives three and "=".
        for (std::size_t i = 0; i < data.size(); i += 3) {
            std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
            if (i + 1 < data.size())
                v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
            if (i + 2 < data.size())
                v |= data[i + 2];
            out += abc[(v >> 18) & 63];
            out += abc[(v >> 12) & 63];
            out += i + 1 < data.size() ? abc[(v >> 6) & 63] : '=';
            out += i + 2 < data.size() ? abc[v & 63] : '=';
        }
        return out;
    }
};

}  // namespace models_test
