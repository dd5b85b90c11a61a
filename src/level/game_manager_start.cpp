// Level start: creation, scene start, the two openings, the beach start, skipping a
// cut-scene, the control layout, the engine-sound profiles and the two timed panels.
//   creation, scene start          awake, start (environment, bus, which opening)
//   shared start steps             placing buses, the parking bus and camera, music,
//                                  fuel pumps, levelReset, parkingSetUp
//   the openings                   cutscene, nocutscene, startBeachLvl
//   skipping a cut-scene           SkipCs, SkipCsReward, SkipBeachCS, SetCutsceneSpeed
//   operations the timelines call  Gameplayy, levelON, enginestart, iskinimaticPlayer,
//                                  the fade and challan panels, the start objective
//   control layout                 checkDrivingModePreference
//   engine-sound profiles          stopCarSound, playCarSounds, playDimCarSound
//   the bus in play                currentLevelBus, freezeBus, releaseBus
#include <cstdint>
#include <string>

#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/camera.h"
#include "platform/components/renderer.h"
#include "platform/components/rigidbody.h"
#include "platform/components/timeline.h"
#include "platform/controls/keyboard.h"
#include "platform/services/application.h"
#include "platform/traffic/music_playlist.h"
#include "platform/traffic/waypoint_mover.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_settings.h"

#include "level/game_manager.h"
#include "level/level_ads.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

// Null when the bus carries no controller. Callers that go on to use the result test it first;
// setPlayerVehicle hands it to the camera as it is.
engine::VehicleController* vehicleOf(engine::GameObject& bus) {
    return bus.getComponent<engine::VehicleController>();
}

engine::MusicPlaylist* musicPlayer() {
    return engine::Engine::current().findObjectOfType<engine::MusicPlaylist>();
}

// The count goes through the Application system when the engine has one, and is otherwise written
// straight to the engine's time settings.
void setVSyncOff() {
    if (engine::Engine::current().system<engine::Application>())
        engine::application::setVSyncCount(0);
    else
        engine::time().vSyncCount = 0;
}

// Without an Application system this does nothing, and the device's own sleep setting stands.
void setNeverSleep() {
    if (engine::Engine::current().system<engine::Application>())
        engine::application::setSleepTimeout(engine::Application::kNeverSleep);
}

}  // namespace

// ---------------------------------------------------------------- creation, scene start

void GameManager::awake() {
    // The keyboard's horn, doors and pause keys do what this level's buttons do.
    auto& keyboard = engine::KeyHandlers::current();
    keyboard.take(engine::KeyAction::Horn, *this, "GameManager.playHorn1", [this] { playHorn1(); });
    keyboard.take(engine::KeyAction::Doors, *this, "GameManager.toggleDoors", [this] { toggleDoors(); });
    keyboard.take(engine::KeyAction::Pause, *this, "GameManager.onPauseButtonClick", [this] { onPauseButtonClick(); });
    setVSyncOff();
    hide(drvcanvas);
    // The first controller to wake registers itself; a later one leaves it in place while it is
    // still set. iskinimaticPlayer relies on this to choose whose bus it works on.
    if (!instance)
        instance = this;
}

