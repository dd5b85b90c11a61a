#include "world/check_post.h"

#include <cstdint>

#include "platform/components/animator.h"
#include "platform/components/collider.h"

#include "level/level.h"
#include "state/game_helpers.h"

namespace busline {

void CheckPost::describe(engine::TypeBuilder<CheckPost>& t) {
    t.field("BarrierAnimator", &CheckPost::BarrierAnimator)
        .field("PayTollPanel", &CheckPost::PayTollPanel)
        .field("ToolTax", &CheckPost::ToolTax);
    t.sequence("tollSequence", &CheckPost::tollSequence);
}

void CheckPost::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player") || paidStops().tollPaid)
        return;
    // The barrier and the panel are decoration: a post without them still takes its toll.
    if (auto* barrier = BarrierAnimator.get())
        barrier->setBool("Close", true);
}

void CheckPost::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player") || paidStops().tollPaid)
        return;
    // A bus with several colliders leaves several times; it pays once.
    if (runningSequences() != 0)
        return;
    startSequence(tollSequence(), "tollSequence");
}

// The balance is not checked: a toll may take it below zero.
engine::Sequence CheckPost::tollSequence() {
    if (auto* barrier = BarrierAnimator.get())
        barrier->setBool("Close", false);
    co_await engine::seconds(kOpenToPanel);
    paidStops().tollPaid = true;
    show(PayTollPanel);
    co_await engine::seconds(kPanelToCharge);
    level::addCash(-std::int64_t{ToolTax});
    hide(PayTollPanel);
}

}  // namespace busline
