/*
 * Checks the dashboard buttons, which act by their ButtonType on the active player vehicle, the
 * time scale, the quality level or the camera. SetUp makes one vehicle, a game manager with two
 * sounds, and two arrow images; the buttons built by dashboard() all work on these, so state
 * carries over from one button to the next unless a test sets it again. Tests call the operations
 * directly, move the gear lever or press the UI button, then read the vehicle, sprites, sounds and
 * button colour. Without an active vehicle, clicks and lever moves are expected to change nothing.
 */
#include "world/dashboard_button.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/services/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scrollbar.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_settings.h"

#include "script_scene.h"

using namespace world_testing;
using busline::ButtonType;
using busline::DashboardButton;
using engine::IndicatorState;

namespace {

class DashboardButtonTest : public ScriptScene {
protected:
    void SetUp() override {
        ScriptScene::SetUp();
        gm = &bareGameManager();
        gm->indicator = sound("indicator");
        gm->busReverseSound = sound("busReverseSound");
        vehicle = &playerBus();
        lit = std::make_shared<engine::Sprite>();
        lit->name = "lit";
        dark = std::make_shared<engine::Sprite>();
        dark->name = "dark";
        leftArrow = &arrowButton("LeftIndicator");
        rightArrow = &arrowButton("RightIndicator");
    }
    // Returns the image on the "Arrow" child, not the button object above it, because the sprite
    // on that image is what the tests compare.
    engine::Image& arrowButton(const std::string& name) {
        engine::GameObject& button = object(name);
        return object("Arrow", &button).addComponent<engine::Image>();
    }
    // A dashboard button with its own image and button, set up before it wakes.
    DashboardButton& dashboard(ButtonType type) {
        engine::GameObject& g = object("Dashboard");
        // Kept inactive while components and fields are filled in, so that activating it at the
        // end wakes the button with its type, sprites and indicators already in place.
        g.setActive(false);
        g.addComponent<engine::Image>();
        g.addComponent<engine::Button>();
        auto& b = g.addComponent<DashboardButton>();
        b._buttonType = type;
        b.onsprite = lit;
        b.offsprite = dark;
        // The field takes the object above the arrow, so this climbs from the image to its parent;
        // the button reaches the arrow image from there.
        b.leftindicator = &leftArrow->gameObject().transform().parent()->gameObject();
        b.rightindicator = &rightArrow->gameObject().transform().parent()->gameObject();
        g.setActive(true);
        return b;
    }
    engine::Color colour(DashboardButton& b) { return b.getComponent<engine::Image>()->color; }