// Sets the scene in a fixed order: environment, bus at its start pose, CurrentBus, and only then
// the opening, whose sequence may use all of these.
void GameManager::start() {
    level_ads::showLevelBanners();

    if (isParking()) {
        show(pickSaved(parkingLevels, keys::ParkingLevelToPlay, "parkingLevels"));
        placeParkingBus();
    } else {
        // These panels stay hidden through an opening. Gameplayy, nocutscene or startBeachLvl
        // shows them once the player is to drive.
        hide(drvcanvaspanels);
        switch (storedMode()) {
            case static_cast<int>(Mode::Day):
                show(DayEnv);
                if (auto* music = musicPlayer()) {
                    music->clearPlaylist();
                    music->setLoadFromResources(true);
                }
                break;
            case static_cast<int>(Mode::Snow):
                show(SnowEnv);
                if (auto* music = musicPlayer())
                    music->setLoadFromResources(false);
                break;
            case static_cast<int>(Mode::Night):
                show(NightEnv);
                engine::Engine::current().instantiateResource("RigidProbs");
                break;
            case static_cast<int>(Mode::Beach):
                show(DayEnv);
                // The beach level is shown here because this method starts no opening for it. In
                // the other road modes the opening or levelON shows the level.
                show(pickSaved(levels, keys::LevelToPlay, "levels"));
                break;
            default:  // Autumn has no environment object of its own
                break;
        }
        // The saved index counts from 0 and the label from 1, so index 4 reads "Level No 5".
        // Widening to 64 bits before adding 1 keeps the largest int from overflowing.
        setText(levelNumberText, "Level No " + std::to_string(std::int64_t{levelIndex()} + 1));
        engine::GameObject& bus = pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay");
        // The bus is moved while start has not yet switched it on, so it goes live already
        // standing at the level's start pose.
        placeAt(bus, pickSaved(taxiStartPositions, keys::LevelToPlay, "taxiStartPositions"));
        bus.setActive(true);
        setPlayerVehicle(bus);
    }

    // The boarding steps and the door bool reach the bus through this field. It is taken from
    // carToPlay in parking too, while the bus driven there comes from parkingBusToPlay.
    CurrentBus = &pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay");

    // Tested outside the road branch above, so a parking level also gets the grey light when the
    // saved mode is Night.
    if (storedMode() == static_cast<int>(Mode::Night))
        engine::RenderSettings::ambientLight = engine::Color{0.5f, 0.5f, 0.5f, 1};

    // Parking is tested first, so the saved mode and level cannot send it to a cut-scene. Of the
    // other modes, all but Beach play a cut-scene for indices 0 to 4 and start directly from 5 on.
    if (isParking()) {
        startSequence(nocutscene(), "nocutscene");
    } else if (storedMode() == static_cast<int>(Mode::Beach)) {
        // The beach opening belongs to the level's cut-scene manager.
    } else if (levelIndex() <= 4) {
        startSequence(cutscene(), "cutscene");
    } else {
        startSequence(nocutscene(), "nocutscene");
    }
}

// ---------------------------------------------------------------- shared start steps

void GameManager::placeAt(engine::GameObject& object, const engine::Transform& pose) {
    // Only position and rotation are copied; the object keeps its own scale.
    object.transform().setPosition(pose.position());
    object.transform().setEulerAngles(pose.eulerAngles());
}

void GameManager::setPlayerVehicle(engine::GameObject& bus) {
    engine::GameObject& rig = drvCamera.deref();
    auto* camera = rig.getComponent<engine::VehicleCamera>();
    if (!camera) {
        engine::logWarning("GameManager: drvCamera " + rig.path() + " has no VehicleCamera");
        return;
    }
    // A bus without a controller passes null here.
    camera->setPlayerVehicle(vehicleOf(bus));
}

// Runs from start and again from parkingSetUp(false), so it has to stay repeatable: each run puts
// the bus back on its start pose and sets the same limits.
void GameManager::placeParkingBus() {
    engine::GameObject& bus = pickSaved(parkingBusToPlay, keys::BusToPlayInGame, "parkingBusToPlay");
    placeAt(bus, pickSaved(busParkingStartPosition, keys::ParkingLevelToPlay, "busParkingStartPosition"));
    bus.setActive(true);
    if (auto* vehicle = vehicleOf(bus))
        vehicle->setMaxSpeed(60);
    // The driving camera's draw distances are for open roads; the parking lot is small.
    engine::Transform* cameraHolder = nullptr;
    // The camera sits two levels below the rig, at first child of first child. Each step is
    // checked, so a rig built differently ends in the warning and the bus is still set up.
    if (auto* rig = drvCamera.get())
        if (auto* first = rig->transform().child(0))
            cameraHolder = first->child(0);
    if (cameraHolder) {
        if (auto* camera = cameraHolder->gameObject().getComponent<engine::Camera>())
            camera->farClipPlane = 500;
        if (auto* far = cameraHolder->gameObject().getComponent<ParkingOff>())
            far->switchOffForParking();
    } else {
        engine::logWarning("GameManager: drvCamera has no camera under its first child's first child");
    }
    setPlayerVehicle(bus);
}

void GameManager::playMusic() {
    if (auto* music = musicPlayer())
        music->play();
}

// Parking levels return before the preference is looked at. The openings call this after
// levelReset, which may have rewritten or erased the saved values.
void GameManager::hideFuelPumpsIfUnlimited() {
    if (isParking() || stored(keys::UnlimitedFuel) != 1)
        return;
    for (const auto& pump : FuelPumpsTriggers) hide(pump);
}

