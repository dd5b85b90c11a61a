/*
 * Runs a dashboard button: the button type picks what a click does to the active player vehicle,
 * the picture quality or the time scale. Clicks arrive through a listener added in awake or
 * through a scene binding, go to clickEffect, and end in Check, which recolours the button from
 * the vehicle's state. The gear lever takes its own path from start to ChangeGear. The indicator
 * methods further down can be called directly and change lights, arrows and ticking together.
 * On/off state is read from the vehicle, so several buttons for one function stay in agreement.
 */
#include "world/dashboard_button.h"

#include <cmath>

#include "platform/components/audio.h"
#include "platform/services/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scrollbar.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

#include "level/level.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

using engine::IndicatorState;

// Asked again at each use rather than stored, so a button follows a change of vehicle. Callers
// must handle null.
engine::VehicleController* activeVehicle() {
    return engine::VehicleController::activePlayerVehicle();
}

void setIndicators(engine::VehicleController& vehicle, IndicatorState state) {
    vehicle.setIndicators(static_cast<int>(state));
}

// The ticking sounds live on the level controller; a scene without one ticks silently.
void tick(LevelSound sound, bool on) {
    Level* running = level::current();
    if (!running)
        return;
    if (on)
        running->playSound(sound);
    else
        running->stopSound(sound);
}
constexpr LevelSound kLeftTick = LevelSound::LeftIndicator;
constexpr LevelSound kRightTick = LevelSound::RightIndicator;

// The camera rig that frames the vehicle, or else the first one in the scene.
engine::VehicleCamera* cameraOf(engine::VehicleController& vehicle) {
    engine::VehicleCamera* first = nullptr;
    engine::VehicleCamera* following = nullptr;
    engine::Engine::current().forEachObject([&](engine::GameObject& g) {
        // Returning true goes on to the next object; false ends the walk once the matching camera
        // is found.
        if (!g.activeInHierarchy())
            return true;
        for (auto* camera : g.getComponents<engine::VehicleCamera>()) {
            if (!first)
                first = camera;
            if (camera->playerVehicle.get() == &vehicle) {
                following = camera;
                return false;
            }
        }
        return true;
    });
    // Null when no active object carries a vehicle camera; the ChangeCamera case logs that.
    return following ? following : first;
}

}  // namespace

// The names OnClicked and ChangeGear are also the strings that awake and start pass to
// boundInScene. Rename them together, or a scene binding is no longer recognised and the action
// runs twice.
void DashboardButton::describe(engine::TypeBuilder<DashboardButton>& t) {
    t.field("_buttonType", &DashboardButton::_buttonType)
        .field("gearSlider", &DashboardButton::gearSlider)
        .field("gearDirection", &DashboardButton::gearDirection)
        .field("onsprite", &DashboardButton::onsprite)
        .field("offsprite", &DashboardButton::offsprite)
        .field("leftindicator", &DashboardButton::leftindicator)
        .field("rightindicator", &DashboardButton::rightindicator)
        .method("OnClicked", &DashboardButton::OnClicked)
        .method("Check", &DashboardButton::Check)
        .method("ChangeGear", &DashboardButton::ChangeGear)
        .method("OnLeftIndicatorPressed", &DashboardButton::OnLeftIndicatorPressed)
        .method("OnLeftIndicatorReleased", &DashboardButton::OnLeftIndicatorReleased)
        .method("OnRightIndicatorPressed", &DashboardButton::OnRightIndicatorPressed)
        .method("OnRightIndicatorReleased", &DashboardButton::OnRightIndicatorReleased)
        .method("ToggleLeftIndicator", &DashboardButton::ToggleLeftIndicator)
        .method("ToggleRightIndicator", &DashboardButton::ToggleRightIndicator);
}

// Looks for a scene call aimed at this very component, so a binding to another button's OnClicked
// does not count. Entries without a method are passed over.
bool DashboardButton::boundInScene(const engine::EventList& list, std::string_view method) const {
    for (const auto& call : list.calls)
        if (call.target.get() == this && call.method && call.method->name == method)
            return true;
    return false;
}

