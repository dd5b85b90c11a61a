#pragma once

#include <memory>
#include <string>

#include "platform/components/audio.h"
#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

#include "level/level_fixture.h"

namespace world_testing {

// Small scenes for the driving world's scripts: a level controller that is registered
// (its sounds and panels are there to be used) but never runs a level start, sounds that
// can be heard playing, and a player's bus.
class ScriptScene : public level_testing::LevelTest {
protected:
    // The controller wakes and registers itself, then is switched off so that its level
    // start never runs; its timed sequences still do.
    busline::GameManager& bareGameManager() {
        engine::GameObject& g = object("GameManager");
        auto& manager = g.addComponent<busline::GameManager>();
        manager.setEnabled(false);
        return manager;
    }
    // A source on an object of its own, with a clip long enough to keep playing.
    engine::Ref<engine::AudioSource> sound(const std::string& name) {
        auto& s = object(name).addComponent<engine::AudioSource>();
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->length = 1000;
        s.clip = clip;
        return &s;
    }
    static bool playing(const engine::Ref<engine::AudioSource>& s) { return s.deref().isPlaying(); }
    // The bus the dashboard acts on.
    engine::VehicleController& playerBus() {
        engine::GameObject& bus = object("PlayerBus");
        bus.tag = "Player";
        bus.addComponent<engine::Rigidbody>();
        auto& vehicle = bus.addComponent<engine::VehicleController>();
        vehicle.makeActivePlayerVehicle();
        return vehicle;
    }
    // A tagged body with a box, parked far away until it drives into something.
    engine::GameObject& body(const std::string& tag, bool kinematic = true) {
        engine::GameObject& g = object(tag);
        g.tag = tag;
        g.transform().setPosition({0, 0, 100});
        g.addComponent<engine::Rigidbody>().isKinematic = kinematic;
        g.addComponent<engine::BoxCollider>();
        return g;
    }
    engine::GameObject& volume(const std::string& name, bool trigger = true) {
        engine::GameObject& g = object(name);
        auto& box = g.addComponent<engine::BoxCollider>();
        box.size = {4, 4, 4};
        box.isTrigger = trigger;
        return g;
    }
    void moveTo(engine::GameObject& g, engine::Vector3 at) {
        g.transform().setPosition(at);
        frames(3);
    }
    int linesWith(const std::string& fragment) {
        int n = 0;
        for (const auto& line : e().log().lines()) n += line.text.find(fragment) != std::string::npos;
        return n;
    }
};

}  // namespace world_testing
