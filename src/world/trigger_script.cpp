/*
 * Runs a one-time event when the player's collider enters: show an object, set the bus's hold,
 * then optionally move the bus and drop a pumpkin over it. The drop goes on as a timed sequence
 * that swaps the pumpkin's children and frees the bus. Enabling and disabling the object fire
 * their own event lists.
 */
#include "world/trigger_script.h"

#include <string>

#include "platform/components/collider.h"

#include "level/level.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

engine::GameObject& childOf(engine::GameObject& parent, int index) {
    return engine::at(parent.transform().children(), index, "children of " + parent.path())->gameObject();
}

}  // namespace

void TriggerScript::describe(engine::TypeBuilder<TriggerScript>& t) {
    t.field("onenable", &TriggerScript::onenable)
        .field("onDisenable", &TriggerScript::onDisenable)
        .field("onTriggerEnter", &TriggerScript::onTriggerEnterObject)
        .field("kinimaticPlayer", &TriggerScript::kinimaticPlayer)
        .field("PlayerPos", &TriggerScript::PlayerPos)
        .field("PlayerPosbool", &TriggerScript::PlayerPosbool)
        .field("Pumpkin", &TriggerScript::Pumpkin)
        .field("Pumpkinbool", &TriggerScript::Pumpkinbool)
        .field("playerpos", &TriggerScript::playerpos)
        .field("Snoww", &TriggerScript::Snoww);
    t.method("SnowOn", &TriggerScript::SnowOn).method("iskinimaticPlayer", &TriggerScript::iskinimaticPlayer);
    t.sequence("pumpkinDrop", &TriggerScript::pumpkinDrop);
}

void TriggerScript::onEnable() {
    onenable.invoke();
}

void TriggerScript::onDisable() {
    onDisenable.invoke();
}

void TriggerScript::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player"))
        return;
    // Once per scene: the collider stays off afterwards.
    if (auto* box = getComponent<engine::BoxCollider>()) {
        // Switched off before the steps below, so a missing reference that stops one of them does
        // not leave the trigger armed.
        box->isTrigger = false;
        box->setEnabled(false);
    }
    show(onTriggerEnterObject);
    // Applied both ways: with the flag false, entering frees a bus that was held.
    iskinimaticPlayer(kinimaticPlayer);
    engine::GameObject& bus = level::require().drivingBus();
    if (PlayerPosbool) {
        const engine::Transform& pose = PlayerPos.deref();
        bus.transform().setPosition(pose.position());
        bus.transform().setEulerAngles(pose.eulerAngles());
    }
    // Runs after the optional move, so the pumpkin is placed above the bus's new position.
    if (Pumpkinbool)
        dropPumpkin(bus);
}

void TriggerScript::dropPumpkin(engine::GameObject& bus) {
    playerpos = &bus.transform();
    engine::GameObject& pumpkin = Pumpkin.deref();
    const engine::Vector3 at = bus.transform().position();
    // Ten units straight above the bus, with only the height changed.
    pumpkin.transform().setPosition({at.x, at.y + kDropHeight, at.z});
    pumpkin.transform().setRotation(bus.transform().rotation().normalized());
    startSequence(pumpkinDrop(), "pumpkinDrop");
    pumpkin.setActive(true);
    setPumpkinChild(0, true);
}

// A pumpkin short of children logs its fault and the drop goes on, so the bus is still
// let go.
engine::Sequence TriggerScript::pumpkinDrop() {
    // Counted from the start, the waits add up: the children swap at 1.2 s, the bus is freed at
    // 2.2 s and the pumpkin is hidden at 10.2 s.
    co_await engine::seconds(kFirstFall);
    setPumpkinChild(0, false);
    setPumpkinChild(1, true);
    co_await engine::seconds(kRelease);
    // Frees the bus whatever kinimaticPlayer was set to on entry.
    iskinimaticPlayer(false);
    co_await engine::seconds(kClearAway);
    setPumpkinChild(1, false);
    hide(Pumpkin);
}

void TriggerScript::setPumpkinChild(int index, bool active) {
    // The guard wraps both the pumpkin lookup and the child lookup, so a fault in either stays
    // within this step.
    engine::Engine::current().guard(this, "pumpkin drop", [&] { childOf(Pumpkin.deref(), index).setActive(active); });
}

void TriggerScript::SnowOn() {
    // Only the stored mode decides; in other modes the call leaves Snoww as it is.
    if (storedMode() == static_cast<int>(Mode::Snow))
        show(Snoww);
}

void TriggerScript::iskinimaticPlayer(bool k) {
    level::require().holdBus(k);
}

}  // namespace busline
