#pragma once

#include "platform/core/engine.h"

namespace busline {

// On the bus's tyres: rolling over a spike strip plays the level's spikes sound.
class tireCollision : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<tireCollision>& t);
};

}  // namespace busline
