// The bus's marker and contact rules. Each marker or contact runs as its own timed
// sequence on the bus, so a new one starts while older ones still wait; deactivating
// the bus ends those that wait. The level-flow steps they start run on GameManager.
#include "world/car_collision_controller.h"

#include <string>

#include "platform/components/animator.h"
#include "platform/components/collision.h"
#include "platform/components/renderer.h"
#include "platform/traffic/waypoint_path.h"

#include "level/game_manager.h"
#include "state/game_helpers.h"
#include "world/pick_up_effect.h"

namespace busline {

namespace {

constexpr int kChallanLevel = 4;   // the fifth level of a mode holds the check-post scene
constexpr int kPostCutscene = 5;   // CUTSCENES element of the check-post scene
constexpr int kAfterPostPart = 3;  // child of a level root that follows the check post

GameManager& manager() {
    return GameManager::instance.deref();
}

engine::GameObject& postCutscene(GameManager& gm) {
    return pickLive(gm.CUTSCENES, kPostCutscene, "CUTSCENES");
}

// Child 3 of the current level's root: the road beyond the check post.
engine::GameObject& afterPostPart(GameManager& gm) {
    engine::GameObject& level = pickSaved(gm.levels, keys::LevelToPlay, "levels");
    engine::Transform* part = engine::at(level.transform().children(), kAfterPostPart, "children of " + level.path());
    return part->gameObject();
}

}  // namespace

void CarCollisionController::describe(engine::TypeBuilder<CarCollisionController>& t) {
    t.field("PickCams", &CarCollisionController::PickCams)
        .field("DropCams", &CarCollisionController::DropCams)
        .field("EnterPath", &CarCollisionController::EnterPath)
        .field("ExitPath", &CarCollisionController::ExitPath)
        .field("Door", &CarCollisionController::Door)
        .field("rain", &CarCollisionController::rain)
        .field("Snow", &CarCollisionController::Snow)
        .field("Mirrors", &CarCollisionController::Mirrors)
        .field("lvl3CsEnterPath", &CarCollisionController::lvl3CsEnterPath)
        .staticField("_Instance", &CarCollisionController::_Instance);
    t.method("posting", &CarCollisionController::posting);
    t.sequence("weatherLoop", &CarCollisionController::weatherLoop);
}

void CarCollisionController::start() {
    _Instance = this;
    if (!isParking())
        startSequence(weatherLoop(), "weatherLoop");
}

void CarCollisionController::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& marker = other.gameObject();
    startSequence(triggerSequence(&marker, marker.tag), "trigger");
}

void CarCollisionController::onCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* obstacle = collision.otherObject.get();
    if (!obstacle)
        return;
    startSequence(collisionSequence(obstacle, obstacle->tag), "collision");
}

// The tests run one after another, each on its own; a marker carries one tag, so at most
// one of them matches. The tag is read when the bus enters.
engine::Sequence CarCollisionController::triggerSequence(engine::Ref<engine::GameObject> marker, std::string tag) {
    if (tag == "TRAIN")
        hide(marker);
    if (tag == "First Trigger") {
        hide(marker);
        GameManager& gm = manager();
        hide(gm.drvcanvas);
        gm.onFirstTrigger();
    }
    if (tag == "Second Trigger") {
        hide(marker);
        GameManager& gm = manager();
        hide(gm.drvcanvas);
        gm.onSecondTrigger();
    }
    if (tag == "Third Trigger") {
        GameManager& gm = manager();
        hide(gm.drvcanvas);
        gm.LevelComplete();
    }
    if (tag == "lvl3trig") {
        GameManager& gm = manager();
        hide(gm.drvcanvas);
        gm.onlvl3trigpick();
    }
    if (tag == "Parked") {
        GameManager& gm = manager();
        hide(gm.drvcanvas);
        gm.levelCompleteParking();
    }
    if (tag == "challan") {
        hide(manager().drvcanvas);
        hide(marker);
        if (levelIndex() == kChallanLevel) {
            postCutscene(manager()).setActive(true);
            co_await engine::seconds(kChallanSeconds);
            GameManager& gm = manager();
            show(gm.drvcanvas);
            postCutscene(gm).setActive(false);
            gm.iskinimaticPlayer(false);
            afterPostPart(gm).setActive(true);
        }
    }
    if (tag == "POST") {
        GameManager& gm = manager();
        hide(gm.drvcanvas);
        gm.iskinimaticPlayer(true);
        // Booked before anything else can fail: it is what brings the bus back.
        invoke("posting", kPostHoldSeconds);
        gm.drivingBus().setActive(false);
        // The bus's own sequences end with it, so a fault from here on is logged here.
        engine::Engine::current().guard(this, "POST: check-post cut-scene", [&] { postCutscene(gm).setActive(true); });
    }
    if (tag == "pick") {
        engine::Engine::current().guard(this, "pick-up effect", [&] {
            GameManager& gm = manager();
            PickUpEffect::spawn(gm.prefabsToInstantiate, gm.drivingBus());
        });
        hide(marker);
    }
}

