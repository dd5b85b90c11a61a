// In-level controls: pause, settings, volume, control side and steering, horns, lights,
// mirrors, radio, the engine label and the back camera. The driving itself is the vehicle
// controller's; these add the sounds, panels and saved settings around it.
#include "platform/components/audio.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include "level/game_manager.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

// Tints for button pictures: the head light button is grey while the lights are on and white while
// they are off; the radio button is white while playing and red when stopped.
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGreen{0, 1, 0, 1};

// An unset object, or one without an Image, is skipped, so a scene may leave the picture out.
void tint(const engine::Ref<engine::GameObject>& object, const engine::Color& color) {
    if (auto* g = object.get())
        if (auto* image = g->getComponent<engine::Image>())
            image->color = color;
}

void tint(const engine::Ref<engine::Image>& image, const engine::Color& color) {
    if (auto* i = image.get())
        i->color = color;
}

// A button's own picture: the graphic it tints, or else the image on its object.
engine::Image* imageOf(engine::Button& button) {
    if (auto* graphic = button.targetGraphic.get())
        return graphic;
    return button.getComponent<engine::Image>();
}

// The clip goes in before play(), which sounds whatever clip the source holds at that moment.
void playClip(const engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip) {
    if (auto* s = source.get()) {
        s->clip = clip;
        s->play();
    }
}

}  // namespace

// ---------------------------------------------------------------- pause and settings

void GameManager::onPauseButtonClick() {
    startSequence(pauseSequence(), "pauseSequence");
    play(buttonclick);
}

// The game pauses by holding the bus, not by stopping time: the ad loading panel that
// opens with it needs time to run. The level clock holds on isPaused instead.
engine::Sequence GameManager::pauseSequence() {
    // Set before the wait below, so the clock is already held while the pause panel is still to
    // come.
    isPaused = true;
    TimeManage(1);
    stopCarSound();
    // The reason flag must be up before the ad loading panel opens, because that panel reads it to
    // know why it was shown.
    pausebool = true;
    show(adssssss);
    freezeBus(currentLevelBus());
    co_await engine::seconds(0.2);
    show(pausePanel);
}

// Undoes pauseSequence(): sounds back, bus released and both pause flags cleared.
// currentLevelBus() picks the bus by level type, so the same code serves driving and parking
// levels.
void GameManager::onResumeButtonClick() {
    TimeManage(1);
    playCarSounds();
    releaseBus(currentLevelBus());
    pausebool = false;
    isPaused = false;
    hide(pausePanel);
    setLevelTimerRunning(true);
    play(buttonclick);
}

void GameManager::onSettingsClick() {
    // Brings the radios in line with the saved choice before the panel appears.
    checkDrivingPreference();
    show(settingsPanel);
    freezeBus(currentLevelBus());
    // Unlike the pause, settings stop the clock through its run flag and leave isPaused alone.
    setLevelTimerRunning(false);
    play(buttonclick);
}

void GameManager::backFromSettingsPanel() {
    hide(settingsPanel);
    // Applies the saved side and steering to the layout now that the player has finished choosing.
    checkDrivingModePreference();
    releaseBus(currentLevelBus());
    // This restores only the run flag; while isPaused is set, the clock still holds.
    setLevelTimerRunning(true);
    play(buttonclick);
}

// ---------------------------------------------------------------- volume

void GameManager::Sound(float i) {
    engine::store().setFloat(keys::Volume, i);
    engine::AudioListener::volume = i;
}

// Writes the same stored value and listener volume as Sound(), so it affects more than the music.
// The argument is an int, so only whole volumes such as 0 or 1 can be set this way; the slider is
// then moved to match.
void GameManager::setMusicVolume(int valueToSet) {
    const float v = static_cast<float>(valueToSet);
    engine::store().setFloat(keys::Volume, v);
    engine::AudioListener::volume = v;
    if (auto* slider = volumeSlider.get())
        slider->setValue(v);
}

void GameManager::setFxVolume(int valueToSet) {
    if (auto* slider = fxSlider.get())
        slider->setValue(static_cast<float>(valueToSet));
}

// ---------------------------------------------------------------- control side and steering
// The radios only save the choice; the layout changes when the settings panel closes.

void GameManager::onLeftDriveRadioClick() {
    // The store holds 0 for left and 1 for right. Each side has a selected and an unselected
    // picture, and the four calls below swap them so that exactly one side looks chosen.
    engine::store().setInt(keys::DriveModeToPlay, 0);
    show(selectedLeftDrivePanel);
    show(unselectedRightDrivePanel);
    hide(selectedRightDrivePanel);
    hide(unselectedLeftDrivePanel);
    play(buttonclick);
}

void GameManager::onRightDriveRadioClick() {
    engine::store().setInt(keys::DriveModeToPlay, 1);
    show(selectedRightDrivePanel);
    show(unselectedLeftDrivePanel);
    hide(selectedLeftDrivePanel);
    hide(unselectedRightDrivePanel);
    play(buttonclick);
}

void GameManager::onSteeringModeClick() {
    // Here 0 stands for the steering wheel and 1 for the arrows, with the same swap of picture
    // pairs as the drive side.
    engine::store().setInt(keys::SteeringModeToPlay, 0);
    show(selectedSteering);
    show(UnselectedArrows);
    hide(selectedArrows);
    hide(unSelectedSteering);
    play(buttonclick);
}

void GameManager::onArrowsModeClick() {
    engine::store().setInt(keys::SteeringModeToPlay, 1);
    show(selectedArrows);
    show(unSelectedSteering);
    hide(UnselectedArrows);
    hide(selectedSteering);
    play(buttonclick);
}

