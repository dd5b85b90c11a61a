/*
 * Carries one body through a physics step. Scripts leave forces and target poses between steps,
 * and step() uses them up: pending moves first, then, for a body that is not kinematic, force and
 * gravity into velocity, and velocity and spin into the transform. A force or target point that
 * isn't finite is refused on entry with a warning, while a bad velocity is caught inside the step.
 */
#include "platform/components/rigidbody.h"

#include <cmath>

#include "platform/components/physics.h"
#include "platform/core/engine.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void Rigidbody::addForce(const Vector3& force) {
    if (!finite(force)) {
        Engine::current().log().warning("Rigidbody on " + gameObject().path() + ": addForce ignores a force that isn't finite");
        return;
    }
    // Calls add up until the next step takes the sum and clears it.
    force_ += force;
}

void Rigidbody::movePosition(const Vector3& position) {
    if (!finite(position)) {
        Engine::current().log().warning("Rigidbody on " + gameObject().path() +
                                        ": movePosition ignores a point that isn't finite");
        return;
    }
    // Only the last point given before a step counts, since each call replaces the one before.
    pendingPosition_ = position;
}

void Rigidbody::moveRotation(const Quaternion& rotation) {
    pendingRotation_ = rotation.normalized();
}

Vector3 Rigidbody::position() const {
    return transform().position();
}

Quaternion Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::onEnable() {
    if (Engine* e = Engine::currentOrNull())
        if (Physics* p = e->system<Physics>())
            p->track(*this);
}

void Rigidbody::step(float dt) {
    Transform& t = transform();
    if (pendingPosition_) {
        t.setPosition(*pendingPosition_);
        pendingPosition_.reset();
    }
    if (pendingRotation_) {
        t.setRotation(*pendingRotation_);
        pendingRotation_.reset();
    }
    // Taken and cleared before the kinematic check, so pushes on a kinematic body are dropped
    // instead of piling up until it turns dynamic.
    Vector3 force = force_;
    force_ = Vector3::zero();
    if (isKinematic)
        return;

    // Written as a negated test so that a NaN mass fails it too; the flag keeps the warning to one
    // per body.
    if (!(mass > 0 && std::isfinite(mass)) && !warnedMass_) {
        warnedMass_ = true;
        Engine::current().log().warning("Rigidbody on " + gameObject().path() + ": mass must be above 0, using 1");
    }
    // Velocity changes before the position does, so a push shows in the same step: force 10 on
    // mass 2 with dt 0.02 adds 0.1.
    velocity += force / effectiveMass() * dt;
    if (useGravity)
        velocity.y -= kGravity * dt;
    if (!finite(velocity) || !finite(angularVelocity)) {
        if (!warnedVelocity_) {
            warnedVelocity_ = true;
            Engine::current().log().warning("Rigidbody on " + gameObject().path() + ": velocity isn't finite, stopping the body");
        }
        velocity = Vector3::zero();
        angularVelocity = Vector3::zero();
    }

    // Freezing stops only the displacement; velocity has still gathered force and gravity above.
    if (!freezesPosition())
        t.setPosition(t.position() + velocity * dt);
    if (!freezesRotation()) {
        // The vector's direction is the axis and its length the rate: length 90 with dt 0.02 turns
        // the body 1.8 degrees. Near zero there is no usable axis, so the turn is skipped.
        float degreesPerSecond = angularVelocity.magnitude();
        if (degreesPerSecond > 1e-6f)
            t.setRotation(Quaternion::angleAxis(degreesPerSecond * dt, angularVelocity) * t.rotation());
    }
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity)
        .field("mass", &Rigidbody::mass)
        .field("useGravity", &Rigidbody::useGravity);
}

}  // namespace engine
