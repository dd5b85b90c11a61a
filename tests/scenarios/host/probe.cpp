/*
 * A component that scenarios steer and observe from outside. describe() publishes its fields and
 * methods by name, engine callbacks turn contacts into log lines and the entered count, and the
 * small methods each trigger one engine effect, such as a log line, a stored value or a scene
 * load. It can also hold the player's bus by making its body kinematic: fixedUpdate() does so for
 * good once the bus has stopped inside the trigger, while onTriggerEnter() starts holdBus(), which
 * lets go after holdsFor seconds.
 */
#include "probe.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/components/collider.h"
#include "platform/components/collision.h"
#include "platform/components/rigidbody.h"
#include "platform/core/scene_manager.h"
#include "platform/services/application.h"

namespace scenario_probe {

// The strings are the names used from outside the class, and blink() finds its sequence by the one
// given here, so renaming a member leaves callers working only while its string stays.
void ScenarioProbe::describe(engine::TypeBuilder<ScenarioProbe>& t) {
    t.field("count", &ScenarioProbe::count)
        .field("ratio", &ScenarioProbe::ratio)
        .field("label", &ScenarioProbe::label)
        .field("flag", &ScenarioProbe::flag)
        .field("mode", &ScenarioProbe::mode)
        .field("greeting", &ScenarioProbe::greeting)
        .field("persistent", &ScenarioProbe::persistent)
        .field("panel", &ScenarioProbe::panel)
        .field("targets", &ScenarioProbe::targets)
        .field("entered", &ScenarioProbe::entered)
        .field("started", &ScenarioProbe::started)
        .field("holdsStill", &ScenarioProbe::holdsStill)
        .field("holdsFor", &ScenarioProbe::holdsFor)
        .staticField("level", &ScenarioProbe::level, 1)
        .staticField("current", &ScenarioProbe::current)
        .method("say", &ScenarioProbe::say)
        .method("fail", &ScenarioProbe::fail)
        .method("openLink", &ScenarioProbe::openLink)
        .method("setCount", &ScenarioProbe::setCount)
        .method("setRatio", &ScenarioProbe::setRatio)
        .method("setLabel", &ScenarioProbe::setLabel)
        .method("setMode", &ScenarioProbe::setMode)
        .method("setLevel", &ScenarioProbe::setLevel)
        .method("setTimeScale", &ScenarioProbe::setTimeScale)
        .method("loadScene", &ScenarioProbe::loadScene)
        .method("blink", &ScenarioProbe::blink)
        .method("crash", &ScenarioProbe::crash)
        .method("makeCurrent", &ScenarioProbe::makeCurrent)
        .method("destroyPanel", &ScenarioProbe::destroyPanel)
        .sequence("blinkPanel", &ScenarioProbe::blinkPanel);
}

void ScenarioProbe::awake() {
    if (persistent)
        engine::Engine::current().dontDestroyOnLoad(gameObject());
    if (!greeting.empty())
        engine::debugLog(greeting);
}

void ScenarioProbe::fixedUpdate() {
    if (!holdsStill)
        return;
    // Looked up afresh on each step while holdsStill is set, so a bus that appears later is still
    // found.
    engine::GameObject* bus = engine::Engine::current().findWithTag("Player");
    auto* trigger = gameObject().getComponent<engine::Collider>();
    auto* body = bus ? bus->getComponent<engine::Rigidbody>() : nullptr;
    // Waits until the bus has all but stopped: a speed of 0.2 keeps it waiting, 0.04 passes. A
    // body that is already kinematic is left to whoever holds it.
    if (!body || !trigger || body->isKinematic || body->velocity.magnitude() > 0.05f)
        return;
    // Tests the bus's position, a single point, not the extent of its colliders.
    if (!trigger->worldBox().holdsWellInside(bus->transform().position()))
        return;
    body->isKinematic = true;
    holdsStill = false;  // once
    // The same counter as in onTriggerEnter(), so a bus that drives in and is then held adds 2 if
    // its entry was one contact.
    ++entered;
    engine::debugLog(fmt::format("{} holds {}", gameObject().name, bus->name));
}

void ScenarioProbe::onTriggerEnter(engine::Collider& other) {
    ++entered;
    // Other colliders are counted and logged but not held. The sequence outlives this callback, so
    // it gets a Ref to the bus instead of the collider.
    if (holdsFor > 0 && other.gameObject().compareTag("Player"))
        startSequence(holdBus(engine::Ref<engine::GameObject>(other.gameObject())), "holdBus");
    engine::debugLog(fmt::format("{} entered by {}", gameObject().name, other.gameObject().name));
}

void ScenarioProbe::onTriggerExit(engine::Collider& other) {
    engine::debugLog(fmt::format("{} left by {}", gameObject().name, other.gameObject().name));
}

void ScenarioProbe::onCollisionEnter(const engine::Collision& collision) {
    engine::debugLog(fmt::format("{} hit by {}", gameObject().name, collision.gameObject().name));
}

void ScenarioProbe::say(std::string text) {
    engine::debugLog(text);
}

void ScenarioProbe::fail(std::string text) {
    engine::logError(text);
}

void ScenarioProbe::openLink(std::string url) {
    engine::application::openURL(std::move(url));
}

// Unlike the other setters of plain fields here, this one also writes the value to the saved
// store.
void ScenarioProbe::setCount(int v) {
    count = v;
    engine::store().setInt("probe.count", v);
}

void ScenarioProbe::setRatio(float v) {
    ratio = v;
}

void ScenarioProbe::setLabel(std::string v) {
    label = std::move(v);
}

void ScenarioProbe::setMode(int v) {
    // Clamped before the cast, so 7 becomes mode 2 and -1 becomes mode 0.
    mode = static_cast<ProbeMode>(std::clamp(v, 0, 2));
}

void ScenarioProbe::setTimeScale(float v) {
    engine::time().timeScale = v;
}

void ScenarioProbe::loadScene(int index) {
    engine::Engine::current().scenes().loadScene(index);
}

void ScenarioProbe::blink() {
    startSequence("blinkPanel");
}

// Throws out of the call, whereas fail() only logs an error and returns.
void ScenarioProbe::crash() {
    throw std::runtime_error("the probe was told to fail");
}

// current is static, so the last probe to call this replaces the one before.
void ScenarioProbe::makeCurrent() {
    current = engine::Ref<engine::GameObject>(gameObject());
}

void ScenarioProbe::destroyPanel() {
    if (engine::GameObject* p = panel.get())
        engine::destroy(*p);
}

// The panel is used on both sides of the wait, so it has to exist for the whole half second.
engine::Sequence ScenarioProbe::blinkPanel() {
    panel->setActive(true);
    co_await engine::seconds(0.5);
    panel->setActive(false);
}

engine::Sequence ScenarioProbe::holdBus(engine::Ref<engine::GameObject> bus) {
    if (auto* body = bus ? bus->getComponent<engine::Rigidbody>() : nullptr)
        body->isKinematic = true;
    co_await engine::seconds(holdsFor);
    // The bus may have been destroyed during the wait, so the Ref is tested again and the body
    // fetched anew instead of keeping a pointer across the suspension.
    engine::debugLog(fmt::format("{} lets go of {}", gameObject().name, bus ? bus->name : "(gone)"));
    if (auto* body = bus ? bus->getComponent<engine::Rigidbody>() : nullptr)
        body->isKinematic = false;
}

// Has to run before anything looks the type up by this name; main() calls it ahead of the command
// line.
void registerProbeTypes() {
    engine::Registry::global().add<ScenarioProbe>("ScenarioProbe");
}

}  // namespace scenario_probe
