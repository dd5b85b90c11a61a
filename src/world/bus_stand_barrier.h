#pragma once

#include "platform/core/engine.h"

namespace engine {
class Animator;
}

namespace busline {

// The barrier of a bus stand: up while the bus is inside its volume.
class BusStandBarrier : public engine::Behaviour {
public:
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<BusStandBarrier>& t);

private:
    engine::Ref<engine::Animator> anim;  // its own object's, found when the scene starts

    void detect(engine::Collider& other, bool detected);
};

}  // namespace busline
