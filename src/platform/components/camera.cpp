/*
 * Answers camera questions from the live scene: main() walks the current engine's objects on every
 * call and caches nothing, while the cull distance accessors convert between a plain vector and
 * the fixed per-layer array.
 */
#include "platform/components/camera.h"

#include "platform/core/engine.h"

namespace engine {

std::vector<float> Camera::layerCullDistances() const {
    return {cullDistances_.values.begin(), cullDistances_.values.end()};
}

void Camera::setLayerCullDistances(const std::vector<float>& distances) {
    // Cleared first so that a shorter list leaves zeros, not old values, in the layers it doesn't
    // reach.
    cullDistances_.values.fill(0);
    for (std::size_t i = 0; i < distances.size() && i < LayerCullDistances::kLayers; ++i) cullDistances_.values[i] = distances[i];
}

Vector3 Camera::forward() const {
    return transform().forward();
}

Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    if (!e)
        return nullptr;
    Camera* best = nullptr;
    e->forEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy())
            return true;
        // The comparison is strict, so depths 1, 3, 3 pick the second camera.
        for (Camera* c : g.getComponents<Camera>())
            if (c->enabled() && (!best || c->depth > best->depth))
                best = c;
        return true;
    });
    return best;
}

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("farClipPlane", &Camera::farClipPlane).field("nearClipPlane", &Camera::nearClipPlane);
    t.field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
    t.field("layerCullDistances", &Camera::cullDistances_).field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
