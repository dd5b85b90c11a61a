#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/components/audio.h"
#include "platform/components/camera.h"
#include "platform/components/components_register.h"
#include "platform/components/physics_register.h"
#include "platform/components/renderer.h"
#include "platform/components/rigidbody.h"
#include "platform/components/timeline.h"
#include "platform/core/scene_manager.h"
#include "platform/roads/roads_register.h"
#include "platform/services/services_register.h"
#include "platform/traffic/traffic_register.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_register.h"
#include "platform/vehicle/mobile_controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_register.h"

#include "level/game_manager.h"
#include "level/level_register.h"
#include "state/saved_keys.h"
#include "state/state_register.h"
#include "support/engine_fixture.h"
#include "world/different_camera_far.h"
#include "world/level_clock.h"
#include "world/time_manager.h"
#include "world/world_register.h"

namespace level_testing {

using engine::GameObject;
using engine::Ref;

// A level scene built in code: two driving buses and two parking buses, ten levels of
// everything indexed by level, the camera rig, the canvas with its controls, the panels
// and labels the level flow switches, and a clock. The scene stays inactive until
// activate(), so tests set the saved choice first, as the menus would.
class LevelTest : public testing_support::EngineTest {
protected:
    static void registerAll() {
        engine::Registry& r = engine::Registry::global();
        engine::registerPhysicsTypes(r);
        engine::registerComponentTypes(r);
        engine::registerUiTypes(r);
        engine::registerServiceTypes(r);
        engine::registerVehicleTypes(r);
        engine::registerRoadTypes(r);
        engine::registerTrafficTypes(r);
        busline::registerStateTypes(r);
        busline::registerLevelTypes(r);
        busline::registerWorldTypes(r);
    }