// A click on the button's own Button runs OnClicked, unless the scene already binds the
// click to it.
void DashboardButton::awake() {
    auto* button = getComponent<engine::Button>();
    if (!button)
        return;
    // The listener holds references instead of raw pointers, because it may be called after this
    // component or its Button is gone; it then does nothing.
    engine::Ref<DashboardButton> self(this);
    engine::Ref<engine::Button> source(button);
    // The binding is looked up at the moment of the click. Without that test a button bound in the
    // scene would act twice: ABS would go off and straight on again, and the click would seem
    // dead.
    button->onClick.addListener([self, source] {
        DashboardButton* b = self.get();
        engine::Button* s = source.get();
        if (b && s && !b->boundInScene(s->onClick, "OnClicked"))
            b->OnClicked();
    });
}

void DashboardButton::start() {
    if (_buttonType != ButtonType::Gear)
        return;
    auto* lever = gameObject().getComponentInChildren<engine::Scrollbar>(true);
    if (!lever)
        return;
    // A lever found among the children replaces the one set in the scene. If none is found the
    // scene's value stays and no listener is added.
    gearSlider = lever;
    engine::Ref<DashboardButton> self(this);
    engine::Ref<engine::Scrollbar> source(lever);
    lever->onValueChanged.addListener([self, source] {
        DashboardButton* b = self.get();
        engine::Scrollbar* s = source.get();
        if (b && s && !b->boundInScene(s->onValueChanged, "ChangeGear"))
            b->ChangeGear();
    });
}

// The vehicle may have changed while the button was hidden, so its colour is read afresh when it
// comes back.
void DashboardButton::onEnable() {
    Check();
}

void DashboardButton::OnClicked() {
    // With no active vehicle a click has no effect for any type, the quality and slow-motion
    // buttons included.
    if (auto* vehicle = activeVehicle())
        clickEffect(*vehicle);
    // Comes after the effect, so that the colour shows the new state and not the one before the
    // click.
    Check();
}

void DashboardButton::clickEffect(engine::VehicleController& v) {
    switch (_buttonType) {
        case ButtonType::Start:
            v.toggleEngine();
            break;
        case ButtonType::ABS:
            v.setABS(!v.ABS);
            break;
        case ButtonType::ESP:
            v.setESP(!v.ESP);
            break;
        case ButtonType::TCS:
            v.setTCS(!v.TCS);
            break;
        case ButtonType::SH:
            v.setSteeringHelper(!v.steeringHelper);
            break;
        case ButtonType::Headlights:
            // off -> low -> low and high -> off; a lone high beam goes off.
            if (!v.lowBeamHeadlightsOn && !v.highBeamHeadlightsOn) {
                v.setLowBeam(true);
            } else if (v.lowBeamHeadlightsOn && !v.highBeamHeadlightsOn) {
                v.setHighBeam(true);
            } else {
                v.setLowBeam(false);
                v.setHighBeam(false);
            }
            break;
        case ButtonType::LeftIndicator:
            // Only a vehicle already signalling left is switched off; from Off, Right or All the
            // click goes to Left. Both arrows are written in either branch, since the right one
            // may still be lit from before.
            if (v.indicatorsOn == IndicatorState::Left) {
                setIndicators(v, IndicatorState::Off);
                setArrow(leftindicator, false);
                setArrow(rightindicator, false);
                tick(kLeftTick, false);
            } else {
                setIndicators(v, IndicatorState::Left);
                setArrow(leftindicator, true);
                setArrow(rightindicator, false);
                tick(kLeftTick, true);
            }
            break;
        case ButtonType::RightIndicator:
            if (v.indicatorsOn == IndicatorState::Right) {
                setIndicators(v, IndicatorState::Off);
                setArrow(leftindicator, false);
                setArrow(rightindicator, false);
                tick(kLeftTick, false);
            } else {
                setIndicators(v, IndicatorState::Right);
                setArrow(rightindicator, true);
                setArrow(leftindicator, false);
                tick(kLeftTick, true);
            }
            break;
        case ButtonType::Gear:
            break;  // the lever works through ChangeGear
        case ButtonType::Low:
            engine::application::setQualityLevel(1);
            break;
        case ButtonType::Med:
            engine::application::setQualityLevel(3);
            break;
        case ButtonType::High:
            engine::application::setQualityLevel(5);
            break;
        case ButtonType::GearUp:
            v.gearShiftUp();
            break;
        case ButtonType::GearDown:
            v.gearShiftDown();
            break;
        case ButtonType::HazardLights:
            // Left or Right goes straight to All, without passing through Off; a second click then
            // gives Off and does not bring the earlier side back.
            setIndicators(v, v.indicatorsOn == IndicatorState::All ? IndicatorState::Off : IndicatorState::All);
            break;
        case ButtonType::SlowMo: {
            // Compared as the float the button writes, so a scale of 0.2 set elsewhere counts too.
            double& scale = engine::time().timeScale;
            // The reference writes to the engine's own clock, so the whole game slows, not just
            // the vehicle. Any scale other than the slow one becomes slow, and the next click sets
            // 1 rather than the scale that was there before.
            scale = static_cast<float>(scale) == kSlowMotion ? 1.0 : static_cast<double>(kSlowMotion);
            break;
        }
        case ButtonType::Record:
            v.toggleRecording();
            break;
        case ButtonType::Replay:
            v.toggleReplay();
            break;
        case ButtonType::Neutral:
            v.stopRecordingAndReplay();
            break;
        case ButtonType::ChangeCamera:
            if (auto* camera = cameraOf(v))
                camera->changeCamera();
            else
                engine::logWarning("DashboardButton: no vehicle camera to change on " + gameObject().path());
            break;
    }
}

