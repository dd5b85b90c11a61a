#include "platform/controls/pointer.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/vehicle/hold_control.h"
#include "platform/vehicle/steering_wheel_control.h"

namespace engine {

namespace {

template <class C>
C* liveOn(const GameObject& g) {
    for (C* c : g.getComponents<C>())
        if (c->isActiveAndEnabled())
            return c;
    return nullptr;
}

GameObject* parentOf(const GameObject& g) {
    Transform* p = g.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

}  // namespace

Pointer::Hit Pointer::hitTest(Engine& engine, Vector2 at, Vector2 size) {
    auto canvases = canvasesInDrawOrder(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        CanvasMapping m = CanvasMapping::fit(canvas->referenceResolution, size.x, size.y);
        Vector2 cp = m.toCanvas(at);
        if (GameObject* hit = EventSystem::raycast(*canvas, cp))
            return {canvas, hit, cp};
    }
    return {};
}

Pointer::Press Pointer::down(Engine& engine, Vector2 at, Vector2 size) {
    Press press;
    press.hit = hitTest(engine, at, size);
    const Hit& hit = press.hit;
    EventSystem* es = EventSystem::current();
    if (!hit.object) {
        // A click on the open world takes the focus away from a text box.
        if (es && es->currentSelected() && es->currentSelected()->getComponent<InputField>())
            es->clearSelection();
        return press;
    }
    const GameObject& canvasObject = hit.canvas->gameObject();
    for (GameObject* o = hit.object; o; o = parentOf(*o)) {
        if (HoldControl* hold = liveOn<HoldControl>(*o)) {
            hold->setPressed(true);
            hold_ = Ref<HoldControl>(hold);
            press.taker = o;
            return press;
        }
        if (SteeringWheelControl* wheel = liveOn<SteeringWheelControl>(*o)) {
            wheel->held = true;
            wheel_ = Ref<SteeringWheelControl>(wheel);
            pressedCanvas_ = Ref<Canvas>(hit.canvas);
            wheelStartX_ = at.x;
            wheelStartInput_ = wheel->input;
            press.taker = o;
            return press;
        }
        if (auto* sel = o->getComponent<Selectable>(); sel && sel->isActiveAndEnabled()) {
            press.taker = o;
            if (!sel->isPressable()) {
                press.refused = true;
                return press;
            }
            if (es)
                es->setSelected(Ref<GameObject>(o));
            if (dynamic_cast<Slider*>(sel) || dynamic_cast<Scrollbar*>(sel)) {
                dragging_ = Ref<Selectable>(sel);
                pressedCanvas_ = Ref<Canvas>(hit.canvas);
                dragTo(at, size);
            } else if (dynamic_cast<Button*>(sel)) {
                pressed_ = Ref<Selectable>(sel);
                pressedCanvas_ = Ref<Canvas>(hit.canvas);
            }
            return press;
        }
        if (o == &canvasObject)
            break;
    }
    return press;
}

void Pointer::dragTo(Vector2 at, Vector2 size) {
    Selectable* sel = dragging_.get();
    Canvas* canvas = pressedCanvas_.get();
    if (!sel || !canvas || !sel->isPressable())
        return;
    CanvasMapping m = CanvasMapping::fit(canvas->referenceResolution, size.x, size.y);
    Vector2 cp = m.toCanvas(at);
    Rect r = sel->rect();
    if (auto* rt = sel->gameObject().getComponent<RectTransform>())
        r = rt->drawRect();
    auto along = [&](SliderDirection d) {
        int axis = detail::axisOf(d);
        float t = axis == 0 ? (cp.x - r.x) / std::max(r.width, 1e-3f) : (cp.y - r.y) / std::max(r.height, 1e-3f);
        t = std::clamp(t, 0.0f, 1.0f);
        return detail::reversed(d) ? 1 - t : t;
    };
    Engine* e = Engine::currentOrNull();
    if (auto* slider = dynamic_cast<Slider*>(sel)) {
        float t = along(slider->direction);
        if (e)
            e->guard(slider, "onValueChanged", [&] { slider->setNormalizedValue(t); });
    } else if (auto* bar = dynamic_cast<Scrollbar*>(sel)) {
        float t = along(bar->direction);
        float barSize = bar->size();
        float v = barSize < 1 ? std::clamp((t - barSize * 0.5f) / (1 - barSize), 0.0f, 1.0f) : 0.0f;
        if (e)
            e->guard(bar, "onValueChanged", [&] { bar->setValue(v); });
    }
}

void Pointer::move(Engine& engine, Vector2 at, Vector2 size) {
    if (dragging_) {
        dragTo(at, size);
        return;
    }
    if (SteeringWheelControl* wheel = wheel_.get()) {
        float half = 120;
        if (auto* rt = wheel->gameObject().getComponent<RectTransform>()) {
            CanvasMapping m = CanvasMapping::fit(
                pressedCanvas_ ? pressedCanvas_->referenceResolution : kDefaultReferenceResolution, size.x, size.y);
            half = std::max(rt->drawRect().width * 0.5f * m.scale, 10.0f);
        }
        float input = std::clamp(wheelStartInput_ + (at.x - wheelStartX_) / half, -1.0f, 1.0f);
        engine.guard(wheel, "setInput", [&] { wheel->setInput(input); });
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
    Selectable* pressed = pressed_.get();
    Canvas* canvas = pressedCanvas_.get();
    releaseAll();
    if (!pressed || !canvas)
        return nullptr;
    // A click counts where it ends on the same button, as players expect.
    Hit hit = hitTest(engine, at, size);
    bool over = false;
    for (GameObject* o = hit.object; o && !over; o = parentOf(*o)) over = o == &pressed->gameObject();
    if (!over)
        return nullptr;
    if (EventSystem* es = EventSystem::current(); es && hit.canvas == canvas)
        return es->click(*canvas, hit.point);
    if (auto* b = dynamic_cast<Button*>(pressed); b && b->press())
        return b;
    return nullptr;
}

void Pointer::releaseAll() {
    if (HoldControl* hold = hold_.get())
        hold->setPressed(false);
    if (SteeringWheelControl* wheel = wheel_.get())
        wheel->release();
    hold_.reset();
    wheel_.reset();
    dragging_.reset();
    pressed_.reset();
}

bool screenPointOf(const GameObject& object, Vector2 size, Vector2& point) {
    const Canvas* canvas = rootCanvasOf(object);
    auto* rt = object.getComponent<RectTransform>();
    if (!canvas || !rt)
        return false;
    const Rect r = rt->drawRect();
    point =
        CanvasMapping::fit(canvas->referenceResolution, size.x, size.y).toWindow({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    return true;
}

}  // namespace engine
