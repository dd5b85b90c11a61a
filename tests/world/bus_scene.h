#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"
#include "platform/traffic/waypoint_mover.h"
#include "platform/traffic/waypoint_path.h"

#include "level/level_fixture.h"
#include "world/car_collision_controller.h"
#include "world/level_cutscene_manager.h"

namespace world_testing {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// The level scene of the level tests with a drivable bus of our own: tagged "Player",
// solid, carrying its collision controller, its door animator and the bus's own door
// animation, its stop camera rigs, the child objects the stops switch, the sounds of the
// stops, and a cut-scene manager holding the stops' passengers. Markers and obstacles
// are added by each test.
class BusSceneTest : public level_testing::LevelTest {
protected:
    static std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = name;
        c->length = 1000;
        return c;
    }
    Ref<engine::AudioSource> sound(const std::string& name) {
        auto& s = object(name, root.get()).addComponent<engine::AudioSource>();
        s.clip = clip(name);
        return &s;
    }
    static engine::Animator& animatorWith(GameObject& g, std::vector<std::string> states, std::vector<std::string> bools = {}) {
        auto& a = g.addComponent<engine::Animator>();
        for (auto& s : states) {
            engine::AnimatorState state;
            state.name = s;
            state.length = 1;
            state.loop = true;
            a.states.push_back(state);
        }
        a.bools = std::move(bools);
        return a;
    }
    // A path whose points are children at the given places.
    engine::WaypointPath& path(const std::string& name, const std::vector<Vector3>& points) {
        GameObject& p = object(name, root.get());
        for (std::size_t i = 0; i < points.size(); ++i) object(name + std::to_string(i), &p).transform().setPosition(points[i]);
        return p.addComponent<engine::WaypointPath>();
    }
    engine::BoxCollider& box(GameObject& g, Vector3 size, bool trigger) {
        auto& b = g.addComponent<engine::BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    // A static trigger volume with a tag, placed in the world.
    GameObject& marker(const std::string& tag, Vector3 at, Vector3 size = {4, 4, 4}) {
        GameObject& m = object("marker " + tag, root.get());
        m.tag = tag;
        m.transform().setPosition(at);
        box(m, size, true);
        return m;
    }

    busline::GameManager& buildBusScene() {
        busline::GameManager& g = build();
        GameObject& b = bus(0);
        b.tag = "Player";
        box(b, {2.5f, 3, 10}, false);
        animatorWith(b, {"Idle"}, {"opendoor"});
        controller = &b.addComponent<busline::CarCollisionController>();
        GameObject& door = object("Door", &b);
        controller->Door = &animatorWith(door, {"Idle", "BusDooropen", "BusDoorClose"});
        controller->PickCams = &inactive("PickCams", root.get());
        controller->DropCams = &inactive("DropCams", root.get());
        object("Trigger Camera", &b);
        object("Passengerpositioninsidebus", &b).transform().setLocalPosition({1, 0, 3});

        g.firstTriggerCarPositionOnEachLevel = poses("stop", 10, 300);
        g.SecondTriggerPositionOnEachLevel = poses("destination", 10, 600);
        g.sittedpassenger = many("seated", 2);
        g.lvl3DropPasengers = many("lvl3drop", 2);
        g.lvl3CsPasengers = many("lvl3climb", 2);
        for (auto* f : {&g.UpperPanel, &g.passengersReactionPanel, &g.tunnelMessagePanel, &g.onFirstTriggerObjectivePanel,
                        &g.onSecondTriggerObjectivePanel})
            *f = &inactive("panel", root.get());
        g.UpperPanel->setActive(true);
        g.passengersReactionText = label("complaint");
        for (int i = 0; i < 10; ++i) g.passengersReactions.push_back("complaint " + std::to_string(i));
        g.busArrived = sound("busArrived");
        g.arrivedAtDestination = sound("arrivedAtDestination");
        g.busDoorOpen = sound("busDoorOpen");
        g.busDoorClose = sound("busDoorClose");
        g.thisBusIsGoing = sound("thisBusIsGoing");
        g.spikesSound = sound("spikes");

        // Its own start would begin a beach level; the stops only need what it holds.
        GameObject& cs = object("LevelCutsceneManager", root.get());
        cutscenes = &cs.addComponent<busline::LevelCutsceneManager>();
        cutscenes->setEnabled(false);
        cutscenes->DropPoint = &inactive("DropPoint", root.get());
        cutscenes->makeCurrent();
        return g;
    }

    // A driving level of the Day mode, started and running, with the controls shown as
    // the engine start would leave them.
    void startDriving(int level = 5, int mode = 0) {
        choose(0, mode, level);
        startLevel();
        frames(2);
        gm->drvcanvas->setActive(true);
    }

    GameObject& theBus() { return bus(0); }
    Vector3 busPosition() { return bus(0).transform().position(); }
    // Moves `g` onto the bus and lets the physics meet them.
    void driveInto(GameObject& g) {
        g.transform().setPosition(busPosition());
        frames(3);
    }
    engine::Animator& door() { return controller->Door.deref(); }
    bool busDoorOpen() { return theBus().getComponent<engine::Animator>()->getBool("opendoor"); }
    bool childActive(const std::string& name) { return theBus().transform().find(name)->gameObject().activeSelf(); }
    bool playing(const Ref<engine::AudioSource>& s) { return s.deref().isPlaying(); }

    Ref<busline::CarCollisionController> controller;
    Ref<busline::LevelCutsceneManager> cutscenes;
};

}  // namespace world_testing
