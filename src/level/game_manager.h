#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

#include "level/level.h"

namespace engine {
class Animator;
class AudioSource;
class Button;
class Image;
class PlayableDirector;
class Slider;
class Text;
class VehicleController;
}  // namespace engine

namespace busline {

// The level controller: one per gameplay scene. It builds the level from the saved
// choice, runs the opening, and owns the level's panels, sounds and sequences from the
// first frame to the end screen. The work is split by concern over
// game_manager_start.cpp (creation, openings, layout, sound profiles),
// game_manager_passengers.cpp (the stops), game_manager_end.cpp (complete, fail, lives,
// rewards, leaving) and game_manager_controls.cpp (in-level buttons, pause, settings);
// level.cpp answers what the road asks of it through the level's face (level/level.h).
class GameManager : public engine::Behaviour, public Level {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = engine::Ref<engine::GameObject>;
    using GameObjects = std::vector<engine::Ref<engine::GameObject>>;
    using Transforms = std::vector<engine::Ref<engine::Transform>>;

    // ---- statics ----
    // Kept across the level's objects and reset with every engine: the running controller,
    // the parking reward's fixed part and time credit, and the bus in play (set at start).
    static inline Ref<GameManager> instance;
    static inline std::int32_t LevelFixedReward = 50;
    static inline std::int32_t RemainingTime = 0;
    static inline GameObjectRef CurrentBus;

    // ---- presets ----
    // A developer's fixed choice: with customLevels the level writes these over the saved
    // choice at its opening; deleteAllPreferences wipes the store there.
    bool customLevels = false;
    bool deleteAllPreferences = false;
    std::int32_t levelToPlay = 0;
    std::int32_t parkingLevelToPlay = 0;
    std::int32_t typeToPlay = 0;
    std::int32_t modeToPlay = 0;
    std::int32_t carsToPlay = 0;
    std::int32_t numberOfLevelsCompleted = 0;

    // ---- environment and cut-scenes ----
    // The mode's environments and weather, the openings and their timelines (CUTSCENES and
    // director by level), the level roots, the fuel pumps, the fade and challan panels and
    // the scripted car of the openings that follow one.
    GameObjectRef carsc;
    Ref<engine::AudioSource> csrsourc;
    Ref<engine::AudioSource> ambucsrsourc;
    GameObjectRef SnowInCam;
    GameObjectRef NightEnv;
    GameObjectRef DayEnv;
    GameObjectRef SnowEnv;
    GameObjectRef cahllanPanel;
    Ref<engine::Animator> FadePanel;
    GameObjects CUTSCENES;
    GameObjects levels;
    GameObjects parkingLevels;
    GameObjects FuelPumpsTriggers;
    GameObjectRef HandOnStart;
    std::vector<Ref<engine::PlayableDirector>> director;

    // ---- buses and places ----
    // The buses by saved bus (driving and parking), where they stand at the start and at
    // each stop by level, the stop markers, the drivers, the level-3 riders, the seated
    // passengers, the parking bays, planes and their materials, and the pick-up effects.
    GameObjects lvl3CsPasengers;
    GameObjects lvl3DropPasengers;
    GameObjects prefabsToInstantiate;
    GameObjects carToPlay;
    GameObjects parkingBusToPlay;
    GameObjects firstTriggerCube;
    Transforms firstTriggerCarPositionOnEachLevel;
    Transforms SecondTriggerPositionOnEachLevel;
    Transforms taxiStartPositions;
    GameObjects drivers;
    Transforms busParkingStartPosition;
    GameObjects parkingLevelCompleteCube;
    GameObjects parkingPlanes;
    GameObjects sittedpassenger;
    GameObjectRef parkingLevelCompleteSlot;
    std::vector<std::shared_ptr<engine::Material>> planeMaterials;

    // ---- driving controls ----
    // The driving canvas and camera rig, and the four control clusters (left or right,
    // buttons or wheel) whose buttons are handed to the mobile controls by index.
    GameObjects controllableButtonsToAssign;
    GameObjectRef drvcanvas;
    GameObjectRef drvcanvaspanels;
    GameObjectRef resetbutton;
    GameObjectRef drvCamera;
    GameObjectRef canvas;
    GameObjectRef drvControls;
    GameObjectRef controllableButtonsLeft;
    GameObjectRef controllableButtonsRight;
    GameObjectRef steeringModeLeft;
    GameObjectRef steeringModeRight;
    GameObjectRef mobileDrag;