// Colours only the types with a lasting on/off state; the others keep the colour they have.
// Without an image or an active vehicle the old colour stays too.
void DashboardButton::Check() {
    auto* image = getComponent<engine::Image>();
    engine::VehicleController* v = activeVehicle();
    if (!image || !v)
        return;
    auto lit = [&](bool on) { image->color = on ? kOn : kOff; };
    switch (_buttonType) {
        case ButtonType::ABS:
            lit(v->ABS);
            break;
        case ButtonType::ESP:
            lit(v->ESP);
            break;
        case ButtonType::TCS:
            lit(v->TCS);
            break;
        case ButtonType::SH:
            lit(v->steeringHelper);
            break;
        case ButtonType::Headlights:
            // Either beam lights the button, so low alone and low with high look the same here.
            lit(v->lowBeamHeadlightsOn || v->highBeamHeadlightsOn);
            break;
        default:
            break;
    }
}

// Lever positions: 0 first gear (only at exactly 0), 1 neutral (up to half way), 2 reverse.
void DashboardButton::ChangeGear() {
    engine::VehicleController* v = activeVehicle();
    // Leaves before the position is recorded, so a lever moved with no vehicle present can still
    // take effect on a later call.
    if (!v)
        return;
    const float value = gearSlider.deref().value();
    // Converting NaN or infinity to int is undefined, so such a value is dropped before the cast
    // below.
    if (!std::isfinite(value))
        return;
    // Rounding up gives 0 -> 0, 0.01 -> 1, 0.5 -> 1, 0.51 -> 2 and 1 -> 2, so the slightest move
    // off the end already leaves first gear.
    const int position = static_cast<int>(std::ceil(2.0f * value));
    // A drag reports many values but shifts only when the position changes: going from 0.2 to 0.4
    // stays at 1 and sends the vehicle nothing.
    if (position == gearDirection)
        return;
    gearDirection = position;
    // Set on each change of position; nothing in this class sets it back to automatic.
    v->setSemiAutomaticGear(true);
    switch (position) {
        // Reverse and first gear both clear neutral after choosing the gear, as the lever may have
        // come from the middle, where neutral was set.
        case 2:
            v->changeGear(-1);
            v->setNGear(false);
            break;
        case 1:
            v->setNGear(true);
            break;
        case 0:
            v->changeGear(0);
            v->setNGear(false);
            break;
        // A value outside 0 to 1, such as 1.2 giving 3, is recorded as the position but shifts
        // nothing.
        default:
            break;
    }
}

