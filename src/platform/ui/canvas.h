#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
inline std::span<const std::string_view> enumNames(CanvasRenderMode) {
    static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
    return names;
}

inline constexpr Vector2 kDefaultReferenceResolution{1280, 720};

// The root of a user interface. Everything under it is laid out in its reference
// resolution; front ends scale that to the window and draw canvases by sortingOrder.
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution = kDefaultReferenceResolution;

    // The whole canvas in its own pixels.
    Rect rect() const { return {0, 0, referenceResolution.x, referenceResolution.y}; }

    // The engine keeps its live canvases, so that front ends find them without walking
    // every object of the scene each frame.
    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Canvas>& t) {
        t.field("sortingOrder", &Canvas::sortingOrder)
            .field("renderMode", &Canvas::renderMode)
            .field("referenceResolution", &Canvas::referenceResolution);
    }
};

// The engine's live canvases (enabled, on objects active in the hierarchy), in no set order.
std::vector<Canvas*> liveCanvases(Engine& engine);

// The nearest canvas on the object or above it; null when there is none.
Canvas* canvasOf(const GameObject& g);
// The outermost canvas on the object or above it: the one whose pixels a layout uses.
Canvas* rootCanvasOf(const GameObject& g);

}  // namespace engine