    // ---- panels and labels ----
    // Every panel the level flow opens (objectives, complete, failed, pause, lives, extra
    // minute, messages, rate-us, the ad loading panel) and the labels and hearts it fills.
    GameObjectRef adssssss;
    GameObjectRef levelCompleteInnterPanel;
    GameObjectRef multipliersPanel;
    std::vector<std::string> passengersReactions;
    GameObjectRef levelCompletePanel;
    GameObjectRef startGameObjectivePanel;
    GameObjectRef onFirstTriggerObjectivePanel;
    GameObjectRef onSecondTriggerObjectivePanel;
    GameObjectRef levelFailedPanel;
    GameObjectRef nextLevelButton;
    GameObjectRef pausePanel;
    GameObjectRef adsLoadingScreen;
    GameObjectRef adsText;
    GameObjectRef doubleRewardPanel;
    GameObjectRef innerPanelOnLevelComplete;
    GameObjectRef modeCompleteScreen;
    GameObjectRef rateUsPanel;
    GameObjectRef passengersReactionPanel;
    GameObjectRef tunnelMessagePanel;
    GameObjectRef livesPanel;
    GameObjectRef settingsPanel;
    GameObjectRef levelFailed60SecondPanel;
    GameObjectRef timerPanel;
    Ref<engine::Text> levelNumberText;
    Ref<engine::Text> levelRewardText;
    Ref<engine::Text> totalCashOnLevelComplete;
    Ref<engine::Text> newLevelRewardText;
    Ref<engine::Text> totalCashTextOnDoubleRewardPanel;
    Ref<engine::Text> passengersReactionText;
    Ref<engine::Text> livesText;
    engine::Color heartHalfDim;
    engine::Color heartFullDim;
    engine::Color colorAfterGivenLife;
    Ref<engine::Image> liveHeart;
    GameObjectRef wariningPAnnal;
    GameObjectRef UpperPanel;
    Ref<engine::Text> LevelFixedRewardText;
    Ref<engine::Text> RemainingTimeText;
    Ref<engine::Button> CurrentXRewardButton;

    // ---- settings and cabin controls ----
    // The settings panel's radios and sliders, the horns, lights, mirrors' backgrounds,
    // radio and engine label of the cabin.
    GameObjectRef LeftMbg;
    GameObjectRef RightMbg;
    Ref<engine::Button> radioButton;
    GameObjects horns;
    GameObjectRef selectedRightDrivePanel;
    GameObjectRef unselectedRightDrivePanel;
    GameObjectRef unselectedLeftDrivePanel;
    GameObjectRef selectedLeftDrivePanel;
    GameObjectRef selectedArrows;
    GameObjectRef UnselectedArrows;
    GameObjectRef unSelectedSteering;
    GameObjectRef selectedSteering;
    Ref<engine::Slider> volumeSlider;
    Ref<engine::Slider> fxSlider;
    Ref<engine::AudioSource> horn1;
    Ref<engine::AudioSource> horn2;
    Ref<engine::AudioSource> horn3;
    Ref<engine::AudioSource> hornn;
    std::shared_ptr<engine::AudioClip> hornClip1;
    std::shared_ptr<engine::AudioClip> hornClip2;
    std::shared_ptr<engine::AudioClip> hornClip3;
    GameObjectRef HeadLights;
    GameObjectRef HeadLightbutton;
    GameObjectRef ParkingHeadlights;
    Ref<engine::Image> StartEngineImage;
    Ref<engine::Text> StartEngineText;

    // ---- sounds ----
    // The level's sound sources: buttons, parking knocks, the stops and doors, the radio,
    // brakes and reversing, the indicator, the end of the level, and the traffic and
    // spikes the road reports.
    Ref<engine::AudioSource> carcolliision;
    Ref<engine::AudioSource> buttonclick;
    Ref<engine::AudioSource> busArrived;
    Ref<engine::AudioSource> thisBusIsGoing;
    Ref<engine::AudioSource> arrivedAtDestination;
    Ref<engine::AudioSource> greatTurn;
    Ref<engine::AudioSource> backgroundSound;
    Ref<engine::AudioSource> pressureBrake;
    Ref<engine::AudioSource> busReverseSound;
    Ref<engine::AudioSource> indicator;
    Ref<engine::AudioSource> busDoorOpen;
    Ref<engine::AudioSource> busDoorClose;
    Ref<engine::AudioSource> childerenYay;
    Ref<engine::AudioSource> trafficCarPassBySound;
    Ref<engine::AudioSource> trafficBusPassBySound;
    Ref<engine::AudioSource> trafficInWorld;
    Ref<engine::AudioSource> spikesSound;

