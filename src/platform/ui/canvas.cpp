/*
 * Keeps a list of canvases per engine, filled by onEnable and emptied by onDisable, and read
 * through liveCanvases. The two lookups walk up the parents instead and do not ask whether a
 * canvas is enabled.
 */
#include "platform/ui/canvas.h"

namespace engine {

namespace {
struct LiveCanvasList {
    std::vector<Ref<Canvas>> list;
};
std::vector<Ref<Canvas>>& liveCanvasList(Engine& engine) {
    return engine.local<LiveCanvasList>().list;
}
}  // namespace

void Canvas::onEnable() {
    auto& live = liveCanvasList(Engine::current());
    // Dropping its own entry first keeps the canvas from being listed twice; dead references go
    // along with it.
    std::erase_if(live, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
    live.emplace_back(this);
}

void Canvas::onDisable() {
    std::erase_if(liveCanvasList(Engine::current()), [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

std::vector<Canvas*> liveCanvases(Engine& engine) {
    auto& live = liveCanvasList(engine);
    std::erase_if(live, [](const Ref<Canvas>& r) { return !r; });
    std::vector<Canvas*> out;
    out.reserve(live.size());
    for (const Ref<Canvas>& r : live)
        if (r->isActiveAndEnabled())
            out.push_back(r.get());
    return out;
}

Canvas* canvasOf(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>())
            return c;
    return nullptr;
}

Canvas* rootCanvasOf(const GameObject& g) {
    Canvas* found = nullptr;
    // Going on to the top lets each higher canvas replace the last, which leaves the outermost.
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>())
            found = c;
    return found;
}

}  // namespace engine