    engine::Ref<busline::GameManager> gm;
    engine::Ref<engine::VehicleController> vehicle;
    std::shared_ptr<engine::Sprite> lit, dark;
    engine::Ref<engine::Image> leftArrow, rightArrow;
};

// ---------------------------------------------------------------- indicators

enum class Arrow { Untouched, Lit, Dark };

// Each row: the state before, the operation, the state after, both arrows, and the two
// ticking sounds (left `indicator`, right `busReverseSound`) before and after.
TEST_F(DashboardButtonTest, IndicatorOperationsFollowTheirTable) {
    using Op = std::function<void(DashboardButton&)>;
    // Lets OnClicked share a column with the member functions that the other rows name directly.
    const Op click = [](DashboardButton& b) { b.OnClicked(); };
    using S = IndicatorState;
    using A = Arrow;
    // `left` and `right` are the expected arrows. The four flags are the two sounds before the
    // operation, then the same two after it.
    struct Case {
        const char* what;
        ButtonType type;
        Op op;
        S before, after;
        A left, right;
        bool tickBefore, reverseBefore, tickAfter, reverseAfter;
    };
    const ButtonType none = ButtonType::Gear;  // a button whose click does nothing
    // A click on either side starts or stops `indicator`; for the right side only press, release
    // and toggle use `busReverseSound`. Press and release do nothing when the state already fits,
    // clicks redraw both arrows, toggles redraw only their own, and the hazard lights touch
    // neither arrows nor sounds. Sounds that an operation must not touch are often set playing
    // beforehand, so that a stray stop would show.
    const std::vector<Case> cases = {
        {"left click while left", ButtonType::LeftIndicator, click, S::Left, S::Off, A::Dark, A::Dark, true, false, false, false},
        {"left click while off", ButtonType::LeftIndicator, click, S::Off, S::Left, A::Lit, A::Dark, false, false, true, false},
        {"right click while right", ButtonType::RightIndicator, click, S::Right, S::Off, A::Dark, A::Dark, true, true, false,
         true},
        {"right click while left", ButtonType::RightIndicator, click, S::Left, S::Right, A::Dark, A::Lit, false, false, true,
         false},
        {"left pressed while off", none, &DashboardButton::OnLeftIndicatorPressed, S::Off, S::Left, A::Lit, A::Dark, false, false,
         true, false},
        {"left pressed while left", none, &DashboardButton::OnLeftIndicatorPressed, S::Left, S::Left, A::Untouched, A::Untouched,
         true, false, true, false},
        {"left released while left", none, &DashboardButton::OnLeftIndicatorReleased, S::Left, S::Off, A::Dark, A::Dark, true,
         true, false, true},
        {"left released while right", none, &DashboardButton::OnLeftIndicatorReleased, S::Right, S::Right, A::Untouched,
         A::Untouched, true, true, true, true},
        {"right pressed while all", none, &DashboardButton::OnRightIndicatorPressed, S::All, S::Right, A::Dark, A::Lit, false,
         false, false, true},
        {"right pressed while right", none, &DashboardButton::OnRightIndicatorPressed, S::Right, S::Right, A::Untouched,
         A::Untouched, false, false, false, false},
        {"right released while right", none, &DashboardButton::OnRightIndicatorReleased, S::Right, S::Off, A::Dark, A::Dark, true,
         true, true, false},
        {"right released while left", none, &DashboardButton::OnRightIndicatorReleased, S::Left, S::Left, A::Untouched,
         A::Untouched, true, true, true, true},
        {"left toggle while left", none, &DashboardButton::ToggleLeftIndicator, S::Left, S::Off, A::Dark, A::Untouched, true,
         true, false, true},
        {"left toggle while all", none, &DashboardButton::ToggleLeftIndicator, S::All, S::Left, A::Lit, A::Untouched, false,
         false, true, false},
        {"right toggle while right", none, &DashboardButton::ToggleRightIndicator, S::Right, S::Off, A::Untouched, A::Dark, true,
         true, true, false},
        {"right toggle while off", none, &DashboardButton::ToggleRightIndicator, S::Off, S::Right, A::Untouched, A::Lit, false,
         false, false, true},
        {"hazard while off", ButtonType::HazardLights, click, S::Off, S::All, A::Untouched, A::Untouched, false, false, false,
         false},
        {"hazard while left", ButtonType::HazardLights, click, S::Left, S::All, A::Untouched, A::Untouched, true, false, true,
         false},
        {"hazard while all", ButtonType::HazardLights, click, S::All, S::Off, A::Untouched, A::Untouched, true, true, true, true},
    };
    // A third sprite, different from lit and dark, so that an arrow left alone can be told from
    // one that was set again to what it already showed.
    auto marker = std::make_shared<engine::Sprite>();
    auto setPlaying = [](const engine::Ref<engine::AudioSource>& s, bool on) {
        if (on)
            s->play();
        else
            s->stop();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DashboardButton& b = dashboard(c.type);
        // The starting state is set after the button has been enabled, so nothing done on enabling
        // can disturb it.
        vehicle->indicatorsOn = c.before;
        leftArrow->sprite = marker;
        rightArrow->sprite = marker;
        setPlaying(gm->indicator, c.tickBefore);
        setPlaying(gm->busReverseSound, c.reverseBefore);

        c.op(b);

        EXPECT_EQ(vehicle->indicatorsOn, c.after);
        auto expectArrow = [&](const engine::Ref<engine::Image>& arrow, Arrow want) {
            const auto& expected = want == A::Untouched ? marker : (want == A::Lit ? lit : dark);
            EXPECT_EQ(arrow->sprite, expected);
        };
        expectArrow(leftArrow, c.left);
        expectArrow(rightArrow, c.right);
        EXPECT_EQ(playing(gm->indicator), c.tickAfter);
        EXPECT_EQ(playing(gm->busReverseSound), c.reverseAfter);
        // Every row builds a new button, so this one is switched off to leave a single active
        // button for the next row.
        b.gameObject().setActive(false);
    }
}

TEST_F(DashboardButtonTest, LeftAfterTheHazardLightsLightsTheLeftArrowAndTicks) {
    DashboardButton& hazard = dashboard(ButtonType::HazardLights);
    DashboardButton& left = dashboard(ButtonType::LeftIndicator);
    // The hazard click sets the state to All and leaves the arrows as they were. Since All is not
    // Left, the left click that follows turns the left side on instead of switching it off.
    hazard.OnClicked();
    ASSERT_EQ(vehicle->indicatorsOn, IndicatorState::All);
    left.OnClicked();
    EXPECT_EQ(vehicle->indicatorsOn, IndicatorState::Left);
    EXPECT_EQ(leftArrow->sprite, lit);
    EXPECT_EQ(rightArrow->sprite, dark);
    EXPECT_TRUE(playing(gm->indicator));
}

// ---------------------------------------------------------------- gear lever

TEST_F(DashboardButtonTest, TheGearLeverPicksFirstNeutralOrReverseByPosition) {
    engine::GameObject& g = object("GearButton");
    g.setActive(false);
    auto& b = g.addComponent<DashboardButton>();
    b._buttonType = ButtonType::Gear;
    auto& lever = object("Lever", &g).addComponent<engine::Scrollbar>();
    g.setActive(true);
    // The test never assigns the lever; after this frame the button must have found the Scrollbar
    // on its child by itself.
    frames(1);
    ASSERT_EQ(b.gearSlider.get(), &lever);
    vehicle->gearShiftingDelay = 0;  // the change lands at once, so the gear can be read back

    // `direction` is the button's own record of the lever: 0 for first gear, 1 for neutral, 2 for
    // reverse. `gear` is the vehicle's target gear, where reverse is -1.
    struct Step {
        float value;
        int direction;
        bool neutral;
        int gear;
        const char* what;
    };
    // The order matters, because each step starts from what the last one left. Going from 0.3 to
    // 0.5 keeps direction 1, so no shift is made. At 0.01 the lever returns to neutral, which sets
    // the neutral flag but leaves the target gear at -1 from the reverse step; only 0.0 brings it
    // back to 0.
    const std::vector<Step> steps = {
        {0.3f, 1, true, 0, "0.3 is neutral"},
        {0.5f, 1, false, 0, "0.5 is still neutral, so nothing happens (the flag cleared by hand stays clear)"},
        {0.51f, 2, false, -1, "above one half is reverse"},
        {0.01f, 1, true, -1, "just above 0 is neutral again"},
        {0.0f, 0, false, 0, "only exactly 0 is first gear"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A shift turns this flag on, so clearing it first shows whether the step shifted at all;
        // the last check of the loop expects that for every value but 0.5.
        vehicle->setSemiAutomaticGear(false);
        // The step before left the neutral flag set. Clearing it by hand means a needless second
        // shift to neutral would show up as true.
        if (s.value == 0.5f)
            vehicle->setNGear(false);
        lever.setValue(s.value);
        EXPECT_EQ(b.gearDirection, s.direction);
        EXPECT_EQ(vehicle->NGear, s.neutral);
        EXPECT_EQ(vehicle->targetGear(), s.gear);
        EXPECT_EQ(vehicle->semiAutomaticGear, s.value != 0.5f);
    }
}

TEST_F(DashboardButtonTest, TheLeverDoesNothingWithoutAnActiveVehicle) {
    engine::GameObject& g = object("GearButton");
    g.setActive(false);
    auto& b = g.addComponent<DashboardButton>();
    b._buttonType = ButtonType::Gear;
    auto& lever = object("Lever", &g).addComponent<engine::Scrollbar>();
    g.setActive(true);
    frames(1);
    // Reset only after the button has started, so the lever is connected and the missing vehicle
    // alone is what stops it.
    engine::VehicleSettings::activePlayerVehicle.reset();
    // With a vehicle this value would be reverse, direction 2 and gear -1, so zeros below mean the
    // move was ignored.
    lever.setValue(1);
    EXPECT_EQ(b.gearDirection, 0);
    EXPECT_EQ(vehicle->targetGear(), 0);
}

// ---------------------------------------------------------------- other buttons

TEST_F(DashboardButtonTest, SlowMotionGoesTo02FromAnythingAndBackOnlyFromExactly02) {
    DashboardButton& b = dashboard(ButtonType::SlowMo);
    struct Case {
        double before, after;
    };
    // 0.2f widened to double is slightly more than 0.2, yet both must count as slow motion and go
    // back to 1.0. Any other value goes to 0.2, including a stopped game at 0.0.
    for (Case c : {Case{1.0, 0.2}, Case{0.5, 0.2}, Case{0.2, 1.0}, Case{static_cast<double>(0.2f), 1.0}, Case{0.0, 0.2}}) {
        SCOPED_TRACE(c.before);
        e().time().timeScale = c.before;
        b.OnClicked();
        // Compared as floats, so it does not matter whether 0.2 was stored from a float or a
        // double.
        EXPECT_FLOAT_EQ(static_cast<float>(e().time().timeScale), static_cast<float>(c.after));
    }
}

TEST_F(DashboardButtonTest, HeadlightsStepOffLowBothOffAndTheButtonLightsWithThem) {
    DashboardButton& b = dashboard(ButtonType::Headlights);
    struct Case {
        bool low, high, nextLow, nextHigh;
    };
    // The cycle runs from both off to low, then low with high, then both off. High without low is
    // outside the cycle and also goes to both off.
    for (Case c : {Case{false, false, true, false}, Case{true, false, true, true}, Case{true, true, false, false},
                   Case{false, true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.low) + std::to_string(c.high));
        vehicle->lowBeamHeadlightsOn = c.low;
        vehicle->highBeamHeadlightsOn = c.high;
        b.OnClicked();
        EXPECT_EQ(vehicle->lowBeamHeadlightsOn, c.nextLow);
        EXPECT_EQ(vehicle->highBeamHeadlightsOn, c.nextHigh);
        // Either beam is enough to light the button, so it goes dark only on the step that turns
        // both off.
        EXPECT_EQ(colour(b), (c.nextLow || c.nextHigh) ? DashboardButton::kOn : DashboardButton::kOff);
    }
}

TEST_F(DashboardButtonTest, DrivingAidsToggleAndTheButtonShowsWhetherTheAidIsOn) {
    struct Case {
        ButtonType type;
        // A pointer to member lets one loop body set and read a different flag of the same vehicle
        // for each aid.
        bool engine::VehicleController::*flag;
    };
    for (Case c : {Case{ButtonType::ABS, &engine::VehicleController::ABS}, Case{ButtonType::ESP, &engine::VehicleController::ESP},
                   Case{ButtonType::TCS, &engine::VehicleController::TCS},
                   Case{ButtonType::SH, &engine::VehicleController::steeringHelper}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        (*vehicle).*c.flag = true;
        // Built after the flag is set, because the button takes its first colour from the vehicle
        // when it is enabled.
        DashboardButton& b = dashboard(c.type);
        EXPECT_EQ(colour(b), DashboardButton::kOn);  // refreshed when enabled
        b.OnClicked();
        EXPECT_FALSE((*vehicle).*c.flag);
        EXPECT_EQ(colour(b), DashboardButton::kOff);
        b.OnClicked();
        EXPECT_TRUE((*vehicle).*c.flag);
        EXPECT_EQ(colour(b), DashboardButton::kOn);
    }
}

TEST_F(DashboardButtonTest, EngineQualityGearsRecordingAndCameraButtons) {
    auto& rig = object("Rig").addComponent<engine::VehicleCamera>();
    // The camera button works through this rig, which is tied to the vehicle before the first
    // click.
    rig.setPlayerVehicle(vehicle);
    // Without a delay the target gear can be read straight after the click, with no frames run in
    // between.
    vehicle->gearShiftingDelay = 0;
    struct Case {
        ButtonType type;
        std::function<bool()> done;
    };
    // The rows share one vehicle and rely on their order. GearUp reaches gear 1 so that GearDown
    // can return to 0, Record starts the recording that Neutral ends, and the final Start stops
    // the engine that the first one started. The lambdas look at the vehicle when called, after
    // the click.
    const std::vector<Case> cases = {
        {ButtonType::Start, [&] { return vehicle->engineRunning; }},
        {ButtonType::Low, [] { return engine::application::qualityLevel() == 1; }},
        {ButtonType::Med, [] { return engine::application::qualityLevel() == 3; }},
        {ButtonType::High, [] { return engine::application::qualityLevel() == 5; }},
        {ButtonType::GearUp, [&] { return vehicle->targetGear() == 1; }},
        {ButtonType::GearDown, [&] { return vehicle->targetGear() == 0; }},
        {ButtonType::Record, [&] { return vehicle->recordState() == engine::RecordState::Recording; }},
        {ButtonType::Neutral, [&] { return vehicle->recordState() == engine::RecordState::None; }},
        {ButtonType::ChangeCamera, [&] { return rig.cameraMode == engine::CameraMode::FPS; }},
        {ButtonType::Start, [&] { return !vehicle->engineRunning; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        dashboard(c.type).OnClicked();
        EXPECT_TRUE(c.done());
    }
}

TEST_F(DashboardButtonTest, WithoutAnActiveVehicleAClickChangesNothing) {
    // Only the record of the active vehicle is cleared; the vehicle itself stays in the scene, so
    // its state can still be checked at the end.
    engine::VehicleSettings::activePlayerVehicle.reset();
    for (ButtonType type : {ButtonType::SlowMo, ButtonType::LeftIndicator, ButtonType::Headlights, ButtonType::ABS,
                            ButtonType::HazardLights, ButtonType::ChangeCamera, ButtonType::Start}) {
        DashboardButton& b = dashboard(type);
        // Painted by hand after the button is enabled, so a click that refreshed the colour would
        // be noticed.
        b.getComponent<engine::Image>()->color = engine::Color{0, 0, 1, 1};
        b.OnClicked();
        EXPECT_EQ(colour(b), (engine::Color{0, 0, 1, 1}));
    }
    // These are the values from before the clicks. A slow motion click that worked would have left
    // 0.2 here, and a Start click a running engine.
    EXPECT_EQ(e().time().timeScale, 1.0);
    EXPECT_EQ(vehicle->indicatorsOn, IndicatorState::Off);
    EXPECT_FALSE(vehicle->lowBeamHeadlightsOn);
    EXPECT_TRUE(vehicle->ABS);
    EXPECT_FALSE(vehicle->engineRunning);
    EXPECT_FALSE(playing(gm->indicator));
    EXPECT_EQ(errorCount(), 0);
}

// The button's own click runs the effect once, whether or not the scene also binds it.
TEST_F(DashboardButtonTest, PressingTheButtonRunsTheClickOnce) {
    for (bool boundInScene : {false, true}) {
        SCOPED_TRACE(boundInScene);
        // The engine is stopped again for the second round, since the first one leaves it running.
        vehicle->engineRunning = false;
        // Start is a toggle, which makes a double run visible: one run leaves the engine on, two
        // would switch it on and off again.
        DashboardButton& b = dashboard(ButtonType::Start);
        auto* button = b.getComponent<engine::Button>();
        if (boundInScene) {
            // Adds OnClicked to the button's call list through the registry, as a binding in the
            // scene would, on top of the button's own handling of the click.
            engine::EventCall call;
            call.target = engine::Ref<engine::Object>(&b);
            call.method = engine::Registry::global().find<DashboardButton>()->findMethod("OnClicked");
            button->onClick.calls.push_back(call);
        }
        // The press must be accepted by the button, otherwise the engine check below would say
        // nothing about how often the click ran.
        ASSERT_TRUE(button->press());
        EXPECT_TRUE(vehicle->engineRunning);
    }
}

}  // namespace