// Clears what a previous run of the level left behind and applies the saved volume to both the
// listener and the slider. The two openings pass true; startBeachLvl passes false, which leaves
// the saved selection untouched.
void GameManager::levelReset(bool withPresets) {
    paidStops().tollPaid = false;
    LevelFixedReward = 50;
    RemainingTime = 0;
    float volume = engine::store().getFloat(keys::Volume);
    engine::AudioListener::volume = volume;
    if (auto* slider = volumeSlider.get())
        slider->setValue(volume);
    if (!withPresets)
        return;
    // Replaces the saved selection with this object's own fields. Lookups by saved key made after
    // this point, such as the level and bus in nocutscene, follow the new values.
    if (customLevels) {
        engine::SavedStore& store = engine::store();
        store.setInt(keys::TypeToPlay, typeToPlay);
        store.setInt(keys::LevelToPlay, levelToPlay);
        store.setInt(keys::ParkingLevelToPlay, parkingLevelToPlay);
        store.setInt(keys::ModeToPlay, modeToPlay);
        store.setInt(keys::BusToPlayInGame, carsToPlay);
        store.setInt(keys::LevelsCompleted, numberOfLevelsCompleted);
    }
    // Runs last, so with both flags set the presets just written are erased as well. The volume
    // was read before this and stays applied for the session.
    if (deleteAllPreferences)
        engine::store().deleteAll();
}

// Shared by both openings. With true it also finds the background music and draws a driver; with
// false it places the bus instead. The control layout is applied once either way, only at a
// different point.
void GameManager::parkingSetUp(bool cutsceneVersion) {
    if (cutsceneVersion) {
        checkDrivingModePreference();
        engine::GameObject* music = engine::findWithTag("Background Music");
        backgroundSound = music ? music->getComponent<engine::AudioSource>() : nullptr;
    }
    engine::GameObject& plane = pickSaved(parkingPlanes, keys::ParkingLevelToPlay, "parkingPlanes");
    // The upper bound is exclusive, so three materials give 0, 1 or 2, which are the valid
    // indices.
    int drawn = engine::random().range(0, static_cast<int>(planeMaterials.size()));
    const auto& material = engine::at(planeMaterials, drawn, "planeMaterials");
    if (auto* renderer = plane.getComponent<engine::Renderer>())
        renderer->setMaterial(material);
    else
        engine::logWarning("GameManager: parking plane " + plane.path() + " has no Renderer");
    cancelInvoke();
    if (!cutsceneVersion)
        checkDrivingModePreference();
    hide(resetbutton);
    // The count and its label are set separately; change the 4 in both places.
    lives = 4;
    show(livesPanel);
    setText(livesText, "4");
    show(mobileDrag);
    hide(timerPanel);
    setNeverSleep();
    if (cutsceneVersion) {
        // Draws 0 to 4, so drivers needs at least five entries.
        randomNumberForDrivers = engine::random().range(0, 5);
        show(pickLive(drivers, randomNumberForDrivers, "drivers"));
    }
    TimeManage(1);
    levelTimeReward = 0;
    show(pickSaved(parkingLevels, keys::ParkingLevelToPlay, "parkingLevels"));
    if (cutsceneVersion)
        setText(levelNumberText, "Level No" + std::to_string(std::int64_t{parkingIndex()} + 1));
    if (!cutsceneVersion)
        placeParkingBus();
    // Parking starts its clock here at once. On the road the clock waits for the OK button of an
    // objective panel.
    setLevelTimerRunning(true);
}

// ---------------------------------------------------------------- the openings

engine::Sequence GameManager::cutscene() {
    if (levelIndex() == 0)
        show(HandOnStart);
    // May write preset values, so the level index read below can differ from the one tested above.
    levelReset(true);
    if (!isParking()) {
        TimeManage(1);
        levelTimeReward = 0;
        stopCarSound();
        checkDrivingModePreference();
        hide(drvCamera);
        // This opening is timed here and not by its timeline. It runs at half speed for 16 s,
        // which covers 8 s of timeline at time scale 1, and then the driving camera and the level
        // take over.
        if (levelIndex() == 3) {
            // Held as a Ref because it is used again after the wait; a plain reference would
            // dangle if the object were destroyed meanwhile.
            GameObjectRef opening = &pickLive(CUTSCENES, 3, "CUTSCENES");
            show(opening);
            SetCutsceneSpeed(0.5f);
            co_await engine::seconds(16);
            show(drvCamera);
            hide(opening);
            show(pickLive(levels, 3, "levels"));
        } else if (levelIndex() <= 4) {
            // From here the cut-scene's timeline starts the level through the scene-bound
            // operations (Gameplayy, levelON, enginestart, ...).
            show(pickSaved(CUTSCENES, keys::LevelToPlay, "CUTSCENES"));
        }
    } else {
        parkingSetUp(true);
    }
    if (auto* lights = HeadLights.get(); lights && lights->activeSelf())
        if (auto* button = HeadLightbutton.get())
            if (auto* image = button->getComponent<engine::Image>())
                image->color = engine::Color{0.5f, 0.5f, 0.5f, 1};
    hideFuelPumpsIfUnlimited();
}

