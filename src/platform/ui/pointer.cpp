/*
 * Routes presses, moves and releases to the handler under the pointer. A press finds the topmost
 * hit, then climbs from that object towards its canvas until a live handler answers. Only a
 * handler answering Held or Dragged is remembered, along with its canvas, so that later moves and
 * the release are measured on the canvas where the press began. Both are kept as Refs and looked
 * up afresh on each call.
 */
#include "platform/ui/pointer.h"

#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_only.h"

namespace engine {

namespace {

GameObject* parentOf(const GameObject& g) {
    Transform* p = g.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// A null behaviour gives a null handler, so callers can pass an empty Ref's result straight in.
PointerHandler* handlerOf(Behaviour* b) {
    return dynamic_cast<PointerHandler*>(b);
}

// The first live component of the object that takes the pointer.
Behaviour* liveHandlerOn(const GameObject& g) {
    for (const auto& c : g.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->isActiveAndEnabled() && handlerOf(b))
            return b;
    }
    return nullptr;
}

// With no canvas, such as a press canvas that is gone, the default reference resolution stands in.
CanvasMapping mappingOf(const Canvas* canvas, Vector2 size) {
    return CanvasMapping::fit(canvas ? canvas->referenceResolution : kDefaultReferenceResolution, size.x, size.y);
}

}  // namespace

Pointer::Hit Pointer::hitTest(Engine& engine, Vector2 at, Vector2 size) {
    auto canvases = canvasesInDrawOrder(engine);
    // Draw order runs from back to front, so walking it in reverse lets the canvas on top answer
    // first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        Vector2 cp = mappingOf(canvas, size).toCanvas(at);
        if (GameObject* hit = EventSystem::raycast(*canvas, cp))
            return {canvas, hit, cp};
    }
    return {};
}

PointerEvent Pointer::eventAt(Vector2 at, Vector2 size) const {
    Canvas* canvas = pressedCanvas_.get();
    const CanvasMapping m = mappingOf(canvas, size);
    return {at, m.toCanvas(at), canvas, m, {}};
}

Pointer::Press Pointer::down(Engine& engine, Vector2 at, Vector2 size) {
    releaseAll();
    engine.input().noteDevice(InputDevice::Pointer);
    Press press;
    // This comes before the hit test, so a press that reveals the controls reaches no handler and
    // leaves nothing held.
    if (touchControlsHidden(engine)) {
        auto canvases = canvasesInDrawOrder(engine);
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
            if (revealTouchAt(engine, **it, mappingOf(*it, size).toCanvas(at))) {
                press.revealed = true;
                return press;
            }
    }
    press.hit = hitTest(engine, at, size);
    const Hit& hit = press.hit;
    if (!hit.object) {
        // A click on the open world takes the focus away from a text box.
        EventSystem* es = EventSystem::current();
        if (es && es->currentSelected() && es->currentSelected()->getComponent<InputField>())
            es->clearSelection();
        return press;
    }
    const GameObject& canvasObject = hit.canvas->gameObject();
    // The first live handler ends the climb even when it refuses, so a button that cannot be
    // pressed does not pass the press to something above it. The canvas object itself is still
    // tried before the loop stops.
    for (GameObject* o = hit.object; o; o = parentOf(*o)) {
        if (Behaviour* b = liveHandlerOn(*o)) {
            press.taker = o;
            const PointerTake take = handlerOf(b)->pointerDown({at, hit.point, hit.canvas, mappingOf(hit.canvas, size), hit});
            press.refused = take == PointerTake::Refused;
            if (take == PointerTake::Held || take == PointerTake::Dragged) {
                held_ = Ref<Behaviour>(b);
                pressedCanvas_ = Ref<Canvas>(hit.canvas);
                drags_ = take == PointerTake::Dragged;
            }
            return press;
        }
        if (o == &canvasObject)
            break;
    }
    return press;
}

void Pointer::move(Engine& engine, Vector2 at, Vector2 size) {
    // During a drag the hover is left as it was. A press that is merely Held falls through, so
    // hovering goes on being tracked.
    if (PointerHandler* h = drags_ ? handlerOf(held_.get()) : nullptr) {
        h->pointerDrag(eventAt(at, size));
        return;
    }
    hovered_.reset();
    Hit hit = hitTest(engine, at, size);
    for (GameObject* o = hit.object; o; o = parentOf(*o)) {
        if (auto* sel = o->getComponent<Selectable>(); sel && sel->isActiveAndEnabled()) {
            hovered_ = Ref<Selectable>(sel);
            break;
        }
        if (hit.canvas && o == &hit.canvas->gameObject())
            break;
    }
}

Selectable* Pointer::up(Engine& engine, Vector2 at, Vector2 size) {
    PointerHandler* h = handlerOf(held_.get());
    // Built before the Refs are cleared, because eventAt reads pressedCanvas_.
    PointerEvent event = eventAt(at, size);
    held_.reset();
    pressedCanvas_.reset();
    drags_ = false;
    if (!h)
        return nullptr;
    // The hit is what lies under the pointer now, perhaps on another canvas, while event.point
    // stays in the press canvas's points.
    event.hit = hitTest(engine, at, size);
    return h->pointerUp(event);
}

void Pointer::releaseAll() {
    PointerHandler* h = handlerOf(held_.get());
    // State is cleared before the handler is told, so a nested releaseAll finds nothing held and
    // does not cancel twice.
    held_.reset();
    pressedCanvas_.reset();
    drags_ = false;
    if (h)
        h->pointerCancel();
}

const Selectable* Pointer::held() const {
    // Null also when the holder is a handler that is not a Selectable.
    return dynamic_cast<const Selectable*>(held_.get());
}

bool screenPointOf(const GameObject& object, Vector2 size, Vector2& point) {
    const Canvas* canvas = rootCanvasOf(object);
    auto* rt = object.getComponent<RectTransform>();
    if (!canvas || !rt)
        return false;
    const Rect r = rt->drawRect();
    // The centre is taken in canvas points and then mapped: a rect at (100, 50) sized 40 by 20
    // gives (120, 60). On failure the point is left untouched.
    point = mappingOf(canvas, size).toWindow({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    return true;
}

}  // namespace engine
