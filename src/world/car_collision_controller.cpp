// The bus's marker and contact rules. Each marker or contact runs as its own timed
// sequence on the bus, so a new one starts while older ones still wait; deactivating
// the bus ends those that wait. The level-flow steps they start run on the level.
#include "world/car_collision_controller.h"

#include <string>

#include "platform/components/animator.h"
#include "platform/components/collision.h"
#include "platform/components/renderer.h"
#include "platform/traffic/waypoint_path.h"

#include "level/level.h"
#include "state/game_helpers.h"
#include "world/pick_up_effect.h"

namespace busline {

namespace {

constexpr int kChallanLevel = 4;  // the fifth level of a mode holds the check-post scene

Level& manager() {
    return level::require();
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
    makeBusInPlay();
    if (!isParking())
        startSequence(weatherLoop(), "weatherLoop");
}

void CarCollisionController::makeBusInPlay() {
    _Instance = this;
    level::busFittings.set(*this);
}

void CarCollisionController::onDestroy() {
    level::busFittings.clear(*this);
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
        Level& lv = manager();
        lv.showDrivingControls(false);
        lv.arriveAtPickUp();
    }
    if (tag == "Second Trigger") {
        hide(marker);
        Level& lv = manager();
        lv.showDrivingControls(false);
        lv.arriveAtDestination();
    }
    if (tag == "Third Trigger") {
        Level& lv = manager();
        lv.showDrivingControls(false);
        lv.completeDrivingLevel();
    }
    if (tag == "lvl3trig") {
        Level& lv = manager();
        lv.showDrivingControls(false);
        lv.arriveAtPickUpWithDrop();
    }
    if (tag == "Parked") {
        Level& lv = manager();
        lv.showDrivingControls(false);
        lv.completeParkingLevel();
    }
    if (tag == "challan") {
        manager().showDrivingControls(false);
        hide(marker);
        if (levelIndex() == kChallanLevel) {
            manager().showCheckPostScene(true);
            co_await engine::seconds(kChallanSeconds);
            Level& lv = manager();
            lv.showDrivingControls(true);
            lv.showCheckPostScene(false);
            lv.holdBus(false);
            lv.openRoadBeyondCheckPost();
        }
    }
    if (tag == "POST") {
        Level& lv = manager();
        lv.showDrivingControls(false);
        lv.holdBus(true);
        // Booked before anything else can fail: it is what brings the bus back.
        invoke("posting", kPostHoldSeconds);
        lv.drivingBus().setActive(false);
        // The bus's own sequences end with it, so a fault from here on is logged here.
        engine::Engine::current().guard(this, "POST: check-post cut-scene", [&] { lv.showCheckPostScene(true); });
    }
    if (tag == "pick") {
        engine::Engine::current().guard(this, "pick-up effect", [&] {
            Level& lv = manager();
            PickUpEffect::spawn(lv.pickUpEffects(), lv.drivingBus());
        });
        hide(marker);
    }
}

void CarCollisionController::posting() {
    Level& lv = manager();
    lv.showDrivingControls(true);
    // A fault in the scene's cut-scene or level parts is logged and the bus still comes
    // back: the player must never be left without one.
    engine::Engine& engine = engine::Engine::current();
    engine.guard(this, "posting: check-post cut-scene", [&] { lv.showCheckPostScene(false); });
    lv.holdBus(false);
    engine.guard(this, "posting: level part after the post", [&] { lv.openRoadBeyondCheckPost(); });
    engine::GameObject& bus = lv.drivingBus();
    bus.transform().setPosition({kPostReturnX, kPostReturnY, kPostReturnZ});
    bus.transform().setEulerAngles({0, kPostReturnYaw, 0});
    bus.setActive(true);
}

engine::Sequence CarCollisionController::collisionSequence(engine::Ref<engine::GameObject> obstacle, std::string tag) {
    if (tag == "Accident")
        manager().passengersComplain();
    if (tag == "Tunnel")
        manager().showTunnelMessage();
    if (tag == "Parking Collision") {
        manager().parkingKnock();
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
            manager().showSnowInCamera();
        if (mode == static_cast<int>(Mode::Autumn))
            co_return;
        co_await engine::seconds(kWeatherSeconds);
    }
}

}  // namespace busline
