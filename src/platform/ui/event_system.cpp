#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/touch_only.h"

namespace engine {

namespace {
// The engine's live event systems in the order they were enabled; the last is the current one.
struct LiveEventSystems {
    std::vector<Ref<EventSystem>> list;
};
std::vector<Ref<EventSystem>>& liveOf(Engine& engine) {
    return engine.local<LiveEventSystems>().list;
}
}  // namespace

EventSystem* EventSystem::current() {
    Engine* e = Engine::currentOrNull();
    if (!e)
        return nullptr;
    auto& live = liveOf(*e);
    std::erase_if(live, [](const Ref<EventSystem>& r) { return !r; });
    return live.empty() ? nullptr : live.back().get();
}

void EventSystem::onEnable() {
    auto& live = liveOf(Engine::current());
    std::erase_if(live, [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
    live.emplace_back(this);
}

void EventSystem::onDisable() {
    std::erase_if(liveOf(Engine::current()), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
}

void EventSystem::start() {
    if (!selected_ && firstSelected)
        selected_ = firstSelected;
}

void EventSystem::setSelected(Ref<GameObject> object) {
    selected_ = object;
}

namespace {
// Where the keyboard starts when nothing usable is selected: the pressable widget drawn on
// top (the last in hierarchy order on the canvas drawn last), such as the button of the
// panel that just came up.
Selectable* topmostPressable() {
    Engine* e = Engine::currentOrNull();
    if (!e)
        return nullptr;
    Selectable* best = nullptr;
    int bestOrder = 0;
    e->forEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy())
            return true;
        for (Selectable* s : g.getComponents<Selectable>()) {
            if (!s->isPressable() || hiddenForInput(*e, g))
                continue;
            const Canvas* c = rootCanvasOf(g);
            const int order = c ? c->sortingOrder : 0;
            if (!best || order >= bestOrder) {
                best = s;
                bestOrder = order;
            }
        }
        return true;
    });
    return best;
}

bool pressable(const Ref<GameObject>& g) {
    const Selectable* s = g ? g->getComponent<Selectable>() : nullptr;
    return s && s->isPressable();
}
}  // namespace

bool EventSystem::navigate(NavDirection direction) {
    GameObject* at = selected_.get();
    Selectable* from = at ? at->getComponent<Selectable>() : nullptr;
    // Nothing selected, or the selection went away with its panel: start over from
    // firstSelected when it can be used, else from what is on top.
    if (!from || !from->isPressable()) {
        if (pressable(firstSelected)) {
            selected_ = firstSelected;
            return true;
        }
        if (Selectable* top = topmostPressable()) {
            selected_ = Ref<GameObject>(&top->gameObject());
            return true;
        }
        if (!firstSelected)
            return false;
        selected_ = firstSelected;
        return true;
    }
    Selectable* next = from->findSelectable(direction);
    if (!next)
        return false;
    selected_ = Ref<GameObject>(&next->gameObject());
    return true;
}

bool EventSystem::submit() {
    GameObject* at = selected_.get();
    if (!at)
        return false;
    if (auto* b = at->getComponent<Button>())
        return b->press();
    if (auto* f = at->getComponent<InputField>(); f && f->isPressable()) {
        f->submit();
        return true;
    }
    return false;
}

namespace {
// Depth first is drawing order, so the last object that takes the point is on top.
void raycastInto(Engine* engine, GameObject& g, Vector2 point, GameObject*& hit) {
    if (!g.activeInHierarchy() || (engine && !shownForInput(*engine, g)))
        return;
    if (auto* rt = g.getComponent<RectTransform>(); rt && groupsAllowRaycasts(g)) {
        bool target = false;
        for (Image* img : g.getComponents<Image>()) target = target || (img->enabled() && img->raycastTarget);
        for (Selectable* s : g.getComponents<Selectable>()) target = target || s->enabled();
        if (target && rt->contains(point))
            hit = &g;
    }
    for (Transform* c : g.transform().children()) raycastInto(engine, c->gameObject(), point, hit);
}
}  // namespace

GameObject* EventSystem::raycast(const Canvas& canvas, Vector2 canvasPoint) {
    GameObject* hit = nullptr;
    raycastInto(Engine::currentOrNull(), canvas.gameObject(), canvasPoint, hit);
    return hit;
}

Selectable* EventSystem::click(const Canvas& canvas, Vector2 canvasPoint) {
    GameObject* hit = raycast(canvas, canvasPoint);
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        Selectable* s = t->gameObject().getComponent<Selectable>();
        if (!s)
            continue;
        if (!s->isPressable())
            return nullptr;
        selected_ = Ref<GameObject>(&s->gameObject());
        if (auto* b = dynamic_cast<Button*>(s))
            b->press();
        return s;
    }
    return nullptr;
}

}  // namespace engine
