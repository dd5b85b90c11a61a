#include "platform/traffic/traffic_car.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/components/collider.h"
#include "platform/components/rigidbody.h"

namespace engine {

namespace {

enum Problem { kNone = 0, kNoPath = 1, kEmptyPath = 2, kBadIndex = 3, kBadSpeed = 4, kNoBody = 5 };

float yawTowards(const Vector3& heading) {
    return std::atan2(heading.x, heading.z) * kRad2Deg;
}

// The yaw `from` turned towards `to` by at most `maxDegrees`, the shorter way.
float turnYaw(float from, float to, float maxDegrees) {
    float delta = std::remainder(to - from, 360.0f);
    if (maxDegrees <= 0 || !std::isfinite(maxDegrees) || std::fabs(delta) <= maxDegrees)
        return to;
    return from + (delta > 0 ? maxDegrees : -maxDegrees);
}

bool sameBits(const Quaternion& a, const Quaternion& b) {
    return std::memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

}  // namespace

void TrafficCar::describe(TypeBuilder<TrafficCar>& t) {
    t.field("path", &TrafficCar::path)
        .field("kind", &TrafficCar::kind)
        .field("currentWaypoint", &TrafficCar::currentWaypoint)
        .field("speed", &TrafficCar::speed)
        .field("turnSpeed", &TrafficCar::turnSpeed)
        .field("carTag", &TrafficCar::carTag)
        .field("busTag", &TrafficCar::busTag)
        .field("sensorName", &TrafficCar::sensorName)
        .field("sensorTag", &TrafficCar::sensorTag);
}

void TrafficCar::warnOnce(int code, const std::string& text) {
    if (warned_ == code)
        return;
    warned_ = code;
    logWarning("TrafficCar on " + gameObject().path() + ": " + text);
}

void TrafficCar::awake() {
    GameObject& car = gameObject();
    if (const std::string& tag = kind == TrafficKind::Bus ? busTag : carTag; !tag.empty())
        car.tag = tag;
    if (!car.getComponent<Rigidbody>())
        car.addComponent<Rigidbody>().isKinematic = true;
    auto* box = car.getComponent<BoxCollider>();
    if (!box)
        box = &car.addComponent<BoxCollider>();
    // A copy of the car (instantiate) already has its sensor.
    if (car.transform().find(sensorName))
        return;
    GameObject& sensor = Engine::current().createObject(sensorName, &car.transform());
    if (!sensorTag.empty())
        sensor.tag = sensorTag;
    sensor.layer = car.layer;
    auto& trigger = sensor.addComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.center = box->center;
    trigger.size = box->size;
}

void TrafficCar::onDisable() {
    if (auto* body = getComponent<Rigidbody>(); body && !body->isKinematic)
        body->velocity = Vector3::zero();
}

Rigidbody* TrafficCar::liveBody() {
    Rigidbody* body = body_.get();
    if (!body) {
        body = getComponent<Rigidbody>();
        body_ = body;
    }
    return body;
}

float TrafficCar::currentYaw() {
    const Quaternion rotation = transform().rotation();
    if (!yawKnown_ || !sameBits(rotation, yawOf_)) {
        yawOf_ = rotation;
        yaw_ = rotation.eulerAngles().y;
        yawKnown_ = true;
    }
    return yaw_;
}

Quaternion TrafficCar::facing(float yaw) {
    if (!facingKnown_ || std::bit_cast<std::uint32_t>(yaw) != std::bit_cast<std::uint32_t>(facingYaw_)) {
        facingYaw_ = yaw;
        facing_ = Quaternion::euler(0, yaw, 0);
        facingKnown_ = true;
    }
    return facing_;
}

void TrafficCar::fixedUpdate() {
    Rigidbody* body = liveBody();
    if (!body || !body->isActiveAndEnabled())
        return warnOnce(kNoBody, "it has no live Rigidbody to drive");
    WaypointPath* p = path.get();
    if (!p)
        return warnOnce(kNoPath, "it has no path to follow");
    const int n = p->count();
    if (n == 0)
        return warnOnce(kEmptyPath, "its path " + p->gameObject().path() + " has no points");
    if (currentWaypoint < 0 || currentWaypoint >= n) {
        warnOnce(kBadIndex, "current waypoint " + std::to_string(currentWaypoint) + " is outside its path of " +
                                std::to_string(n) + " points; it goes on from point 0");
        currentWaypoint = 0;
    }
    if (!std::isfinite(speed) || speed < 0)
        return warnOnce(kBadSpeed, "speed must be a number of at least 0");

    const float dt = static_cast<float>(time().fixedDeltaTime);
    const Vector3 start = transform().position();
    // Traffic goes round for ever and keeps to the road it was placed on.
    const WaypointPath::Travel step =
        p->travel(start, transform().forward(), speed * dt, currentWaypoint, true, [n](std::int32_t& i) {
            i = (i + 1) % n;
            return true;
        });

    body->moveRotation(facing(turnYaw(currentYaw(), yawTowards(step.heading), turnSpeed * dt)));
    if (body->isKinematic) {
        body->movePosition(step.position);
    } else {
        // Let the physics move it, so it stops against whatever it meets.
        body->velocity = (step.position - start) / dt;
    }
    warned_ = kNone;
}

void TrafficSpawner::describe(TypeBuilder<TrafficSpawner>& t) {
    t.field("cars", &TrafficSpawner::cars)
        .field("savedKey", &TrafficSpawner::savedKey)
        .field("savedValue", &TrafficSpawner::savedValue);
}

void TrafficSpawner::start() {
    if (!savedKey.empty() && store().getInt(savedKey) != savedValue)
        return;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        if (GameObject* car = cars[i].get())
            car->setActive(true);
        else
            logWarning("TrafficSpawner on " + gameObject().path() + ": cars[" + std::to_string(i) + "] is not set");
    }
    spawned_ = true;
}

}  // namespace engine
