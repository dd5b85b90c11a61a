/*
 * Decides whether a widget may take input, selects it on a press, guards its event lists against
 * re-entry and finds the neighbour for directional navigation. The pointer and the navigation
 * share isPressable as their gate, and it is worked out afresh on each call.
 */
#include "platform/ui/selectable.h"

#include <fmt/format.h>

#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/touch_only.h"

namespace engine {

bool Selectable::isPressable() const {
    return enabled() && gameObject().activeInHierarchy() && interactable && groupsAllowInput(gameObject());
}

bool Selectable::fire(const EventList& list, const Arg* value, std::string_view event, bool& busy) {
    if (busy) {
        Engine::current().log().warning(fmt::format("{} on {}: {} came back into the same widget; the inner call is skipped",
                                                    typeName(), gameObject().path(), event));
        return false;
    }
    // Clears the flag on each way out, also when a listener throws; otherwise the list would stay
    // blocked for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{busy = true};
    value ? list.invoke(*value) : list.invoke();
    return true;
}

PointerTake Selectable::pointerDown(const PointerEvent&) {
    if (!isPressable())
        return PointerTake::Refused;
    // Without an event system the press is still taken; nothing is selected then.
    if (EventSystem* es = EventSystem::current())
        es->setSelected(Ref<GameObject>(&gameObject()));
    return PointerTake::Taken;
}

Rect Selectable::rect() const {
    if (auto* rt = getComponent<RectTransform>())
        return rt->screenRect();
    return screenRect(gameObject());
}

Selectable* Selectable::findSelectable(NavDirection direction) const {
    Vector2 dir{};
    switch (direction) {
        case NavDirection::Up:
            dir = {0, 1};
            break;
        case NavDirection::Down:
            dir = {0, -1};
            break;
        case NavDirection::Left:
            dir = {-1, 0};
            break;
        case NavDirection::Right:
            dir = {1, 0};
            break;
    }
    Engine* e = Engine::currentOrNull();
    if (!e)
        return nullptr;
    const Canvas* canvas = rootCanvasOf(gameObject());
    const Vector2 from = rect().center();
    Selectable* best = nullptr;
    float bestScore = 0;
    e->forEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy())
            return true;
        for (Selectable* s : g.getComponents<Selectable>()) {
            if (s == this || !s->isPressable() || rootCanvasOf(g) != canvas || hiddenForInput(*e, g))
                continue;
            Vector2 c = s->rect().center();
            Vector2 d{c.x - from.x, c.y - from.y};
            float along = d.x * dir.x + d.y * dir.y;
            // Only candidates in the half-plane ahead count. This also rules out a distance of
            // zero, so the score below never divides by zero.
            if (along <= 0)
                continue;
            // Close and in line beats far or off to the side: along / distance².
            float score = along / (d.x * d.x + d.y * d.y);
            // A widget 100 straight ahead scores 100 / 10000 = 0.01, one 50 ahead and 100 aside 50
            // / 12500 = 0.004. On a tie the first one visited stays.
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
        return true;
    });
    return best;
}

}  // namespace engine
