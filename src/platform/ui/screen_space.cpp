/*
 * Converts between canvas points and window pixels, and lists the canvases a screen shows from
 * bottom to top. A mapping is made by fit and then serves both directions, toCanvas undoing
 * toWindow. The draw order comes from keeping the live canvases that are their own root canvas and
 * sorting them by sortingOrder, with the place in the hierarchy settling ties.
 */
#include "platform/ui/screen_space.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"

namespace engine {

// The smaller ratio wins so that the whole canvas fits, and the spare room is split evenly. A
// 1280x720 reference in a 1920x1200 window gives scale 1.5, offsetX 0 and offsetY 60.
CanvasMapping CanvasMapping::fit(Vector2 reference, float w, float h) {
    CanvasMapping c;
    float rw = reference.x > 1 ? reference.x : 1280.0f;
    float rh = reference.y > 1 ? reference.y : 720.0f;
    // The floor keeps toCanvas from dividing by zero when the window has no area.
    c.scale = std::max(std::min(w / rw, h / rh), 1e-4f);
    c.offsetX = (w - rw * c.scale) * 0.5f;
    c.offsetY = (h - rh * c.scale) * 0.5f;
    c.canvasHeight = rh;
    return c;
}

Vector2 CanvasMapping::toWindow(Vector2 p) const {
    return {offsetX + p.x * scale, offsetY + (canvasHeight - p.y) * scale};
}

Vector2 CanvasMapping::toCanvas(Vector2 p) const {
    return {(p.x - offsetX) / scale, canvasHeight - (p.y - offsetY) / scale};
}

void CanvasMapping::toWindow(const Rect& r, Vector2& min, Vector2& max) const {
    // The flip of y makes yMax the upper edge on screen.
    min = toWindow({r.xMin(), r.yMax()});
    max = toWindow({r.xMax(), r.yMin()});
}

namespace {
Canvas* liveCanvas(const GameObject& g) {
    for (const auto& c : g.components())
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isActiveAndEnabled())
            return canvas;
    return nullptr;
}

// Where an object comes in the engine's hierarchy order (roots in order, then depth
// first): its root's place, then its sibling index at each level down.
std::vector<int> hierarchyPlace(const GameObject& g, const std::vector<GameObject*>& roots) {
    std::vector<int> place;
    const Transform* t = &g.transform();
    for (; t->parent(); t = t->parent()) place.push_back(t->siblingIndex());
    const auto root = std::find(roots.begin(), roots.end(), &t->gameObject());
    place.push_back(static_cast<int>(root - roots.begin()));
    std::reverse(place.begin(), place.end());
    return place;
}

}  // namespace

std::vector<Canvas*> canvasesInDrawOrder(Engine& engine) {
    struct Entry {
        Canvas* canvas;
        std::vector<int> place;
    };
    std::vector<Entry> entries;
    const std::vector<Canvas*> live = liveCanvases(engine);
    if (live.empty())
        return {};
    const std::vector<GameObject*> roots = engine.roots();
    for (Canvas* c : live) {
        const GameObject& g = c->gameObject();
        // The first live canvas of its object, and the outermost of its tree.
        if (liveCanvas(g) == c && rootCanvasOf(g) == c)
            entries.push_back({c, hierarchyPlace(g, roots)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        // Vectors compare element by element and a prefix comes first, so {0, 2} precedes its
        // descendant {0, 2, 1}, and both precede {1}.
        return a.place < b.place;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.push_back(e.canvas);
    return out;
}

}  // namespace engine
