#pragma once

#include "platform/core/engine.h"

namespace busline {

// A road zone that lets traffic go: a traffic vehicle leaving it gets a dynamic body
// again. The zone holds nothing while vehicles are inside; only the release is wired.
class TrafficAICollision : public engine::Behaviour {
public:
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<TrafficAICollision>& t);
};

}  // namespace busline
