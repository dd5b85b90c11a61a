/*
 * Checks the buttons and settings of a running level by calling the handlers of GameManager and
 * looking at the scene, the store, the sounds and the bus. SetUp fills the manager's references
 * with plain test objects, and drive then starts a level, so the references are in place before
 * the level runs. Many tests first put a value into the opposite or an impossible state, so that a
 * handler which does nothing fails. Pause and settings are judged by the bus itself: its physics,
 * its control flag and its engine sound range.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image.h"

#include "level/level_fixture.h"
#include "world/car_collision_controller.h"

using namespace level_testing;
using busline::GameManager;
namespace keys = busline::keys;

namespace {

// A driving level started directly (level 6 of the day mode), with everything the
// in-level buttons switch: the two panels, the radios, sliders, horns, sounds, lights,
// the mirror views and the engine label.
class ControlsTest : public LevelTest {
protected:
    void SetUp() override {
        // The base fixture has to be ready first, because build and the object helpers below work
        // on what it sets up.
        LevelTest::SetUp();
        GameManager& g = build();
        g.pausePanel = &inactive("PausePanel", root.get());
        g.settingsPanel = &inactive("SettingsPanel", root.get());
        // The loop runs over pointers to the manager's fields and gives each its own inactive
        // object. They share the name "radio" but stay separate, so each one's state can be
        // checked alone.
        for (auto* radio :
             {&g.selectedLeftDrivePanel, &g.unselectedLeftDrivePanel, &g.selectedRightDrivePanel, &g.unselectedRightDrivePanel,
              &g.selectedSteering, &g.unSelectedSteering, &g.selectedArrows, &g.UnselectedArrows})
            *radio = &inactive("radio", root.get());
        g.fxSlider = &object("fx", root.get()).addComponent<engine::Slider>();
        for (auto* source :
             {&g.buttonclick, &g.horn1, &g.horn2, &g.horn3, &g.hornn, &g.pressureBrake, &g.busReverseSound, &g.backgroundSound})
            *source = sound("source");
        // Three separate clip objects, so the horn test can tell by comparing pointers which one
        // the shared source was given.
        g.hornClip1 = clip("horn one");
        g.hornClip2 = clip("horn two");
        g.hornClip3 = clip("horn three");
        g.horns = many("horn", 3);
        // The horns are switched on here so that hiding them later is a visible change.
        for (auto& h : g.horns) h->setActive(true);
        g.HeadLights = &inactive("HeadLights", root.get());
        g.ParkingHeadlights = &inactive("ParkingHeadlights", root.get());
        GameObject& lightButton = object("HeadLightButton", root.get());
        // The lights handler shows its state through the tint of this image, which the test reads
        // back with tintOf.
        lightButton.addComponent<engine::Image>();
        g.HeadLightbutton = &lightButton;
        GameObject& radioButton = object("RadioButton", root.get());
        radioButton.addComponent<engine::Image>();
        g.radioButton = &radioButton.addComponent<engine::Button>();
        g.StartEngineText = label("engineLabel");
        g.StartEngineImage = &object("engineImage", root.get()).addComponent<engine::Image>();
        g.LeftMbg = &inactive("LeftFrame", root.get());
        g.RightMbg = &inactive("RightFrame", root.get());
    }
    Ref<engine::AudioSource> sound(const std::string& name) {
        auto& s = object(name, root.get()).addComponent<engine::AudioSource>();
        s.clip = clip(name);
        return &s;
    }
    static std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = name;
        // The length is far beyond the time that a test runs, so a sound that is no longer playing
        // was stopped and did not just come to its end.
        c->length = 1000;
        return c;
    }
    // The bus's mirror views under its collision controller, as the controls find them.
    void mirrors() {
        GameObject& holder = inactive("MirrorHolder", root.get());
        auto& controller = holder.addComponent<busline::CarCollisionController>();
        GameObject& views = object("Mirrors", root.get());
        // The order of creation matters: the left view becomes child 0 and the right view child 1,
        // and the views are looked up by index.
        inactive("LeftView", &views);
        inactive("RightView", &views);
        controller.Mirrors = &views;
        // Called by hand because the controller sits on an inactive object. The tests reach the
        // controller through its static instance afterwards.
        controller.makeBusInPlay();
    }
    void drive(int mode = 0) {
        choose(0, mode, 6);
        startLevel();
        frames(1);
        // The clock is set going explicitly, so a test can tell a handler that stops it from one
        // that leaves it alone.
        clock->istimerstart = true;
    }
    bool playing(const Ref<engine::AudioSource>& s) { return s.deref().isPlaying(); }
    // Frozen and released are not opposites: a bus that is kinematic but still controllable is
    // neither. Each check therefore needs both halves of the state to have changed.
    bool frozen(GameObject& b) { return kinematic(b) && !vehicle(b).canControl; }
    bool released(GameObject& b) { return !kinematic(b) && vehicle(b).canControl; }
    // Silence means that the pitch and volume ranges are both set to zero, so this says nothing
    // about whether the engine's audio source is playing.
    bool silent(GameObject& b) {
        auto& v = vehicle(b);
        return v.minEngineSoundPitch == 0 && v.maxEngineSoundPitch == 0 && v.minEngineSoundVolume == 0 &&
               v.maxEngineSoundVolume == 0;
    }
    // These are the values that resume has to put back after a pause has zeroed them. They are
    // compared exactly, so the float literals must match those the manager assigns.
    bool normalSound(GameObject& b) {
        auto& v = vehicle(b);
        return v.minEngineSoundPitch == 0.65f && v.maxEngineSoundPitch == 1.65f && v.minEngineSoundVolume == 0.05f &&
               v.maxEngineSoundVolume == 0.6f;
    }
    engine::Color tintOf(const Ref<GameObject>& g) { return g->getComponent<engine::Image>()->color; }
};

// ---------------------------------------------------------------- pause

TEST_F(ControlsTest, PauseHoldsTheBusSilencesItAndShowsThePanelAfterAFifthOfASecond) {
    drive();
    // Starting from half speed shows that pausing sets the time scale to 1 instead of 0. The bus
    // is held by freezing it, and game time runs on while the panel's delay counts down.
    e().time().timeScale = 0.5;
    gm->onPauseButtonClick();
    EXPECT_EQ(e().time().timeScale, 1.0);
    EXPECT_TRUE(gm->pausebool);
    EXPECT_TRUE(active(gm->adssssss));
    EXPECT_TRUE(frozen(bus()));
    EXPECT_TRUE(silent(bus()));
    EXPECT_TRUE(playing(gm->buttonclick));
    EXPECT_FALSE(active(gm->pausePanel));
    // The two runs end at 0.15 and 0.25 seconds, one on each side of the panel's delay of 0.2.
    runFor(0.15);
    EXPECT_FALSE(active(gm->pausePanel));
    runFor(0.1);
    EXPECT_TRUE(active(gm->pausePanel));
    EXPECT_TRUE(clock->istimerstart);  // the clock flag is left alone on pause
}

TEST_F(ControlsTest, ResumeReleasesTheBusWithItsSoundAndSetsTheClockGoing) {
    drive();
    gm->onPauseButtonClick();
    // The wait is longer than the panel's delay, so the panel is up before resume and hiding it
    // can be seen.
    runFor(0.3);
    // The clock, the click sound and the time scale are all put into the wrong state, so each must
    // be set by resume itself and cannot be left over from before.
    clock->istimerstart = false;
    gm->buttonclick->stop();
    e().time().timeScale = 0;
    gm->onResumeButtonClick();
    EXPECT_EQ(e().time().timeScale, 1.0);
    EXPECT_TRUE(released(bus()));
    EXPECT_TRUE(normalSound(bus()));
    EXPECT_FALSE(gm->pausebool);
    EXPECT_FALSE(active(gm->pausePanel));
    EXPECT_TRUE(clock->istimerstart);
    EXPECT_TRUE(playing(gm->buttonclick));
}

TEST_F(ControlsTest, PauseAndResumeActOnTheParkingBusInParkingLevels) {
    // A first argument of 1 selects a parking level. Pause and resume must then act on the parking
    // bus at index 1 and not on the driving bus.
    choose(1, 0, 0, 2, 1);
    startLevel();
    frames(1);
    gm->onPauseButtonClick();
    EXPECT_TRUE(frozen(parkingBus(1)));
    EXPECT_TRUE(silent(parkingBus(1)));
    gm->onResumeButtonClick();
    EXPECT_TRUE(released(parkingBus(1)));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

// ---------------------------------------------------------------- settings

TEST_F(ControlsTest, TheRadiosSaveAtOnceAndShowTheirChoice) {
    drive();
    struct Case {
        const char* what;
        // A pointer to a member function lets one loop run all four handlers through the same
        // checks.
        void (GameManager::*click)();
        const char* key;
        int value;
        std::vector<Ref<GameObject>> shown, hidden;
    };
    GameManager& g = *gm;
    // Each choice shows its own selected picture and the unselected picture of its rival, and
    // hides the other two. Left drive and wheel are stored as 0, right drive and arrows as 1.
    const std::vector<Case> cases = {
        {"left",
         &GameManager::onLeftDriveRadioClick,
         keys::DriveModeToPlay,
         0,
         {g.selectedLeftDrivePanel, g.unselectedRightDrivePanel},
         {g.selectedRightDrivePanel, g.unselectedLeftDrivePanel}},
        {"right",
         &GameManager::onRightDriveRadioClick,
         keys::DriveModeToPlay,
         1,
         {g.selectedRightDrivePanel, g.unselectedLeftDrivePanel},
         {g.selectedLeftDrivePanel, g.unselectedRightDrivePanel}},
        {"wheel",
         &GameManager::onSteeringModeClick,
         keys::SteeringModeToPlay,
         0,
         {g.selectedSteering, g.UnselectedArrows},
         {g.selectedArrows, g.unSelectedSteering}},
        {"arrows",
         &GameManager::onArrowsModeClick,
         keys::SteeringModeToPlay,
         1,
         {g.selectedArrows, g.unSelectedSteering},
         {g.UnselectedArrows, g.selectedSteering}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 7 is neither of the two choices, so a handler that saves nothing is caught. The pictures
        // are also set to the reverse of what is expected, for the same reason.
        store().setInt(c.key, 7);
        for (auto& r : c.shown) r->setActive(false);
        for (auto& r : c.hidden) r->setActive(true);
        gm->buttonclick->stop();
        (g.*c.click)();
        EXPECT_EQ(store().getInt(c.key), c.value);
        for (auto& r : c.shown) EXPECT_TRUE(active(r));
        for (auto& r : c.hidden) EXPECT_FALSE(active(r));
        EXPECT_TRUE(playing(gm->buttonclick));
    }
}

TEST_F(ControlsTest, TheRadiosChangeNoControlsUntilThePanelCloses) {
    store().setInt(keys::DriveModeToPlay, 0);
    store().setInt(keys::SteeringModeToPlay, 1);
    drive();
    // The engine is started so that a control group is on screen. Left drive with arrows gives
    // controllableButtonsLeft, and the check that follows makes sure of it before anything is
    // switched.
    gm->enginestart();
    ASSERT_TRUE(active(gm->controllableButtonsLeft));
    gm->onSettingsClick();
    gm->onRightDriveRadioClick();
    gm->onSteeringModeClick();
    EXPECT_TRUE(active(gm->controllableButtonsLeft));
    EXPECT_FALSE(active(gm->steeringModeRight));
    // Closing the panel is what applies the saved values: right drive with the wheel replaces the
    // left arrows by steeringModeRight.
    gm->backFromSettingsPanel();
    EXPECT_FALSE(active(gm->controllableButtonsLeft));
    EXPECT_TRUE(active(gm->steeringModeRight));
}

TEST_F(ControlsTest, SettingsHoldTheBusAndTheClockButNotTime) {
    store().setInt(keys::DriveModeToPlay, 1);
    store().setInt(keys::SteeringModeToPlay, 0);
    drive();
    // Unlike pause, opening the settings leaves the time scale as it is, so half speed must still
    // be there afterwards.
    e().time().timeScale = 0.5;
    gm->onSettingsClick();
    EXPECT_TRUE(active(gm->settingsPanel));
    EXPECT_TRUE(frozen(bus()));
    EXPECT_FALSE(clock->istimerstart);
    EXPECT_EQ(e().time().timeScale, 0.5);
    // The radios show the saved choice.
    EXPECT_TRUE(active(gm->selectedRightDrivePanel));
    EXPECT_FALSE(active(gm->selectedLeftDrivePanel));
    EXPECT_TRUE(active(gm->selectedSteering));
    EXPECT_FALSE(active(gm->selectedArrows));

    gm->backFromSettingsPanel();
    EXPECT_FALSE(active(gm->settingsPanel));
    EXPECT_TRUE(released(bus()));
    EXPECT_TRUE(clock->istimerstart);
    EXPECT_TRUE(active(gm->steeringModeRight));
}

TEST_F(ControlsTest, SavedValuesOutsideTheChoicesLeaveThatPairOfRadiosAlone) {
    drive();
    // Stored after the level has started, so that the out-of-range value meets
    // checkDrivingPreference and not the level's own start.
    store().setInt(keys::DriveModeToPlay, 5);
    store().setInt(keys::SteeringModeToPlay, 1);
    // Both drive pictures are switched on, a state that no valid choice produces, so any change to
    // the pair would show. The steering pair has a valid value and must still be updated.
    gm->selectedLeftDrivePanel->setActive(true);
    gm->selectedRightDrivePanel->setActive(true);
    gm->checkDrivingPreference();
    EXPECT_EQ(store().getInt(keys::DriveModeToPlay), 5);  // never rewritten
    EXPECT_TRUE(active(gm->selectedLeftDrivePanel));
    EXPECT_TRUE(active(gm->selectedRightDrivePanel));
    EXPECT_TRUE(active(gm->selectedArrows));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

// ---------------------------------------------------------------- volume

TEST_F(ControlsTest, VolumeGoesToTheStoreAndTheListenerAndTheFxSliderOnlyMoves) {
    drive();
    gm->Sound(0.3f);
    EXPECT_FLOAT_EQ(store().getFloat(keys::Volume), 0.3f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.3f);
    // Setting the music volume also moves its slider, besides the store and the listener that
    // Sound is checked for above.
    gm->setMusicVolume(1);
    EXPECT_FLOAT_EQ(store().getFloat(keys::Volume), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
    EXPECT_FLOAT_EQ(gm->volumeSlider->value(), 1.0f);
    // The slider is moved to 1 first so that the 0 is a real change. The stored volume and the
    // listener must both stay at 1.
    gm->fxSlider->setValue(1);
    gm->setFxVolume(0);
    EXPECT_FLOAT_EQ(gm->fxSlider->value(), 0.0f);
    EXPECT_FLOAT_EQ(store().getFloat(keys::Volume), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
}

// ---------------------------------------------------------------- horns, brakes, radio

TEST_F(ControlsTest, HornsPlayThroughTheSharedSourceAndStopTheirOwn) {
    drive();
    gm->playHorn2();
    // The handler swaps the clip on the one shared source, so a new horn takes the place of the
    // last one there.
    EXPECT_EQ(gm->hornn->clip, gm->hornClip2);
    EXPECT_TRUE(playing(gm->hornn));
    gm->playHorn3();
    EXPECT_EQ(gm->hornn->clip, gm->hornClip3);
    // The separate horn sources are started directly. Stopping horn 1 must leave both horn 2 and
    // the shared source playing.
    gm->horn1->play();
    gm->horn2->play();
    gm->StopHorn1();
    EXPECT_FALSE(playing(gm->horn1));
    EXPECT_TRUE(playing(gm->horn2));
    EXPECT_TRUE(playing(gm->hornn));
    gm->hideHornsInParking();
    for (auto& h : gm->horns) EXPECT_FALSE(active(h));
}

TEST_F(ControlsTest, TheAirBrakeHissesAndTheReverseBeeperFollowsOnTheNextFrame) {
    drive();
    gm->handBrakeOn();
    EXPECT_TRUE(playing(gm->pressureBrake));
    // Stopped by hand, since the long clip would otherwise still be playing and releasing the
    // brake could not be shown to be silent.
    gm->pressureBrake->stop();
    gm->handBrakeOff();
    EXPECT_FALSE(playing(gm->pressureBrake));

    gm->playPressureBrake();
    EXPECT_TRUE(playing(gm->pressureBrake));
    // The hiss starts within the call but the beeper waits for the next frame, so it must still be
    // silent here.
    EXPECT_FALSE(playing(gm->busReverseSound));
    frames(1);
    EXPECT_TRUE(playing(gm->busReverseSound));
    gm->stopReverseSound();
    EXPECT_FALSE(playing(gm->busReverseSound));
}

TEST_F(ControlsTest, TheRadioButtonTogglesTheMusicAndItsTint) {
    drive();
    auto* image = gm->radioButton->getComponent<engine::Image>();
    gm->RadioButtonOn();
    ASSERT_TRUE(playing(gm->backgroundSound));
    // Despite its name this handler is a toggle: the first call stops the music and turns the
    // button red, the second starts it again and restores white.
    gm->RadioButtonOff();
    EXPECT_FALSE(playing(gm->backgroundSound));
    EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
    gm->RadioButtonOff();
    EXPECT_TRUE(playing(gm->backgroundSound));
    EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 1}));
}

// ---------------------------------------------------------------- lights, mirrors, labels

TEST_F(ControlsTest, HeadlightsToggleTheBusOfTheLevelTypeAndGreyTheButtonWhileOn) {
    drive();
    struct Case {
        int type;
        bool parking;
    };
    for (Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.type);
        // The level type is changed in the store while the level runs, and the next press has to
        // follow it. Each round ends with its lights off, so the second round starts with both
        // sets dark.
        store().setInt(keys::TypeToPlay, c.type);
        Ref<GameObject> lights = c.parking ? gm->ParkingHeadlights : gm->HeadLights;
        Ref<GameObject> other = c.parking ? gm->HeadLights : gm->ParkingHeadlights;
        gm->TurnOnAndOffHeadLights();
        EXPECT_TRUE(active(lights));
        EXPECT_FALSE(active(other));
        EXPECT_EQ(tintOf(gm->HeadLightbutton), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
        gm->TurnOnAndOffHeadLights();
        EXPECT_FALSE(active(lights));
        EXPECT_EQ(tintOf(gm->HeadLightbutton), (engine::Color{1, 1, 1, 1}));
    }
}

TEST_F(ControlsTest, TheMirrorButtonCyclesLeftRightBothNone) {
    mirrors();
    drive();
    engine::Transform& views = busline::CarCollisionController::_Instance->Mirrors->transform();
    auto left = [&] { return views.child(0)->gameObject().activeSelf(); };
    auto right = [&] { return views.child(1)->gameObject().activeSelf(); };
    struct Step {
        bool left, right;
    };
    // The fifth step repeats the first, which shows that the cycle of four wraps round instead of
    // stopping with both mirrors off.
    for (Step s : {Step{true, false}, Step{false, true}, Step{true, true}, Step{false, false}, Step{true, false}}) {
        gm->MirrorFun();
        EXPECT_EQ(left(), s.left);
        EXPECT_EQ(active(gm->LeftMbg), s.left);
        EXPECT_EQ(right(), s.right);
        EXPECT_EQ(active(gm->RightMbg), s.right);
    }
}

TEST_F(ControlsTest, MirrorsWithoutTheirTwoViewsAreOneErrorPerPress) {
    mirrors();
    drive();
    // Detaching the right view leaves a single child, so looking up child 1 fails.
    busline::CarCollisionController::_Instance->Mirrors->transform().child(1)->gameObject().transform().setParent(nullptr);
    auto& button = object("MirrorButton", root.get()).addComponent<engine::Button>();
    engine::EventCall call;
    call.target = Ref<engine::Object>(gm.get());
    // The handler is bound by name through the registry and run by a button press, so the failure
    // goes to the error log, where it can be counted.
    call.method = engine::Registry::global().find<GameManager>()->findMethod("MirrorFun");
    button.onClick.calls.push_back(call);
    button.press();
    EXPECT_EQ(errorCount(), 1);
    EXPECT_NE(errorsText().find("no child 1"), std::string::npos) << errorsText();
    // A first press would normally turn the left frame on. It stays off, so the failure comes
    // before that frame is switched.
    EXPECT_FALSE(active(gm->LeftMbg));
}

TEST_F(ControlsTest, TheEngineLabelAndTheBackCameraFlag) {
    drive();
    gm->OnSartEngineButtonClick();
    EXPECT_EQ(gm->StartEngineText->text, "START");
    EXPECT_EQ(gm->StartEngineImage->color, (engine::Color{0, 1, 0, 1}));
    gm->OnKillButtonClick();
    EXPECT_EQ(gm->StartEngineText->text, "STOP");
    EXPECT_EQ(gm->StartEngineImage->color, (engine::Color{1, 0, 0, 1}));
    // These two handlers change the label and its colour and do not touch the bus, so the engine
    // is still off after both calls.
    EXPECT_FALSE(vehicle(bus()).engineRunning);  // labels only

    gm->showBackCameraFunction();
    EXPECT_TRUE(gm->backCameraShown);
    gm->hideBackCamera();
    EXPECT_FALSE(gm->backCameraShown);
}

}  // namespace
