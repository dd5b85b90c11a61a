#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class Canvas;

// Where a canvas of `reference` pixels sits on a screen: scaled uniformly to fit and
// centred. Canvas points have their origin lower left with y up; screen points (a
// window's pixels) upper left with y down.
struct CanvasMapping {
    float scale = 1;
    float offsetX = 0, offsetY = 0;  // screen position of the canvas's upper-left corner
    float canvasHeight = 720;

    static CanvasMapping fit(Vector2 reference, float screenWidth, float screenHeight);
    Vector2 toWindow(Vector2 canvasPoint) const;
    Vector2 toCanvas(Vector2 screenPoint) const;
    // The rectangle's upper-left and lower-right corners in screen points.
    void toWindow(const Rect& r, Vector2& min, Vector2& max) const;
};

// Canvases as a screen shows them, bottom first: the outermost live canvas of each tree,
// by sortingOrder and then hierarchy order.
std::vector<Canvas*> canvasesInDrawOrder(Engine& engine);

}  // namespace engine
