#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace busline {

// A one-shot trigger: when the player's bus drives in, it switches itself off and sets
// its objects going (path movers, sounds, particles, animators, animations).
class animationPlayer : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> objectsToPlay;

    void onTriggerEnter(engine::Collider& other) override;
    void playAnimation();

    static void describe(engine::TypeBuilder<animationPlayer>& t);
};

}  // namespace busline
