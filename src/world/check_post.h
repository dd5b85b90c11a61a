#pragma once

#include <cstdint>

#include "platform/core/engine.h"

namespace engine {
class Animator;
}

namespace busline {

// A toll post: the first post the bus passes in a level closes its barrier while the
// bus is inside and takes its toll once the bus is through; later posts of that level
// let it pass.
class CheckPost : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> BarrierAnimator;
    engine::Ref<engine::GameObject> PayTollPanel;
    std::int32_t ToolTax = 0;

    static constexpr double kOpenToPanel = 1.0;
    static constexpr double kPanelToCharge = 1.0;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    engine::Sequence tollSequence();

    static void describe(engine::TypeBuilder<CheckPost>& t);
};

}  // namespace busline
