/*
 * Places a camera rig around a bus for the current camera mode, once a frame. Each update() hands
 * the camera to VehicleCameraSystem, whose afterUpdate() calls follow(); when the engine has no
 * such system, update() calls follow() itself. follow() works out the wanted position from the
 * bus, eases towards it and then turns the rig to face the bus. Enabling the rig or giving it a
 * new bus sets snap_, which makes the next placement a jump.
 */
#include "platform/vehicle/vehicle_camera.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/vehicle/vehicle_settings.h"

namespace engine {

namespace {

// Heading in degrees taken from the forward vector alone, so roll drops out: 0 faces +z and 90
// faces +x.
float yawOf(const Transform& t) {
    Vector3 f = t.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace

const Quaternion& VehicleCamera::turned(Turn& memo, float x, float y) {
    // Comparing bits rather than values lets a NaN angle match itself; with != it would force a
    // rebuild on every call.
    if (!memo.known || std::bit_cast<std::uint32_t>(x) != std::bit_cast<std::uint32_t>(memo.x) ||
        std::bit_cast<std::uint32_t>(y) != std::bit_cast<std::uint32_t>(memo.y)) {
        memo = {true, x, y, Quaternion::euler(x, y, 0)};
    }
    return memo.rotation;
}

// The rotation whose forward points along `dir` with no roll.
Quaternion VehicleCamera::lookAlong(const Vector3& dir, const Quaternion& fallback) {
    float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    // With the rig exactly at the point it aims at there is no direction to take, so the caller's
    // present rotation is kept.
    if (flat < 1e-6f && std::fabs(dir.y) < 1e-6f)
        return fallback;
    float yaw = std::atan2(dir.x, dir.z) * kRad2Deg;
    // Positive pitch looks down, hence the minus. With the default third-person distances dir is
    // 12 m ahead and 3 m down, which gives about 14 degrees.
    float pitch = -std::atan2(dir.y, flat) * kRad2Deg;
    return turned(look_, pitch, yaw);
}

void VehicleCamera::setPlayerVehicle(Ref<VehicleController> vehicle) {
    playerVehicle = vehicle;
    if (VehicleController* v = vehicle.get())
        v->makeActivePlayerVehicle();
    // Without this the rig would glide from the old bus to the new one.
    snap_ = true;
}

void VehicleCamera::changeCamera() {
    setCameraMode((static_cast<int>(cameraMode) + 1) % static_cast<int>(enumNames(CameraMode{}).size()));
}

void VehicleCamera::setCameraMode(int mode) {
    if (mode < 0 || mode >= static_cast<int>(enumNames(CameraMode{}).size())) {
        logWarning("VehicleCamera on " + gameObject().path() + ": no camera mode " + std::to_string(mode));
        return;
    }
    cameraMode = static_cast<CameraMode>(mode);
    // Angle 0 is straight behind the bus. Choosing Cinematic again while already in it also
    // restarts the orbit; writing the cameraMode field directly does not.
    if (cameraMode == CameraMode::Cinematic)
        orbitAngle_ = 0;
}

Camera* VehicleCamera::camera() const {
    return gameObject().getComponentInChildren<Camera>(true);
}

void VehicleCamera::follow(float dt) {
    VehicleController* vehicle = playerVehicle.get();
    // Returning before snap_ is cleared keeps a pending jump waiting until there is a bus to
    // frame.
    if (!vehicle || !vehicle->gameObject().activeInHierarchy())
        return;  // nothing to frame: hold the last view
    const Transform& bus = vehicle->transform();
    const Vector3 at = bus.position();
    const float yaw = yawOf(bus);
    Transform& rig = transform();

    Vector3 wantPosition;
    Vector3 lookAt = at + Vector3::up() * tpsLookHeight;
    switch (cameraMode) {
        case CameraMode::FPS:
            // The seat takes the bus's whole rotation, so the view pitches and rolls with it.
            rig.setPosition(at + bus.rotation() * fpsOffset);
            rig.setRotation(bus.rotation());
            snap_ = false;
            return;
        case CameraMode::TPS:
            // Only the yaw is used, so a bus tilting on a slope does not swing the rig up or down.
            // At yaw 90 the rig stands 12 m towards -x of the bus.
            wantPosition = at - turned(heading_, 0, yaw) * Vector3::forward() * tpsDistance + Vector3::up() * tpsHeight;
            break;
        case CameraMode::Top:
            wantPosition = at + Vector3::up() * topHeight;
            break;
        case CameraMode::Cinematic: {
            // Wrapping keeps the angle small, so the float does not lose precision in a long
            // orbit. At 10 degrees per second a lap takes 36 seconds.
            orbitAngle_ = std::fmod(orbitAngle_ + cinematicOrbitSpeed * dt, 360.0f);
            float a = (yaw + 180 + orbitAngle_) * kDeg2Rad;
            wantPosition = at + Vector3{std::sin(a) * cinematicDistance, cinematicHeight, std::cos(a) * cinematicDistance};
            break;
        }
    }

    Vector3 position = wantPosition;
    // The exponential makes the catching up independent of the frame rate: two half steps cover
    // the same share of the gap as one whole step. At smoothing 6 and 60 frames per second each
    // frame closes about 9.5% of it.
    if (!snap_ && smoothing > 0 && std::isfinite(smoothing))
        position = Vector3::lerp(rig.position(), wantPosition, 1 - std::exp(-smoothing * dt));
    snap_ = false;
    rig.setPosition(position);
    if (cameraMode == CameraMode::Top)
        rig.setRotation(Quaternion::euler(90, yaw, 0));  // the bus's front at the top of the view
    else
        rig.setRotation(lookAlong(lookAt - position, rig.rotation()));
}

void VehicleCamera::onEnable() {
    snap_ = true;
    if (VehicleController* v = playerVehicle.get())
        v->makeActivePlayerVehicle();
}

void VehicleCamera::update() {
    if (auto* system = Engine::current().system<VehicleCameraSystem>()) {
        system->track(*this);
        return;
    }
    follow(static_cast<float>(Engine::current().time().deltaTime));
}

void VehicleCamera::describe(TypeBuilder<VehicleCamera>& t) {
    t.field("playerVehicle", &VehicleCamera::playerVehicle)
        .field("cameraMode", &VehicleCamera::cameraMode)
        .field("tpsDistance", &VehicleCamera::tpsDistance)
        .field("tpsHeight", &VehicleCamera::tpsHeight)
        .field("tpsLookHeight", &VehicleCamera::tpsLookHeight)
        .field("fpsOffset", &VehicleCamera::fpsOffset)
        .field("topHeight", &VehicleCamera::topHeight)
        .field("cinematicDistance", &VehicleCamera::cinematicDistance)
        .field("cinematicHeight", &VehicleCamera::cinematicHeight)
        .field("cinematicOrbitSpeed", &VehicleCamera::cinematicOrbitSpeed)
        .field("smoothing", &VehicleCamera::smoothing)
        .method("setPlayerVehicle", &VehicleCamera::setPlayerVehicle)
        .method("changeCamera", &VehicleCamera::changeCamera)
        .method("setCameraMode", &VehicleCamera::setCameraMode);
}

void VehicleCameraSystem::track(VehicleCamera& camera) {
    Ref<VehicleCamera> ref(camera);
    // update() calls this every frame; the serial set keeps a camera from being listed, and so
    // followed, twice.
    if (tracked_.insert(ref.rawSerial()).second)
        cameras_.push_back(ref);
}

void VehicleCameraSystem::afterUpdate() {
    Engine& engine = Engine::current();
    const float dt = static_cast<float>(engine.time().deltaTime);
    // Packs the list in place: with the middle one of three cameras gone, the third moves to slot
    // 1 and the size becomes 2. Disabled cameras keep their slot but are not followed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        VehicleCamera* camera = cameras_[i].get();
        if (!camera) {
            tracked_.erase(cameras_[i].rawSerial());
            continue;
        }
        cameras_[kept++] = cameras_[i];
        if (camera->isActiveAndEnabled())
            engine.guard(camera, "follow", [&] { camera->follow(dt); });
    }
    cameras_.resize(kept);
}

}  // namespace engine