engine::Sequence GameManager::nocutscene() {
    // Everything below runs a frame later, when start has finished placing the bus and setting
    // CurrentBus.
    co_await engine::nextFrame();
    show(drvCamera);
    if (levelIndex() == 0)
        show(HandOnStart);
    levelReset(true);
    if (!isParking()) {
        TimeManage(1);
        levelTimeReward = 0;
        stopCarSound();
        show(pickSaved(levels, keys::LevelToPlay, "levels"));
        show(drvCamera);
        // Looked up again and not carried over from start, because levelReset may have saved
        // another bus index.
        engine::GameObject& bus = pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay");
        bus.setActive(true);
        setPlayerVehicle(bus);
        show(canvas);
        show(drvcanvaspanels);
        playMusic();
    } else {
        parkingSetUp(false);
    }
    hideFuelPumpsIfUnlimited();
}

// Takes over where start stops for the Beach mode: the environment, level and bus pose are already
// set, so only the camera, counters, engine, canvas and music remain.
void GameManager::startBeachLvl() {
    show(drvCamera);
    levelReset(false);
    TimeManage(1);
    levelTimeReward = 0;
    stopCarSound();
    engine::GameObject& bus = pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay");
    bus.setActive(true);
    setPlayerVehicle(bus);
    if (auto* vehicle = vehicleOf(bus))
        vehicle->startEngine();
    show(canvas);
    show(drvcanvaspanels);
    playMusic();
}

// ---------------------------------------------------------------- skipping a cut-scene

void GameManager::SkipCs() {
    // The fade panel goes up first and hides the change to the driving view behind it; it takes
    // itself down after 2 s.
    FadePanelfun();
    Gameplayy();
    levelON();
    playMusic();
    if (isParking())
        return;
    const int mode = storedMode();
    const int level = levelIndex();
    // These openings follow a scripted car: it is sent on to the end of its drive.
    if ((mode == static_cast<int>(Mode::Night) && level == 0) || (mode == static_cast<int>(Mode::Day) && level == 1) ||
        (mode == static_cast<int>(Mode::Snow) && level == 1)) {
        engine::GameObject& car = carsc.deref();
        if (auto* mover = car.getComponent<engine::WaypointMover>())
            mover->currentWaypoint = 12;
        if (auto* animator = car.getComponent<engine::Animator>())
            animator->setEnabled(true);
        if (auto* s = csrsourc.get())
            s->setEnabled(false);
        if (auto* s = ambucsrsourc.get())
            s->setEnabled(false);
        // Leaves before the hide below, so the cut-scene object stays active for the car to finish
        // its drive.
        return;
    }
    hide(pickSaved(CUTSCENES, keys::LevelToPlay, "CUTSCENES"));
}

void GameManager::SkipCsReward() {
    // The callback may run long after this call, when the level could be gone. The Ref then yields
    // null and the skip does nothing, where a captured this would dangle.
    Ref<GameManager> self(this);
    auto skip = [self] {
        if (auto* level = self.get())
            level->SkipCs();
    };
    // The same callback is passed for both outcomes, so the result of the video makes no
    // difference to the skip.
    if (!level_ads::showRewardedWithLoading(skip, skip)) {
        // The skip is granted whether or not a video is watched; without the facade
        // there is simply no video first.
        engine::logWarning("GameManager: no ad facade for the skip video; skipping the cut-scene at once");
        SkipCs();
    }
}

