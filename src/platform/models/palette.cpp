/*
 * Collapses parts that differ only in flat colour into fewer parts sharing a one-row palette.
 * Plain materials are first mapped to texels, one per distinct 8-bit colour; parts using them are
 * then merged by node, animation, pivot and sidedness, with their vertices pointed at the right
 * texel. Other parts pass through unchanged. Old materials stay in the list and palette ones are
 * appended, so existing material indices remain valid.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/models/model.h"

namespace engine::models {

namespace {

// Out-of-range channels are clamped first, so the cast cannot wrap; 0.5 gives 127.5, which rounds
// to 128.
std::uint8_t byteOf(float c) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void bakePlainColours(Model& model) {
    std::vector<int> texelOf(model.materials.size(), -1);
    std::map<std::array<std::uint8_t, 4>, int> texels;
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const Material& m = model.materials[i];
        if (!m.plain())
            continue;
        const std::array<std::uint8_t, 4> rgba{byteOf(m.base.r), byteOf(m.base.g), byteOf(m.base.b), 255};
        // The size is read before insertion, so new colours get 0, 1, 2 and so on, while a
        // repeated colour keeps its first texel.
        auto [it, added] = texels.try_emplace(rgba, static_cast<int>(texels.size()));
        texelOf[i] = it->second;
    }
    auto plainPart = [&](const Part& p) {
        return p.material >= 0 && static_cast<std::size_t>(p.material) < texelOf.size() &&
               texelOf[static_cast<std::size_t>(p.material)] >= 0;
    };
    // Nothing in the model has been changed yet, so leaving here keeps any existing palette.
    if (std::none_of(model.parts.begin(), model.parts.end(), plainPart))
        return;

    model.palette.width = static_cast<int>(texels.size());
    model.palette.rgba.assign(texels.size() * 4, 0);
    // The map iterates in colour order, not texel order, so each colour is written at its own
    // offset.
    for (const auto& [rgba, texel] : texels) std::copy(rgba.begin(), rgba.end(), model.palette.rgba.begin() + texel * 4);
    int paletteMaterial[2] = {-1, -1};  // by sidedness
    auto materialFor = [&](bool doubleSided) {
        int& index = paletteMaterial[doubleSided ? 1 : 0];
        if (index < 0) {
            Material m;
            m.name = "Palette";
            m.palette = true;
            m.doubleSided = doubleSided;
            index = static_cast<int>(model.materials.size());
            model.materials.push_back(m);
        }
        return index;
    };

    // The merged parts, keyed by what they move with and their sidedness.
    using Key = std::tuple<std::string, Animate, Matrix4, bool>;
    std::map<Key, std::size_t> merged;
    std::vector<Part> parts;
    for (Part& part : model.parts) {
        if (!plainPart(part)) {
            parts.push_back(std::move(part));
            continue;
        }
        const Material& m = model.materials[static_cast<std::size_t>(part.material)];
        // Half a texel is added to hit the centre: texel 1 of 4 gives 1.5 / 4 = 0.375.
        const float u = (static_cast<float>(texelOf[static_cast<std::size_t>(part.material)]) + 0.5f) /
                        static_cast<float>(model.palette.width);
        // Copied out because materialFor may grow model.materials, which can invalidate m.
        const bool doubleSided = m.doubleSided;
        // Stores an index, not a pointer, since parts may reallocate as it grows.
        auto [it, added] = merged.try_emplace(Key{part.node, part.animate, part.pivot, doubleSided}, parts.size());
        if (added) {
            Part into;
            into.node = part.node;
            into.animate = part.animate;
            into.pivot = part.pivot;
            into.material = materialFor(doubleSided);
            parts.push_back(std::move(into));
        }
        Part& into = parts[it->second];
        // Taken before appending: with 4 vertices already merged, incoming index 2 becomes 6.
        const auto base = static_cast<std::uint32_t>(into.vertices.size());
        for (Vertex v : part.vertices) {
            v.u = u;
            v.v = 0.5f;
            into.vertices.push_back(v);
        }
        for (std::uint32_t i : part.indices) into.indices.push_back(base + i);
    }
    model.parts = std::move(parts);
}

}  // namespace engine::models