// The arrow is the image on the first child of the indicator object, so the order of its children
// matters. The sprites come from this component, not from the indicator.
void DashboardButton::setArrow(const engine::Ref<engine::GameObject>& indicatorButton, bool on) {
    engine::GameObject* button = indicatorButton.get();
    // An indicator left unset is allowed and passes silently; one that is set but lacks its arrow
    // image is logged below.
    if (!button)
        return;
    engine::Transform* arrow = button->transform().child(0);
    engine::Image* image = arrow ? arrow->gameObject().getComponent<engine::Image>() : nullptr;
    if (!image) {
        engine::logWarning("DashboardButton: indicator " + button->path() + " has no arrow image on its child 0");
        return;
    }
    image->sprite = on ? onsprite : offsprite;
}

// ---------------------------------------------------------------- press, release and toggle

void DashboardButton::OnLeftIndicatorPressed() {
    engine::VehicleController* v = activeVehicle();
    // A repeated press while left is already on changes nothing, so the ticking sound is not
    // started again.
    if (!v || v->indicatorsOn == IndicatorState::Left)
        return;
    setIndicators(*v, IndicatorState::Left);
    setArrow(rightindicator, false);
    setArrow(leftindicator, true);
    tick(kLeftTick, true);
}

void DashboardButton::OnLeftIndicatorReleased() {
    engine::VehicleController* v = activeVehicle();
    // Ends the signal only if it is still left. Press left, press right, then release left: the
    // vehicle is on Right by then, and the release leaves it so.
    if (!v || v->indicatorsOn != IndicatorState::Left)
        return;
    setIndicators(*v, IndicatorState::Off);
    setArrow(leftindicator, false);
    setArrow(rightindicator, false);
    tick(kLeftTick, false);
}

void DashboardButton::OnRightIndicatorPressed() {
    engine::VehicleController* v = activeVehicle();
    // Pressing right while left or all are on replaces that state directly; only an existing Right
    // is left alone.
    if (!v || v->indicatorsOn == IndicatorState::Right)
        return;
    setIndicators(*v, IndicatorState::Right);
    setArrow(leftindicator, false);
    setArrow(rightindicator, true);
    tick(kRightTick, true);
}

void DashboardButton::OnRightIndicatorReleased() {
    engine::VehicleController* v = activeVehicle();
    // The same rule as for left: a release that comes after another signal has taken over must not
    // cancel it.
    if (!v || v->indicatorsOn != IndicatorState::Right)
        return;
    setIndicators(*v, IndicatorState::Off);
    setArrow(leftindicator, false);
    setArrow(rightindicator, false);
    tick(kRightTick, false);
}

void DashboardButton::ToggleLeftIndicator() {
    engine::VehicleController* v = activeVehicle();
    if (!v)
        return;
    // Read before the vehicle is changed, because the light, arrow and sound below all follow this
    // one answer. Off, Right and All give true; Left gives false.
    const bool on = v->indicatorsOn != IndicatorState::Left;
    setIndicators(*v, on ? IndicatorState::Left : IndicatorState::Off);
    setArrow(leftindicator, on);
    if (on)
        tick(kLeftTick, true);
    else
        tick(kLeftTick, false);
}

void DashboardButton::ToggleRightIndicator() {
    engine::VehicleController* v = activeVehicle();
    if (!v)
        return;
    // From All the first call gives Right and the second Off, so hazard lights take two calls to
    // go out this way.
    const bool on = v->indicatorsOn != IndicatorState::Right;
    setIndicators(*v, on ? IndicatorState::Right : IndicatorState::Off);
    setArrow(rightindicator, on);
    if (on)
        tick(kRightTick, true);
    else
        tick(kRightTick, false);
}

}  // namespace busline