void GameManager::SkipBeachCS() {
    CutsceneParts* manager = level::cutsceneParts.get();
    if (!manager) {
        engine::logWarning("GameManager: no LevelCutsceneManager to skip the beach cut-scene");
        return;
    }
    manager->setOpeningOn(true);
    engine::GameObject& opening = manager->opening().deref();
    // Jumps to a tenth of a second before the end, for example 29.9 in a 30 s timeline, so the
    // opening still runs out by itself and is not cut off.
    if (auto* timeline = opening.getComponent<engine::PlayableDirector>())
        timeline->setTime(static_cast<double>(timeline->duration) - 0.1);
    else
        engine::logWarning("GameManager: the beach opening " + opening.path() + " has no PlayableDirector");
}

// A speed of 1 is normal and 0.5 is half. The director is looked up by the saved level, so that
// index must have an entry in the director list.
void GameManager::SetCutsceneSpeed(float speed) {
    engine::PlayableDirector& timeline = pickSaved(director, keys::LevelToPlay, "director");
    timeline.timeUpdateMode = engine::DirectorUpdateMode::GameTime;
    timeline.setRootSpeed(speed);
}

// ---------------------------------------------------------------- operations the timelines call

void GameManager::Gameplayy() {
    show(canvas);
    show(drvcanvaspanels);
    show(drvCamera);
    // Gives only the rigidbody back to physics. Whether the driver may control the bus is a
    // separate flag, set by freezeBus and releaseBus.
    iskinimaticPlayer(false);
}

void GameManager::levelON() {
    show(pickSaved(levels, keys::LevelToPlay, "levels"));
}

void GameManager::PlayerOnOff(bool b) {
    pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay").setActive(b);
}

