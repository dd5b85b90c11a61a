#include "platform/ui/screen_space.h"

#include <algorithm>

#include "platform/ui/canvas.h"

namespace engine {

CanvasMapping CanvasMapping::fit(Vector2 reference, float w, float h) {
    CanvasMapping c;
    float rw = reference.x > 1 ? reference.x : 1280.0f;
    float rh = reference.y > 1 ? reference.y : 720.0f;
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
}  // namespace

std::vector<Canvas*> canvasesInDrawOrder(Engine& engine) {
    std::vector<Canvas*> out;
    engine.forEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy())
            return true;
        if (Canvas* c = liveCanvas(g); c && rootCanvasOf(g) == c)
            out.push_back(c);
        return true;
    });
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace engine
