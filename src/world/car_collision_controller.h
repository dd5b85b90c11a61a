#pragma once

#include <string>

#include "platform/core/engine.h"

#include "level/level.h"

namespace engine {
class Animator;
class WaypointPath;
}  // namespace engine

namespace busline {

// On each bus: turns the tagged markers the bus drives through and the tagged objects it
// hits into steps of the level flow, keeps the weather effect of the mode on, and holds
// the bus's door, its stop camera rigs and the paths its passengers walk.
class CarCollisionController : public engine::Behaviour, public BusFittings {
public:
    engine::Ref<engine::GameObject> PickCams;
    engine::Ref<engine::GameObject> DropCams;
    engine::Ref<engine::WaypointPath> EnterPath;
    engine::Ref<engine::WaypointPath> ExitPath;
    engine::Ref<engine::Animator> Door;
    engine::Ref<engine::GameObject> rain;
    engine::Ref<engine::GameObject> Snow;
    engine::Ref<engine::GameObject> Mirrors;
    engine::Ref<engine::WaypointPath> lvl3CsEnterPath;
    // The bus in play; the last bus to start wins. It is also the level's bus fittings.
    static inline engine::Ref<CarCollisionController> _Instance;

    // Where the bus comes back after the check-post cut-scene (on the map that has it).
    static constexpr float kPostReturnX = -868.0f;
    static constexpr float kPostReturnY = 2.4f;
    static constexpr float kPostReturnZ = -623.0f;
    static constexpr float kPostReturnYaw = -90.0f;
    static constexpr double kPostHoldSeconds = 20;
    static constexpr double kChallanSeconds = 7;
    static constexpr double kWeatherSeconds = 22;
    static constexpr double kFlashSeconds = 2;

    void start() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

    // Ends the check-post cut-scene and puts the bus back on the road.
    void posting();

    engine::Sequence weatherLoop();

    // Makes this the bus in play (what start does).
    void makeBusInPlay();

    // What the level's stops use of the bus.
    const engine::Ref<engine::Animator>& door() const override { return Door; }
    const engine::Ref<engine::GameObject>& pickUpCameras() const override { return PickCams; }
    const engine::Ref<engine::GameObject>& dropOffCameras() const override { return DropCams; }
    const engine::Ref<engine::WaypointPath>& boardingPath() const override { return EnterPath; }
    const engine::Ref<engine::WaypointPath>& leavingPath() const override { return ExitPath; }
    const engine::Ref<engine::GameObject>& mirrors() const override { return Mirrors; }

    static void describe(engine::TypeBuilder<CarCollisionController>& t);

private:
    engine::Sequence triggerSequence(engine::Ref<engine::GameObject> marker, std::string tag);
    engine::Sequence collisionSequence(engine::Ref<engine::GameObject> obstacle, std::string tag);
    engine::Sequence flashObstacle(engine::Ref<engine::GameObject> obstacle);
};

}  // namespace busline
