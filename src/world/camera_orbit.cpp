/*
 * Circles a camera around a target at a fixed height and distance, turned to face it. start picks
 * the target by scene: the level's bus in the parking and driving scenes, the scene-set one
 * elsewhere. Each update places the camera from currentAngle, then advances the angle for the next
 * frame.
 */
#include "world/camera_orbit.h"

#include <cmath>

#include "platform/core/scene_manager.h"

#include "level/level.h"
#include "state/game_helpers.h"

namespace busline {

namespace {

constexpr int kDrivingScene = 2;
constexpr int kParkingScene = 3;

// The rotation whose forward points along `dir`, without roll.
engine::Quaternion lookAlong(const engine::Vector3& dir) {
    const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    // Only a near-zero vector has no direction; straight up or down still gives a pitch of 90
    // degrees either way.
    if (flat < 1e-6f && std::fabs(dir.y) < 1e-6f)
        return engine::Quaternion::identity();
    const float yaw = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
    // Positive pitch looks down: for dir (0, -5, 5) atan2 gives -45, negated to 45.
    const float pitch = -std::atan2(dir.y, flat) * engine::kRad2Deg;
    return engine::Quaternion::euler(pitch, yaw, 0);
}

}  // namespace

void CameraOrbit::describe(engine::TypeBuilder<CameraOrbit>& t) {
    t.field("target", &CameraOrbit::target)
        .field("distance", &CameraOrbit::distance)
        .field("orbitSpeed", &CameraOrbit::orbitSpeed)
        .field("currentAngle", &CameraOrbit::currentAngle);
}

void CameraOrbit::start() {
    const int scene = engine::Engine::current().scenes().activeSceneIndex();
    if (scene == kParkingScene) {
        target = &level::require().parkingBus().transform();
    } else if (scene == kDrivingScene) {
        // Read before the assignment below, which would hide that the scene left the target unset.
        const bool hadTarget = static_cast<bool>(target);
        target = &level::require().drivingBus().transform();
        if (!hadTarget)
            engine::logError("Please assign a target for the camera to orbit around.");
    }
}

void CameraOrbit::update() {
    engine::Transform* t = target.get();
    if (!t) {
        if (!warned_)
            engine::logWarning("CameraOrbit: " + gameObject().path() + " has no target to orbit");
        warned_ = true;
        return;
    }
    const engine::Vector3 centre = t->position();
    const float rad = currentAngle * engine::kDeg2Rad;
    // Angle 0 puts the camera on the target's +z side, 90 on its +x side.
    const engine::Vector3 place{centre.x + distance * std::sin(rad), centre.y + kHeight, centre.z + distance * std::cos(rad)};
    transform().setPosition(place);
    transform().setRotation(lookAlong(centre - place));
    // Wrapping keeps the float small and precise: 350 plus 20 becomes 10.
    currentAngle = std::fmod(currentAngle + orbitSpeed * static_cast<float>(engine::time().deltaTime), 360.0f);
}

}  // namespace busline