    // ---- run-time state ----
    // What the level flow keeps while it runs: failed, paused, messages on screen, the
    // grace after a parking knock, rewards, boarding count, draws and lives.
    bool isLevelFailed = false;
    // True from the pause button until resume: the level clock holds while it is set
    // (the pause leaves the clock's run flag alone).
    bool isPaused = false;
    bool panelShown = false;
    bool tunnelPanelShown = false;
    bool isCollided = false;
    bool backCameraShown = false;
    bool levelbool = false;
    std::int32_t levelTimeReward = 0;
    std::int32_t noOfCharactersClimbed = 0;
    std::int32_t randomNumberForDrivers = 0;
    std::int32_t randomNumberForPassengersReactions = 0;
    std::int32_t lives = 0;
    // Reason flags read by the level's ad loading panel once its interstitial is done.
    bool completebool = false;
    bool failbool = false;
    bool pausebool = false;
    bool restartbool = false;
    bool homebool = false;
    bool nextbool = false;

    // ---- hooks ----
    void awake() override;
    void start() override;

    // ======== level start (game_manager_start.cpp) ========
    engine::Sequence cutscene();
    engine::Sequence nocutscene();
    void startBeachLvl();
    void SkipCs();
    void SkipCsReward();
    void SkipBeachCS();
    void SetCutsceneSpeed(float speed);
    void Gameplayy();
    void levelON();
    void PlayerOnOff(bool b);
    void enginestart();
    void iskinimaticPlayer(bool k);
    void TimeManage(float t);
    void FadePanelfun();
    void cahllanPanelfun();
    engine::Sequence fadePanelSequence();
    engine::Sequence cahllanPanelSequence();
    void onStartGameObjectiveOkButtonClick();
    void checkDrivingModePreference();
    void stopCarSound();
    void playCarSounds();
    void playDimCarSound();

    // ======== passenger stops (game_manager_passengers.cpp) ========
    void onFirstTrigger();
    void onlvl3trigpick();
    void onSecondTrigger();
    engine::Sequence pickUpSequence();
    engine::Sequence pickUpWithDropSequence();
    engine::Sequence pickUpAtStop(bool dropLevel3Riders);
    engine::Sequence destinationSequence();
    engine::Sequence passengerReactions();
    void passengersReactionFunction();
    engine::Sequence tunnelMessage();
    void tunnelMessageFunction();
    engine::Sequence characterInteractWithCarDoorForEntering();
    void characterInteractWithCarDoorFunction();
    void characterInteractionWithBusDoorCube();
    engine::Sequence characterInteractionWithInnerCube();
    void characterInteractionWithInnerBusCube();
    void AfterPick();
    void Activelvl3ClimbPasssenger();
    void DoorOpenBtn();
    void DoorCloseBtn();
    // The doors key: DoorCloseBtn while the door stands open, else DoorOpenBtn.
    void toggleDoors();
    void onFirstTriggerObjectiveOkButtonClick();
    engine::Sequence firstTriggerObjectiveOk();
    void onSecondTriggerObjectiveOkButtonClick();
    void exitTheBusOnSecondTriggerFunction();
    engine::Sequence exitTheBusOnSecondTrigger();
    void closeTheDoorAndResumeTheGameOnSecondTriggerFunction();
    engine::Sequence closeTheDoorAndResumeTheGameOnSecondTrigger();
    void TurnOffPasssnger();
    void ActiveClimbPasssenger();
    void Activelvl3DropPasssenger();
    void ActiveDropPasssenger();
    void playBusOpenSound();
    void playBusCloseSound();

