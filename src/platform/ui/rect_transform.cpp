#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"

namespace engine {

namespace {

// Where an element's own space sits on the canvas: its pivot's canvas position, the
// scale its units are drawn at, and its rectangle relative to its pivot in its own units.
struct Frame {
    Vector2 origin;
    Vector2 scale{1, 1};
    Rect local;
};

Frame rootFrame(Vector2 size) {
    return {{size.x * 0.5f, size.y * 0.5f}, {1, 1}, {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}};
}

bool isRootCanvas(const GameObject& g) {
    if (!g.getComponent<Canvas>())
        return false;
    for (const Transform* t = g.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>())
            return false;
    return true;
}

Frame frameOf(const GameObject& g, bool withScale) {
    if (auto* canvas = g.getComponent<Canvas>(); canvas && isRootCanvas(g))
        return rootFrame(canvas->referenceResolution);
    const Transform* parent = g.transform().parent();
    Frame p = parent ? frameOf(parent->gameObject(), withScale) : rootFrame(kDefaultReferenceResolution);
    Vector2 own{1, 1};
    if (withScale) {
        Vector3 s = g.transform().localScale();
        own = {s.x, s.y};
    }
    const RectTransform* rt = g.getComponent<RectTransform>();
    if (!rt) {
        // A plain object in a user interface passes its parent's space through.
        p.scale = {p.scale.x * own.x, p.scale.y * own.y};
        return p;
    }
    const Rect& pr = p.local;
    Vector2 lo{pr.x + rt->anchorMin.x * pr.width, pr.y + rt->anchorMin.y * pr.height};
    Vector2 hi{pr.x + rt->anchorMax.x * pr.width, pr.y + rt->anchorMax.y * pr.height};
    Vector2 size{rt->sizeDelta.x + (hi.x - lo.x), rt->sizeDelta.y + (hi.y - lo.y)};
    // The anchors' reference point for the pivot: between the anchor corners, as far along as the pivot.
    Vector2 ref{lo.x + (hi.x - lo.x) * rt->pivot.x, lo.y + (hi.y - lo.y) * rt->pivot.y};
    Vector2 pivotAt{ref.x + rt->anchoredPosition.x, ref.y + rt->anchoredPosition.y};
    Frame f;
    f.origin = {p.origin.x + p.scale.x * pivotAt.x, p.origin.y + p.scale.y * pivotAt.y};
    f.scale = {p.scale.x * own.x, p.scale.y * own.y};
    f.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    return f;
}

Rect toCanvas(const Frame& f) {
    float x0 = f.origin.x + f.scale.x * f.local.xMin();
    float x1 = f.origin.x + f.scale.x * f.local.xMax();
    float y0 = f.origin.y + f.scale.y * f.local.yMin();
    float y1 = f.origin.y + f.scale.y * f.local.yMax();
    // A negative size or scale flips the corners; the rectangle itself stays well formed.
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

}  // namespace

Rect RectTransform::screenRect() const {
    return toCanvas(frameOf(gameObject(), false));
}
Rect RectTransform::drawRect() const {
    return toCanvas(frameOf(gameObject(), true));
}

Rect screenRect(const RectTransform& rt) {
    return rt.screenRect();
}
Rect drawRect(const RectTransform& rt) {
    return rt.drawRect();
}
Rect screenRect(const GameObject& g) {
    return toCanvas(frameOf(g, false));
}

}  // namespace engine
