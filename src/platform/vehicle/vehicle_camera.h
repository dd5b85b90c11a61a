#pragma once

#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/components/camera.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

// Third person behind the bus, the driver's seat, straight down from above, and a slow
// orbit around the bus.
enum class CameraMode { TPS, FPS, Top, Cinematic };

inline std::span<const std::string_view> enumNames(CameraMode) {
    static constexpr std::string_view names[] = {"TPS", "FPS", "Top", "Cinematic"};
    return names;
}

// The rig that follows the player's bus. It places its own transform each frame, after
// every update has run, so a bus that scripts move in update() is framed where it ends
// up; the Camera itself sits somewhere below the rig and moves with it. Setting the
// player vehicle also makes it the package's active player vehicle.
class VehicleCamera : public Behaviour {
public:
    Ref<VehicleController> playerVehicle;
    CameraMode cameraMode = CameraMode::TPS;
    float tpsDistance = 12;            // m behind
    float tpsHeight = 4.5f;            // m above
    float tpsLookHeight = 1.5f;        // m above the bus's origin the camera aims at
    Vector3 fpsOffset{0, 2.2f, 4.0f};  // the driver's eyes, in the bus's own space
    float topHeight = 30;
    float cinematicDistance = 18;
    float cinematicHeight = 5;
    float cinematicOrbitSpeed = 10;  // degrees per second
    // How quickly the rig catches up, per second; 0 snaps. The driver's seat always snaps.
    float smoothing = 6;

    void setPlayerVehicle(Ref<VehicleController> vehicle);
    // The next mode, after the last back to the first.
    void changeCamera();
    void setCameraMode(int mode);
    // The camera under the rig (inactive ones too); null when there is none.
    Camera* camera() const;

    // Places the rig for `dt` scaled seconds of catching up.
    void follow(float dt);

    void onEnable() override;
    void update() override;

    static void describe(TypeBuilder<VehicleCamera>& t);

private:
    // A rotation by `x` then `y` degrees (no roll), kept with the angles it was built for:
    // a bus standing or going straight keeps its yaw frame after frame, and the rotation
    // is built again only when an angle changes (bit for bit).
    struct Turn {
        bool known = false;
        float x = 0;
        float y = 0;
        Quaternion rotation;
    };
    static const Quaternion& turned(Turn& memo, float x, float y);
    Quaternion lookAlong(const Vector3& dir, const Quaternion& fallback);

    bool snap_ = true;
    float orbitAngle_ = 0;
    Turn heading_;
    Turn look_;
};

// Moves every live vehicle camera after the update phase. Without it, cameras follow in
// their own update().
class VehicleCameraSystem : public System {
public:
    void track(VehicleCamera& camera);
    void afterUpdate() override;

private:
    std::vector<Ref<VehicleCamera>> cameras_;
    std::unordered_set<std::uint64_t> tracked_;
};

}  // namespace engine
