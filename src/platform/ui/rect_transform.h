#pragma once

#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace engine {

class GameObject;

// A rectangle in canvas pixels: origin at the canvas's lower-left corner, y up.
struct Rect {
    float x = 0, y = 0;  // lower-left corner
    float width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // Edges count as inside.
    bool contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Placement of a user-interface element inside its parent's rectangle. The anchors are
// fractions of the parent's rectangle; anchoredPosition is where the pivot sits relative
// to the anchors' reference point; the size grows with the parent by the anchors' spread.
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // The laid-out rectangle in canvas pixels (scales ignored).
    Rect screenRect() const;
    // As drawn: with this object's and its ancestors' local scale applied about their pivots.
    Rect drawRect() const;
    // Hit test against the drawn rectangle, so a button shrunk by an effect is hit where it shows.
    bool contains(Vector2 canvasPoint) const { return drawRect().contains(canvasPoint); }

    static void describe(TypeBuilder<RectTransform>& t) {
        t.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta)
            .field("pivot", &RectTransform::pivot);
    }
};

// Layout of one element. The root of a layout is the outermost canvas above the element
// (or the element's own canvas), which spans its reference resolution; an element with no
// canvas above it is laid out in the default 1280x720.
Rect screenRect(const RectTransform& rt);
Rect drawRect(const RectTransform& rt);
// The element's rectangle if it has a RectTransform; else its canvas's full rectangle.
Rect screenRect(const GameObject& g);

}  // namespace engine