// Replays the saved choices through the click handlers, so the pictures are switched in one place
// only. Each handler also writes the same value back and plays the click sound. A stored value
// other than 0 or 1 leaves that pair of pictures as it was.
void GameManager::checkDrivingPreference() {
    switch (stored(keys::DriveModeToPlay)) {
        case 0:
            onLeftDriveRadioClick();
            break;
        case 1:
            onRightDriveRadioClick();
            break;
        default:
            break;
    }
    switch (stored(keys::SteeringModeToPlay)) {
        case 0:
            onSteeringModeClick();
            break;
        case 1:
            onArrowsModeClick();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- horns and brakes

void GameManager::playHorn1() {
    // The three horns share one source, so pressing another horn replaces the clip of the one
    // before.
    playClip(hornn, hornClip1);
}

void GameManager::playHorn2() {
    playClip(hornn, hornClip2);
}

void GameManager::playHorn3() {
    playClip(hornn, hornClip3);
}

void GameManager::StopHorn1() {
    stop(horn1);
}

void GameManager::StopHorn2() {
    stop(horn2);
}

void GameManager::StopHorn3() {
    stop(horn3);
}

void GameManager::hideHornsInParking() {
    for (const auto& horn : horns) hide(horn);
}

void GameManager::handBrakeOn() {
    play(pressureBrake);
}

// Releasing the hand brake makes no sound; the brake itself is the vehicle's input.
void GameManager::handBrakeOff() {}

void GameManager::playPressureBrake() {
    startSequence(pressureBrakeThenReverse(), "pressureBrakeThenReverse");
}

engine::Sequence GameManager::pressureBrakeThenReverse() {
    play(pressureBrake);
    // The reversing sound starts one frame after the brake; they are separate sources, so the
    // brake can play on beneath it.
    co_await engine::nextFrame();
    play(busReverseSound);
}

void GameManager::stopReverseSound() {
    stop(busReverseSound);
}

// ---------------------------------------------------------------- lights, mirrors, radio

void GameManager::TurnOnAndOffHeadLights() {
    engine::GameObject& lights = isParking() ? ParkingHeadlights.deref() : HeadLights.deref();
    // The new state comes from the lamp object itself, not from a separate flag, so the toggle
    // stays right if other code has switched the lights.
    const bool on = !lights.activeSelf();
    lights.setActive(on);
    tint(HeadLightbutton, on ? kGrey : kWhite);
}

// Each press moves on: left, right, both, none.
void GameManager::MirrorFun() {
    engine::GameObject& mirrors = level::busFittings.require().mirrors().deref();
    auto view = [&](int index) -> engine::GameObject& {
        engine::Transform* child = mirrors.transform().child(index);
        // Child order is part of the prefab's contract, so a missing view is reported with the
        // mirrors' path and the index.
        if (!child)
            throw engine::MissingReference("Mirrors " + mirrors.path() + " has no child " + std::to_string(index) +
                                           " (0 is the left view, 1 the right one)");
        return child->gameObject();
    };
    // Both views are looked up before anything is switched. If either is missing, the throw leaves
    // the pictures and tempCamInt unchanged.
    engine::GameObject& left = view(0);
    engine::GameObject& right = view(1);
    // Each view and its background change together, so no empty frame is left on screen.
    auto showPair = [&](bool showLeft, bool showRight) {
        left.setActive(showLeft);
        setActive(LeftMbg, showLeft);
        right.setActive(showRight);
        setActive(RightMbg, showRight);
    };
    // tempCamInt holds the step the next press will take, not the one on show. From 0, the first
    // press shows the left view and stores 1; the fourth finds 3, hides both and stores 0, so the
    // fifth shows the left view again.
    switch (tempCamInt) {
        case 0:
            showPair(true, false);
            tempCamInt = 1;
            break;
        case 1:
            showPair(false, true);
            tempCamInt = 2;
            break;
        case 2:
            showPair(true, true);
            tempCamInt = 3;
            break;
        case 3:
            showPair(false, false);
            tempCamInt = 0;
            break;
        default:
            break;
    }
}

void GameManager::RadioButtonOn() {
    play(backgroundSound);
}

void GameManager::RadioButtonOff() {
    // The source is required, while the button picture is optional: without it the sound still
    // toggles and only the colour change is skipped.
    engine::AudioSource& radio = backgroundSound.deref();
    engine::Image* image = radioButton ? imageOf(*radioButton) : nullptr;
    // Works as a toggle in spite of its name, and asks the source whether it is playing. After
    // RadioButtonOn(), or music started elsewhere, the next press therefore stops it.
    if (radio.isPlaying()) {
        radio.stop();
        if (image)
            image->color = kRed;
    } else {
        if (image)
            image->color = kWhite;
        radio.play();
    }
}

// ---------------------------------------------------------------- engine label, back camera
// The labels only; the dashboard's Start button runs the engine.

void GameManager::OnSartEngineButtonClick() {
    setText(StartEngineText, "START");
    tint(StartEngineImage, kGreen);
}

void GameManager::OnKillButtonClick() {
    tint(StartEngineImage, kRed);
    setText(StartEngineText, "STOP");
}

void GameManager::showBackCameraFunction() {
    startSequence(showBackCamera(), "showBackCamera");
}

engine::Sequence GameManager::showBackCamera() {
    // Raised before the wait, so hideBackCamera() can clear it during that second and nothing
    // after the wait raises it again.
    backCameraShown = true;
    co_await engine::seconds(1);
}

void GameManager::hideBackCamera() {
    backCameraShown = false;
}

}  // namespace busline
