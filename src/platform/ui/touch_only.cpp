#include "platform/ui/touch_only.h"

#include <cstdint>

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace engine {

namespace {

// Follows the input's devices: any use of the keyboard or a pad hides the touch controls;
// the pointer alone does not show them (a click on a dashboard button while driving with
// keys leaves the road clear), only revealTouchAt does.
struct TouchState {
    std::uint64_t seenUses = 0;
    bool hidden = false;
};

TouchState& stateOf(Engine& engine) {
    TouchState& s = engine.local<TouchState>();
    const std::uint64_t uses = engine.input().keyOrPadUses();
    if (uses != s.seenUses) {
        s.seenUses = uses;
        s.hidden = true;
    }
    return s;
}

const TouchOnly* liveTouchOnly(const GameObject& g) {
    for (TouchOnly* t : g.getComponents<TouchOnly>())
        if (t->enabled())
            return t;
    return nullptr;
}

// Whether something under `g` that the pointer could hit (a raycast image or a
// selectable) stands at the point.
bool targetAt(const GameObject& g, Vector2 point) {
    if (!g.activeInHierarchy())
        return false;
    if (auto* rt = g.getComponent<RectTransform>()) {
        bool target = false;
        for (Image* img : g.getComponents<Image>()) target = target || (img->enabled() && img->raycastTarget);
        for (Selectable* s : g.getComponents<Selectable>()) target = target || s->enabled();
        if (target && rt->contains(point))
            return true;
    }
    for (Transform* c : g.transform().children())
        if (targetAt(c->gameObject(), point))
            return true;
    return false;
}

bool touchTargetAt(const GameObject& g, Vector2 point) {
    if (!g.activeInHierarchy())
        return false;
    if (const TouchOnly* t = liveTouchOnly(g); t && !t->keysOnly)
        return targetAt(g, point);
    for (Transform* c : g.transform().children())
        if (touchTargetAt(c->gameObject(), point))
            return true;
    return false;
}

}  // namespace

bool touchControlsHidden(Engine& engine) {
    return stateOf(engine).hidden;
}

bool shownForInput(Engine& engine, const GameObject& g) {
    const TouchOnly* t = liveTouchOnly(g);
    return !t || t->keysOnly == touchControlsHidden(engine);
}

bool hiddenForInput(Engine& engine, const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (!shownForInput(engine, t->gameObject()))
            return true;
    return false;
}

bool revealTouchAt(Engine& engine, const Canvas& canvas, Vector2 canvasPoint) {
    TouchState& s = stateOf(engine);
    if (!s.hidden || !touchTargetAt(canvas.gameObject(), canvasPoint))
        return false;
    s.hidden = false;
    return true;
}

}  // namespace engine
