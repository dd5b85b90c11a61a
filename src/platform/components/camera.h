#pragma once

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

// Cull distance per layer (0 = the far clip plane). Always one entry per layer.
struct LayerCullDistances {
    static constexpr std::size_t kLayers = 32;
    std::array<float, kLayers> values{};
};

template <>
struct FieldTraits<LayerCullDistances> {
    static constexpr ScalarKind scalar = ScalarKind::None;
    // Any list of numbers; missing layers read as 0, extra ones are dropped.
    static void validate(const Json& j, FieldCheck& c) {
        if (!j.is_array())
            return c.error("expected a list of numbers, got " + detail::describeJson(j));
        for (const auto& x : j)
            if (!x.is_number())
                return c.error("expected numbers only, got " + detail::describeJson(x));
    }
    static void assign(LayerCullDistances& v, const Json& j, FieldAssign&) {
        v.values.fill(0);
        for (std::size_t i = 0; i < j.size() && i < LayerCullDistances::kLayers; ++i) v.values[i] = j[i].get<float>();
    }
    static void copy(LayerCullDistances& d, const LayerCullDistances& s, CopyMap&) { d = s; }
    static std::vector<double> numbers(const LayerCullDistances& v) { return {v.values.begin(), v.values.end()}; }
    static bool setNumbers(LayerCullDistances& v, const std::vector<double>& n) {
        if (n.size() != LayerCullDistances::kLayers)
            return false;
        for (std::size_t i = 0; i < n.size(); ++i) v.values[i] = static_cast<float>(n[i]);
        return true;
    }
};

// A view into the scene. The camera looks along its transform's forward.
class Camera : public Behaviour {
public:
    float farClipPlane = 1000;
    float nearClipPlane = 0.3f;
    float fieldOfView = 60;  // vertical, degrees
    float depth = 0;         // higher draws later; the highest is the main camera
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    // A copy with exactly 32 entries.
    std::vector<float> layerCullDistances() const;
    // Takes any length: missing layers become 0, extra entries are dropped.
    void setLayerCullDistances(const std::vector<float>& distances);

    Vector3 forward() const;

    // The enabled camera, active in the hierarchy, with the highest depth (the first
    // in hierarchy order on a tie); null when there is none. Don't keep the pointer
    // across frames.
    static Camera* main();

    static void describe(TypeBuilder<Camera>& t);

private:
    LayerCullDistances cullDistances_;
};

}  // namespace engine