    void SetUp() override {
        registerAll();
        // Tiny boot and menu scenes, so that leaving the level can be seen.
        dir = std::filesystem::temp_directory_path() / ("busline-level-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "scenes");
        for (int i = 0; i < 7; ++i)
            std::ofstream(dir / "scenes" / busline::scenes::buildList().at(static_cast<std::size_t>(i)))
                << R"({"format":1,"name":"scene)" << i << R"(","objects":[]})";
        std::filesystem::create_directories(dir / "resources");
        std::ofstream(dir / "resources" / "RigidProbs.json") << R"({"format":1,"objects":[{"id":"p","name":"RigidProbs"}]})";
        engine::EngineConfig c = quietConfig();
        c.contentDir = dir;
        c.buildList = busline::scenes::buildList();
        restart(c);
        engine::installPhysics(e());
        engine::installComponentSystems(e());
        engine::installUiSystems(e());
        engine::installServices(e());
        engine::installVehicleSystems(e());
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    engine::SavedStore& store() { return e().store(); }
    int cash() { return store().getInt(busline::keys::TotalCash); }
    int errorCount() { return static_cast<int>(e().log().errorCount()); }
    std::string errorsText() {
        std::string all;
        for (const auto& line : e().log().lines())
            if (line.level == engine::LogLevel::Error)
                all += line.text + "\n";
        return all;
    }

    GameObject& inactive(const std::string& name, GameObject* parent = nullptr) {
        GameObject& g = object(name, parent);
        g.setActive(false);
        return g;
    }
    GameObject& makeBus(const std::string& name) {
        GameObject& bus = inactive(name, root.get());
        bus.addComponent<engine::Rigidbody>();
        bus.addComponent<engine::VehicleController>();
        for (const char* child : {"particles", "Bus Side Camera", "Level Fail Camera", "Level Complete Camera"})
            inactive(child, &bus);
        return bus;
    }
    std::vector<Ref<GameObject>> many(const std::string& prefix, int n) {
        std::vector<Ref<GameObject>> out;
        for (int i = 0; i < n; ++i) out.emplace_back(&inactive(prefix + std::to_string(i), root.get()));
        return out;
    }
    std::vector<Ref<engine::Transform>> poses(const std::string& prefix, int n, float x0) {
        std::vector<Ref<engine::Transform>> out;
        for (int i = 0; i < n; ++i) {
            GameObject& g = object(prefix + std::to_string(i), root.get());
            g.transform().setPosition({x0 + 10.0f * static_cast<float>(i), 0, 5});
            g.transform().setEulerAngles({0, 90, 0});
            out.emplace_back(&g.transform());
        }
        return out;
    }
    Ref<engine::Text> label(const std::string& name) { return &object(name, root.get()).addComponent<engine::Text>(); }

    // Builds the scene; nothing is awake until activate().
    busline::GameManager& build() {
        root = &object("Level");
        root->setActive(false);
        GameObject& gmObject = object("GameManager", root.get());
        gm = &gmObject.addComponent<busline::GameManager>();
        busline::GameManager& g = *gm;

        g.carToPlay = {&makeBus("Bus0"), &makeBus("Bus1")};
        g.parkingBusToPlay = {&makeBus("ParkingBus0"), &makeBus("ParkingBus1")};
        g.levels = many("level", 10);
        g.parkingLevels = many("parkingLevel", 10);
        g.CUTSCENES = many("cutscene", 6);
        for (int i = 0; i < 10; ++i) {
            auto& timeline = object("timeline" + std::to_string(i), root.get()).addComponent<engine::PlayableDirector>();
            timeline.playOnAwake = false;
            timeline.duration = 30;
            g.director.emplace_back(&timeline);
        }
        g.taxiStartPositions = poses("start", 10, 100);
        g.busParkingStartPosition = poses("parkingStart", 10, -100);
        g.parkingPlanes.clear();
        for (int i = 0; i < 10; ++i) {
            GameObject& plane = object("plane" + std::to_string(i), root.get());
            plane.addComponent<engine::Renderer>();
            g.parkingPlanes.emplace_back(&plane);
        }
        for (const char* name : {"white", "grey", "blue"}) {
            auto m = std::make_shared<engine::Material>();
            m->name = name;
            g.planeMaterials.push_back(m);
        }
        g.parkingLevelCompleteCube = many("parkedCube", 10);
        g.firstTriggerCube = many("firstTrigger", 10);
        g.drivers = many("driver", 5);
        g.FuelPumpsTriggers = many("pump", 2);
        for (auto& p : g.FuelPumpsTriggers) p->setActive(true);
        g.controllableButtonsToAssign = many("control", 18);

        GameObject& rig = object("DrivingCamera", root.get());
        rig.addComponent<engine::VehicleCamera>();
        GameObject& pivot = object("Pivot", &rig);
        GameObject& cam = object("Camera", &pivot);
        cam.addComponent<engine::Camera>();
        cam.addComponent<busline::differentCameraFar>();
        g.drvCamera = &rig;
        GameObject& canvas = inactive("Canvas", root.get());
        canvas.addComponent<engine::MobileControls>();
        g.canvas = &canvas;
        g.controllableButtonsLeft = &inactive("ArrowsLeft", root.get());
        g.controllableButtonsRight = &inactive("ArrowsRight", root.get());
        g.steeringModeLeft = &inactive("WheelLeft", root.get());
        g.steeringModeRight = &inactive("WheelRight", root.get());

        for (auto* f : {&g.drvcanvas,
                        &g.drvcanvaspanels,
                        &g.drvControls,
                        &g.resetbutton,
                        &g.mobileDrag,
                        &g.HandOnStart,
                        &g.adssssss,
                        &g.levelCompletePanel,
                        &g.levelFailedPanel,
                        &g.modeCompleteScreen,
                        &g.levelFailed60SecondPanel,
                        &g.wariningPAnnal,
                        &g.livesPanel,
                        &g.timerPanel,
                        &g.nextLevelButton,
                        &g.multipliersPanel,
                        &g.levelCompleteInnterPanel,
                        &g.adsLoadingScreen,
                        &g.adsText,
                        &g.startGameObjectivePanel,
                        &g.DayEnv,
                        &g.NightEnv,
                        &g.SnowEnv})
            *f = &inactive("panel", root.get());
        g.timerPanel->setActive(true);
        g.drvcanvas->setActive(true);
        g.drvControls->setActive(true);
        g.nextLevelButton->setActive(true);
        g.totalCashOnLevelComplete = label("totalCash");
        g.levelRewardText = label("levelReward");
        g.LevelFixedRewardText = label("fixedReward");
        g.RemainingTimeText = label("remainingTime");
        g.livesText = label("lives");
        g.levelNumberText = label("levelNumber");
        g.liveHeart = &object("heart", root.get()).addComponent<engine::Image>();
        g.heartHalfDim = engine::Color{0.5f, 0, 0, 1};
        g.heartFullDim = engine::Color{0.2f, 0, 0, 1};
        g.colorAfterGivenLife = engine::Color{0, 1, 0, 1};
        g.volumeSlider = &object("volume", root.get()).addComponent<engine::Slider>();

        GameObject& clockObject = object("Clock", root.get());
        clock = &clockObject.addComponent<busline::TimeManager>();
        clock->timer = label("timerLabel");
        clock->TimeSlider = &object("timeBar", root.get()).addComponent<engine::Image>();
        clockObject.addComponent<busline::LevelClock>();
        return g;
    }

    // Wakes the scene; the level starts at the next frame.
    void activate() { root->setActive(true); }
    void startLevel() {
        activate();
        frames(1);
    }

    GameObject& bus(int i = 0) { return gm->carToPlay.at(static_cast<std::size_t>(i)).deref(); }
    GameObject& parkingBus(int i = 0) { return gm->parkingBusToPlay.at(static_cast<std::size_t>(i)).deref(); }
    bool kinematic(GameObject& b) { return b.getComponent<engine::Rigidbody>()->isKinematic; }
    engine::VehicleController& vehicle(GameObject& b) { return *b.getComponent<engine::VehicleController>(); }
    bool active(const Ref<GameObject>& g) { return g.deref().activeSelf(); }
    void choose(int type, int mode, int level, int parkingLevel = 0, int busIndex = 0) {
        store().setInt(busline::keys::TypeToPlay, type);
        store().setInt(busline::keys::ModeToPlay, mode);
        store().setInt(busline::keys::LevelToPlay, level);
        store().setInt(busline::keys::ParkingLevelToPlay, parkingLevel);
        store().setInt(busline::keys::BusToPlayInGame, busIndex);
    }

    std::filesystem::path dir;
    Ref<GameObject> root;
    Ref<busline::GameManager> gm;
    Ref<busline::TimeManager> clock;
};

}  // namespace level_testing
