/*
 * Switches the bus's Animator on whenever the component is enabled and alternates two animation
 * states: while `a` is false next() plays busgarageaim and sets it, so the call after that plays
 * bus2 and clears it again.
 */
#include "menus/animplay.h"

#include "platform/components/animator.h"

namespace busline {

namespace {

engine::Animator& animatorOf(const engine::Ref<engine::GameObject>& bus) {
    engine::GameObject& g = bus.deref();
    auto* animator = g.getComponent<engine::Animator>();
    if (!animator)
        throw engine::MissingReference("animplay: bus1 " + g.path() + " has no Animator");
    return *animator;
}

}  // namespace

void animplay::onEnable() {
    animatorOf(bus1).setEnabled(true);
}

void animplay::next() {
    animatorOf(bus1).play(a ? "bus2" : "busgarageaim");
    a = !a;
}

void animplay::describe(engine::TypeBuilder<animplay>& t) {
    t.field("bus1", &animplay::bus1).field("a", &animplay::a).method("next", &animplay::next);
}

}  // namespace busline
