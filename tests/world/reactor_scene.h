#pragma once

#include <string>

#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/collider.h"
#include "platform/components/rigidbody.h"

#include "level/level_fixture.h"

namespace world_testing {

// A world object with a trigger volume at the origin, and bodies that drive into it and
// out again: enough for the small scripts that react to the bus or to a tagged thing.
class ReactorTest : public level_testing::LevelTest {
protected:
    engine::GameObject& volume(const std::string& name) {
        engine::GameObject& g = object(name);
        auto& b = g.addComponent<engine::BoxCollider>();
        b.size = {4, 4, 4};
        b.isTrigger = true;
        return g;
    }
    engine::GameObject& mover(const std::string& tag) {
        engine::GameObject& g = object(tag);
        g.tag = tag;
        g.transform().setPosition({0, 0, 100});
        g.addComponent<engine::Rigidbody>().isKinematic = true;
        g.addComponent<engine::BoxCollider>();
        return g;
    }
    void enter(engine::GameObject& g) {
        g.transform().setPosition({0, 0, 0});
        frames(3);
    }
    void leave(engine::GameObject& g) {
        g.transform().setPosition({0, 0, 100});
        frames(3);
    }
    static engine::Animator& animatorOn(engine::GameObject& g, const std::string& state, std::vector<std::string> bools) {
        auto& a = g.addComponent<engine::Animator>();
        engine::AnimatorState s;
        s.name = state;
        s.loop = true;
        a.states.push_back(s);
        a.bools = std::move(bools);
        return a;
    }
    engine::AudioSource& sound(engine::GameObject& g) {
        auto& s = g.addComponent<engine::AudioSource>();
        auto c = std::make_shared<engine::AudioClip>();
        c->name = "clip";
        c->length = 1000;
        s.clip = c;
        return s;
    }
};

}  // namespace world_testing