void GameManager::enginestart() {
    // Hidden since awake, so the driving controls first appear when the engine starts.
    show(drvcanvas);
    checkDrivingModePreference();
    if (auto* vehicle = vehicleOf(pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay")))
        vehicle->startEngine();
}

void GameManager::iskinimaticPlayer(bool k) {
    // Always the registered controller's bus, whichever controller is asked.
    GameManager* owner = instance ? instance.get() : this;
    engine::GameObject& bus = pickSaved(owner->carToPlay, keys::BusToPlayInGame, "carToPlay");
    if (auto* body = bus.getComponent<engine::Rigidbody>())
        body->isKinematic = k;
    else
        engine::logWarning("GameManager: bus " + bus.path() + " has no Rigidbody");
}

// Scales game time: 0 stops it and 1 runs it normally. It is a global setting, so a caller that
// stops time must also start it again.
void GameManager::TimeManage(float t) {
    engine::time().timeScale = t;
}

void GameManager::FadePanelfun() {
    startSequence(fadePanelSequence(), "fadePanelSequence");
}

void GameManager::cahllanPanelfun() {
    startSequence(cahllanPanelSequence(), "cahllanPanelSequence");
}

engine::Sequence GameManager::fadePanelSequence() {
    if (auto* panel = FadePanel.get())
        panel->gameObject().setActive(true);
    co_await engine::seconds(2);
    // Fetched afresh, since the panel may have been destroyed during the wait.
    if (auto* panel = FadePanel.get())
        panel->gameObject().setActive(false);
}

engine::Sequence GameManager::cahllanPanelSequence() {
    TimeManage(0);
    show(cahllanPanel);
    // Must be a real-time wait: the time scale is 0 here, so a wait in game time would never end
    // and the game would stay stopped.
    co_await engine::realSeconds(1.5);
    hide(cahllanPanel);
    // Sets the scale to 1 whatever it was before the panel came up.
    TimeManage(1);
}

void GameManager::onStartGameObjectiveOkButtonClick() {
    hide(startGameObjectivePanel);
    playCarSounds();
    setLevelTimerRunning(true);
}

// ---------------------------------------------------------------- control layout

void GameManager::checkDrivingModePreference() {
    // All four clusters are hidden first so that switching layouts leaves no old one on screen. If
    // the saved pair matches no row, all of them stay hidden.
    hide(controllableButtonsLeft);
    hide(controllableButtonsRight);
    hide(steeringModeLeft);
    hide(steeringModeRight);

    // One row per pair of side and steering choice. The numbers are indices into
    // controllableButtonsToAssign, which therefore needs 18 entries, 0 to 17, in this exact order.
    struct Layout {
        int side, steering;
        const GameObjectRef* cluster;
        engine::MobileController type;
        int gas, brake, right, left, wheel, handbrake;  // -1: not assigned
    };
    const Layout layouts[] = {
        {0, 1, &controllableButtonsLeft, engine::MobileController::TouchScreen, 0, 1, 2, 3, -1, 14},
        {1, 1, &controllableButtonsRight, engine::MobileController::TouchScreen, 4, 5, 6, 7, -1, 15},
        {0, 0, &steeringModeLeft, engine::MobileController::SteeringWheel, 8, 9, -1, -1, 10, 16},
        {1, 0, &steeringModeRight, engine::MobileController::SteeringWheel, 11, 12, -1, -1, 13, 17},
    };
    const int side = stored(keys::DriveModeToPlay);
    const int steering = stored(keys::SteeringModeToPlay);
    // The four pairs differ, so at most one row matches. Side 1 with steering 0 shows
    // steeringModeRight and assigns gas 11, brake 12, wheel 13 and handbrake 17.
    for (const Layout& l : layouts) {
        if (l.side != side || l.steering != steering)
            continue;
        show(*l.cluster);
        engine::VehicleSettings::setMobileController(l.type);
        engine::MobileControls* controls = canvas ? canvas->getComponent<engine::MobileControls>() : nullptr;
        // The cluster is already visible and the controller type set by now; only the linking of
        // buttons to roles is given up.
        if (!controls) {
            engine::logWarning("GameManager: canvas has no MobileControls to assign the driving controls to");
            return;
        }
        auto assign = [&](engine::MobileControlRole role, int index) {
            // A role marked -1 is skipped and not cleared, so whatever was assigned to it earlier
            // stays.
            if (index >= 0)
                controls->assign(role, &pickLive(controllableButtonsToAssign, index, "controllableButtonsToAssign"));
        };
        assign(engine::MobileControlRole::Gas, l.gas);
        assign(engine::MobileControlRole::Brake, l.brake);
        assign(engine::MobileControlRole::Right, l.right);
        assign(engine::MobileControlRole::Left, l.left);
        assign(engine::MobileControlRole::SteeringWheel, l.wheel);
        assign(engine::MobileControlRole::Handbrake, l.handbrake);
        return;
    }
}

// ---------------------------------------------------------------- engine-sound profiles

void GameManager::applySoundProfile(engine::GameObject& bus, float minPitch, float maxPitch, float minVolume, float maxVolume) {
    if (auto* vehicle = vehicleOf(bus))
        vehicle->setEngineSoundRange(minPitch, maxPitch, minVolume, maxVolume);
}

void GameManager::stopCarSound() {
    // Zero pitch and volume silence the engine without switching it off, so playCarSounds can
    // bring it back just by setting the range again.
    applySoundProfile(currentLevelBus(), 0, 0, 0, 0);
    stop(busReverseSound);
}

void GameManager::playCarSounds() {
    applySoundProfile(drivingBus(), 0.65f, 1.65f, 0.05f, 0.6f);
}

void GameManager::playDimCarSound() {
    // Each value is a quarter of the one in playCarSounds, for example 1.65 / 4 = 0.4125; keep the
    // two in step. firstTriggerObjectiveOk holds this level for 7 s and then returns to the full
    // one.
    applySoundProfile(drivingBus(), 0.1625f, 0.4125f, 0.0125f, 0.15f);
}

// ---------------------------------------------------------------- the bus in play

engine::GameObject& GameManager::currentLevelBus() const {
    // Looked up on each call and not cached, so it follows a change of the saved bus or mode.
    if (isParking())
        return pickSaved(parkingBusToPlay, keys::BusToPlayInGame, "parkingBusToPlay");
    return pickSaved(carToPlay, keys::BusToPlayInGame, "carToPlay");
}

// Stops the bus in two ways: a kinematic body no longer answers to forces, and the controller
// ignores the driver. A part the bus lacks is passed over without a warning.
void GameManager::freezeBus(engine::GameObject& bus) {
    if (auto* body = bus.getComponent<engine::Rigidbody>())
        body->isKinematic = true;
    if (auto* vehicle = vehicleOf(bus))
        vehicle->setCanControl(false);
}

// The exact reverse of freezeBus, so change the two together. It also ends a pick-up stop, where
// only the body was made kinematic, once the second passenger has sat down.
void GameManager::releaseBus(engine::GameObject& bus) {
    if (auto* body = bus.getComponent<engine::Rigidbody>())
        body->isKinematic = false;
    if (auto* vehicle = vehicleOf(bus))
        vehicle->setCanControl(true);
}

}  // namespace busline
