#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace engine {

enum class RigidbodyConstraints { None, FreezePosition, FreezeRotation, FreezeAll };

inline std::span<const std::string_view> enumNames(RigidbodyConstraints) {
    static constexpr std::string_view names[] = {"None", "FreezePosition", "FreezeRotation", "FreezeAll"};
    return names;
}

// A body the physics system moves each step. Our world is flat: vehicles and movers
// keep the height they are placed at, so gravity is off unless a body asks for it.
// Kinematic bodies are moved only by their scripts (movePosition or the transform) but
// still meet triggers and push dynamic bodies out of themselves.
class Rigidbody : public Behaviour {
public:
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 velocity;         // metres per second, world space
    Vector3 angularVelocity;  // degrees per second about each world axis
    float mass = 1;
    bool useGravity = false;  // see above: a flat world

    // Pushes for one step: velocity changes by force / mass * dt at the next step.
    void addForce(const Vector3& force);
    // Places the body at the next step, whatever its kind or constraints (an explicit
    // move is the script's own decision).
    void movePosition(const Vector3& position);
    void moveRotation(const Quaternion& rotation);
    Vector3 position() const;
    Quaternion rotation() const;
    void setVelocity(const Vector3& v) { velocity = v; }

    bool freezesPosition() const {
        return constraints == RigidbodyConstraints::FreezePosition || constraints == RigidbodyConstraints::FreezeAll;
    }
    bool freezesRotation() const {
        return constraints == RigidbodyConstraints::FreezeRotation || constraints == RigidbodyConstraints::FreezeAll;
    }
    // Whether contacts may push this body: a non-kinematic body free to move.
    bool movable() const { return !isKinematic && !freezesPosition(); }
    // The mass used for sharing a push; a bad mass counts as 1.
    float effectiveMass() const { return mass > 0 && std::isfinite(mass) ? mass : 1.0f; }

    void onEnable() override;

    // One physics step: pending moves, then velocity and spin for free bodies.
    void step(float dt);

    static void describe(TypeBuilder<Rigidbody>& t);

private:
    Vector3 force_;
    std::optional<Vector3> pendingPosition_;
    std::optional<Quaternion> pendingRotation_;
    bool warnedMass_ = false;
    bool warnedVelocity_ = false;
};

}  // namespace engine
