#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

// A test-only script for the scenario tests: a little of everything the game's scripts do
// (log, fail, write the store, open links, start sequences, change the time scale, load
// scenes, react to contacts) behind bound methods that scene buttons can call.
namespace scenario_probe {

enum class ProbeMode { Idle, Busy, Done };
inline std::span<const std::string_view> enumNames(ProbeMode) {
    static constexpr std::string_view names[] = {"Idle", "Busy", "Done"};
    return names;
}

class ScenarioProbe : public engine::Behaviour {
public:
    int count = 0;
    float ratio = 0;
    std::string label;
    bool flag = false;
    ProbeMode mode = ProbeMode::Idle;
    std::string greeting;     // logged by awake when set
    bool persistent = false;  // survives scene loads
    engine::Ref<engine::GameObject> panel;
    std::vector<engine::Ref<engine::GameObject>> targets;
    int entered = 0;
    bool started = false;  // its start() has run
    // Stands in for a level that takes the bus over at a stop: once the player's bus stands
    // still with its centre inside this object's trigger, its body turns kinematic (once).
    bool holdsStill = false;
    // Stands in for an event along the way: the player's bus entering this object's trigger
    // is held (kinematic) for this many seconds, then let go (0: never).
    float holdsFor = 0;

    static inline int level = 1;
    static inline engine::Ref<engine::GameObject> current;

    void awake() override;
    void start() override { started = true; }
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

    void say(std::string text);
    void fail(std::string text);
    void openLink(std::string url);
    void setCount(int v);
    void setRatio(float v);
    void setLabel(std::string v);
    void setMode(int v);
    void setLevel(int v) { level = v; }
    void setTimeScale(float v);
    void loadScene(int index);
    void blink();
    void crash();
    void makeCurrent();
    void destroyPanel();  // destroys the object `panel` holds

    engine::Sequence blinkPanel();
    engine::Sequence holdBus(engine::Ref<engine::GameObject> bus);

    static void describe(engine::TypeBuilder<ScenarioProbe>& t);
};

void registerProbeTypes();

}  // namespace scenario_probe
