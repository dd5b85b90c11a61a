#pragma once

#include "platform/core/engine.h"

namespace busline {

// The long-range traffic volume: a car or bus of the traffic coming into it plays the
// level's traffic sound, from the start each time.
class TrafficPassBy : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<TrafficPassBy>& t);
};

}  // namespace busline
