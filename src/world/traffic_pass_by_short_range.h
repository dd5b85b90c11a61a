#pragma once

#include "platform/core/engine.h"

namespace busline {

// The close-range traffic volume: a passing car or bus plays its own whoosh, and the
// player's bus hitting it upsets the passengers.
class TrafficPassByShortRange : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static void describe(engine::TypeBuilder<TrafficPassByShortRange>& t);
};

}  // namespace busline