void CarCollisionController::posting() {
    GameManager& gm = manager();
    show(gm.drvcanvas);
    // A fault in the scene's cut-scene or level parts is logged and the bus still comes
    // back: the player must never be left without one.
    engine::Engine& engine = engine::Engine::current();
    engine.guard(this, "posting: check-post cut-scene", [&] { postCutscene(gm).setActive(false); });
    gm.iskinimaticPlayer(false);
    engine.guard(this, "posting: level part after the post", [&] { afterPostPart(gm).setActive(true); });
    engine::GameObject& bus = gm.drivingBus();
    bus.transform().setPosition({kPostReturnX, kPostReturnY, kPostReturnZ});
    bus.transform().setEulerAngles({0, kPostReturnYaw, 0});
    bus.setActive(true);
}

engine::Sequence CarCollisionController::collisionSequence(engine::Ref<engine::GameObject> obstacle, std::string tag) {
    if (tag == "Accident")
        manager().passengersReactionFunction();
    if (tag == "Tunnel")
        manager().tunnelMessageFunction();
    if (tag == "Parking Collision") {
        manager().parkingCollision();
        co_await flashObstacle(obstacle);
    }
}

// The obstacle shows its default pose and turns red for two seconds; it ends white,
// whatever colour it had before.
engine::Sequence CarCollisionController::flashObstacle(engine::Ref<engine::GameObject> obstacle) {
    engine::GameObject* o = obstacle.get();
    if (!o)
        co_return;
    engine::Ref<engine::Renderer> renderer = o->getComponent<engine::Renderer>();
    if (o->name == "turnoff")
        if (auto* animator = o->getComponent<engine::Animator>())
            animator->setEnabled(false);
    if (auto* animator = o->getComponent<engine::Animator>()) {
        engine::Ref<engine::Animator> held = animator;
        animator->rebind();
        co_await engine::nextFrame();
        if (auto* a = held.get())
            a->setEnabled(false);
    }
    if (auto* r = renderer.get()) {
        r->material()->color = engine::Color{1, 0, 0, 1};
        co_await engine::seconds(kFlashSeconds);
        if (auto* again = renderer.get())
            again->material()->color = engine::Color{1, 1, 1, 1};
    }
}

// Day and snow keep their weather on, switching it back every 22 s if something turned
// it off; autumn stops at once; night and beach go round without effect.
engine::Sequence CarCollisionController::weatherLoop() {
    for (;;) {
        const int mode = storedMode();
        if (mode == static_cast<int>(Mode::Day))
            show(rain);
        if (mode == static_cast<int>(Mode::Snow))
            show(manager().SnowInCam);
        if (mode == static_cast<int>(Mode::Autumn))
            co_return;
        co_await engine::seconds(kWeatherSeconds);
    }
}

}  // namespace busline
