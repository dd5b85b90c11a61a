/*
 * Slides the button by positionIncrement on each accepted press and flips `up` to choose the next
 * direction. A press comes through the listener added in start to Clicked, then to Up or Down;
 * both start touchLock, which drops presses for `speed` seconds, as long as the slide lasts.
 */
#include "menus/button_animation_script.h"

#include "platform/ui/button.h"
#include "platform/ui/tween.h"

namespace busline {

void ButtonAnimationScript::start() {
    auto* button = getComponent<engine::Button>();
    if (!button) {
        engine::logWarning("ButtonAnimationScript: " + gameObject().path() + " has no Button to listen to");
        return;
    }
    // The listener holds a Ref rather than `this`, so a press arriving after the component is gone
    // finds null and does nothing.
    engine::Ref<ButtonAnimationScript> self(this);
    button->onClick.addListener([self] {
        if (auto* s = self.get())
            s->Clicked();
    });
}

void ButtonAnimationScript::Clicked() {
    if (!touchEnabled)
        return;
    if (up)
        Up();
    else
        Down();
}

// From wherever the button is now; the slide's end is not waited for.
void ButtonAnimationScript::slideBy(float dy) {
    engine::Transform& t = transform();
    const engine::Vector3 p = t.localPosition();
    engine::TweenOptions options;
    options.ease = engine::Ease::OutQuart;
    // The target is relative to the current position: from y 100 with the default increment a rise
    // ends at 160.
    engine::tweens().tweenLocalPosition(t, p, {p.x, p.y + dy, 0}, speed, options);
}

void ButtonAnimationScript::Up() {
    myUpcheck = true;
    slideBy(positionIncrement);
    up = false;
    startSequence(touchLock(), "touchLock");
}

void ButtonAnimationScript::Down() {
    myUpcheck = false;
    slideBy(-positionIncrement);
    up = true;
    startSequence(touchLock(), "touchLock");
}

void ButtonAnimationScript::PositionDown() {
    // Keeps a lowered button from being pushed down a second time; touchEnabled is not consulted.
    if (myUpcheck)
        Down();
}

engine::Sequence ButtonAnimationScript::touchLock() {
    touchEnabled = false;
    co_await engine::seconds(speed);
    touchEnabled = true;
}

void ButtonAnimationScript::onDisable() {
    // Lowers it from wherever it is, so a lowered button goes down once more.
    slideBy(-positionIncrement);
    // Reset by hand, so presses are accepted again even if touchLock did not reach its last line.
    touchEnabled = true;
    myUpcheck = false;
    up = true;
}

void ButtonAnimationScript::describe(engine::TypeBuilder<ButtonAnimationScript>& t) {
    t.field("myUpcheck", &ButtonAnimationScript::myUpcheck)
        .field("up", &ButtonAnimationScript::up)
        .field("touchEnabled", &ButtonAnimationScript::touchEnabled)
        .field("positionIncrement", &ButtonAnimationScript::positionIncrement)
        .field("speed", &ButtonAnimationScript::speed)
        .method("Clicked", &ButtonAnimationScript::Clicked)
        .method("Up", &ButtonAnimationScript::Up)
        .method("Down", &ButtonAnimationScript::Down)
        .method("PositionDown", &ButtonAnimationScript::PositionDown);
}

}  // namespace busline