    // ======== level end (game_manager_end.cpp) ========
    void LevelComplete();
    engine::Sequence levelComplete();
    void levelCompleteParking();
    engine::Sequence ParkinglevelComplete();
    void GameOver();
    engine::Sequence levelFailed();
    void parkingCollision();
    engine::Sequence parkingCollisionManagement();
    void showExtraLifePanelFunction();
    engine::Sequence showExtraLifePanel();
    void noButtonAtExtraLifeFunction();
    engine::Sequence noButtonAtExtraLife();
    void lifeAfterLevelFailed();
    void doubleCoinsOnRewardedAd();
    void tripleCoinsOnRewardedAd();
    void quadrupleCoinsOnRewardedAd();
    void DoubleXRewardOnVedio();
    void TrippleXRewardOnVedio();
    void FourXRewardOnVedio();
    void DisableXRewardButton();
    void next();
    void restart();
    void home();
    void onNextLevelButtonClick();
    void hideNextLevelButton();
    engine::Sequence modeCompleted();
    engine::Sequence moveToNextMode(int nextMode);
    void onSelectModeButtonClick();
    void sendMessageToMainScreen(int n);
    void SkipLevel();
    engine::Sequence skipLastLevel();
    void onRateUsYesButtonClick();
    void onRateUsNoButtonClick();
    void showRatingPanel();
    void linkOpener(std::string url);
    void RefillBtnClick();
    engine::Sequence notEnoughCoinsWarning();
    void openPanel(GameObjectRef panel);
    void closePanel(GameObjectRef panel);
    void playbuttonclick();

    // ======== in-level controls, pause and settings (game_manager_controls.cpp) ========
    void onPauseButtonClick();
    engine::Sequence pauseSequence();
    void onResumeButtonClick();
    void onSettingsClick();
    void backFromSettingsPanel();
    void Sound(float i);
    void setMusicVolume(int valueToSet);
    void setFxVolume(int valueToSet);
    void onLeftDriveRadioClick();
    void onRightDriveRadioClick();
    void onSteeringModeClick();
    void onArrowsModeClick();
    void checkDrivingPreference();
    void playHorn1();
    void playHorn2();
    void playHorn3();
    void StopHorn1();
    void StopHorn2();
    void StopHorn3();
    void hideHornsInParking();
    void handBrakeOn();
    void handBrakeOff();
    void playPressureBrake();
    engine::Sequence pressureBrakeThenReverse();
    void stopReverseSound();
    void TurnOnAndOffHeadLights();
    void MirrorFun();
    void RadioButtonOn();
    void RadioButtonOff();
    void OnSartEngineButtonClick();
    void OnKillButtonClick();
    void showBackCameraFunction();
    engine::Sequence showBackCamera();
    void hideBackCamera();

    // ======== what the road asks of the level (level/level.h, answered in level.cpp) ========
    engine::GameObject& drivingBus() const override;
    engine::GameObject& parkingBus() const override;
    void holdBus(bool held) override;
    void showDrivingControls(bool shown) override;
    void arriveAtPickUp() override;
    void arriveAtPickUpWithDrop() override;
    void arriveAtDestination() override;
    void completeDrivingLevel() override;
    void completeParkingLevel() override;
    void parkingKnock() override;
    void passengersComplain() override;
    void showTunnelMessage() override;
    void showCheckPostScene(bool shown) override;
    void openRoadBeyondCheckPost() override;
    const GameObjects& pickUpEffects() const override;
    void showSnowInCamera() override;
    void passengerAtCarDoor() override;
    void passengerAtBusDoor() override;
    void passengerSeated() override;
    bool paused() const override;
    void offerExtraMinute() override;
    void startBeachLevel() override;
    bool sceneryMoving() const override;
    void stopScenery() override;
    void playSound(LevelSound which) override;
    void stopSound(LevelSound which) override;

    // ---- shared helpers (not scene-bound) ----
    // The bus of the current level type: carToPlay in driving levels, parkingBusToPlay
    // in parking levels, indexed by the saved bus; checked against the arrays.
    engine::GameObject& currentLevelBus() const;
    // Kinematic body and no player input / dynamic body and player input again.
    void freezeBus(engine::GameObject& bus);
    void releaseBus(engine::GameObject& bus);
    // "TotalCash" += amount through the game's coin adder (state/coins.h); the coin
    // labels of the scene follow.
    static std::int32_t addCash(std::int64_t amount);

    static void describe(engine::TypeBuilder<GameManager>& t);

private:
    std::int32_t tempCamInt = 0;

    void levelReset(bool withPresets);
    void parkingSetUp(bool cutsceneVersion);
    void placeParkingBus();
    void placeAt(engine::GameObject& object, const engine::Transform& pose);
    void setPlayerVehicle(engine::GameObject& bus);
    void playMusic();
    void hideFuelPumpsIfUnlimited();
    const Ref<engine::AudioSource>& sound(LevelSound which) const;
    void applySoundProfile(engine::GameObject& bus, float minPitch, float maxPitch, float minVolume, float maxVolume);
};

}  // namespace busline
