#pragma once

#include "platform/core/engine.h"

namespace busline {

// On each walking passenger: the bus's door volumes it walks into move the boarding on.
class CharacterCollision : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<CharacterCollision>& t);
};

}  // namespace busline
