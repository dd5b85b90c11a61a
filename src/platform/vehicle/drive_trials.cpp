// Drive trials:
//   reset          the bus back at the origin, at rest, wheels straight, first gear
//   measureDrive   0-50 and the brake from 50, the top speed, the turning circle
//   trialBuses     the buses of a scene file as scenes of their own
#include "platform/vehicle/drive_trials.h"

#include <algorithm>
#include <cmath>

#include "platform/components/rigidbody.h"

namespace engine {

namespace {

class Trial {
public:
    Trial(Engine& engine, VehicleController& bus) : engine_(engine), bus_(bus), body_(*bus.getComponent<Rigidbody>()) {
        body_.useGravity = false;
    }

    double step() const { return engine_.time().fixedDeltaTime; }
    // One physics step.
    void tick() { engine_.runFrames(1, step()); }

    void reset() {
        bus_.stopRecordingAndReplay();
        bus_.releaseHeldInputs();
        bus_.canControl = true;
        bus_.NGear = false;
        place();
        // Let the wheel come back to straight (the bus stands, so it doesn't turn).
        bus_.holdInputs(0);
        for (int i = 0; i < 200; ++i) tick();
        bus_.changeGear(0);
        for (int i = 0; i < 50 && bus_.changingGear(); ++i) tick();
        place();
    }

    // s until `done` holds, holding the inputs; negative when `limit` s pass first.
    template <typename Done>
    double until(float throttle, float brake, float steer, double limit, Done done) {
        bus_.holdInputs(throttle, brake, steer);
        const int steps = static_cast<int>(std::ceil(limit / step()));
        for (int i = 1; i <= steps; ++i) {
            tick();
            if (done())
                return i * step();
        }
        return -1;
    }

    Vector3 at() const { return bus_.transform().position(); }

private:
    void place() {
        bus_.transform().setPosition(Vector3::zero());
        bus_.transform().setRotation(Quaternion::identity());
        body_.velocity = Vector3::zero();
        body_.angularVelocity = Vector3::zero();
    }

    Engine& engine_;
    VehicleController& bus_;
    Rigidbody& body_;
};

}  // namespace

DriveFigures measureDrive(Engine& engine, VehicleController& bus, float halfWidth, float frontReach) {
    DriveFigures f;
    if (!bus.getComponent<Rigidbody>())
        return f;
    Trial t(engine, bus);
    bus.startEngine();

    // From rest to 50 km/h, then the brake fully down to a stop.
    t.reset();
    f.zeroTo50 = t.until(1, 0, 0, 240, [&] { return bus.speed() >= 50; });
    Vector3 from = t.at();
    f.brakeFrom50 = t.until(0, 1, 0, 60, [&] { return bus.speed() <= 0; });
    f.stopDistance = (t.at() - from).magnitude();

    // Four minutes of full throttle: the top speed, and when it was (nearly) reached.
    t.reset();
    std::vector<float> speeds;
    t.until(1, 0, 0, 240, [&] {
        speeds.push_back(bus.speed());
        return false;
    });
    f.topSpeed = speeds.empty() ? 0 : *std::max_element(speeds.begin(), speeds.end());
    for (std::size_t i = 0; i < speeds.size(); ++i)
        if (speeds[i] >= f.topSpeed - 1) {
            f.toTopSpeed = static_cast<double>(i + 1) * t.step();
            break;
        }

    // At a walking pace on full right lock: one turn to settle, then the outer (left)
    // front corner's track over the next whole turn; its widest span is the circle.
    t.reset();
    float turned = 0;
    float lastYaw = 0;
    std::vector<Vector3> corner;
    bus.holdInputs(0, 0, 1);
    const int steps = static_cast<int>(std::ceil(600 / t.step()));
    for (int i = 0; i < steps && turned < 720; ++i) {
        bus.holdInputs(bus.speed() < 6 ? 0.6f : 0.0f, 0, 1);
        t.tick();
        Vector3 forward = bus.transform().forward();
        float yaw = std::atan2(forward.x, forward.z) * kRad2Deg;
        float delta = yaw - lastYaw;
        if (delta > 180)
            delta -= 360;
        if (delta < -180)
            delta += 360;
        turned += delta;
        lastYaw = yaw;
        if (turned >= 360) {
            Vector3 left{-forward.z, 0, forward.x};
            corner.push_back(t.at() + forward * frontReach + left * halfWidth);
        }
    }
    float widest = 0;
    for (std::size_t i = 0; i < corner.size(); ++i)
        for (std::size_t j = i + 1; j < corner.size(); ++j) widest = std::max(widest, (corner[i] - corner[j]).magnitude());
    f.turningCircle = turned >= 720 ? widest : 0;

    t.reset();
    bus.releaseHeldInputs();
    return f;
}

std::vector<TrialBus> trialBuses(const Json& scene) {
    std::vector<TrialBus> buses;
    const Json* objects = scene.is_object() && scene.contains("objects") ? &scene["objects"] : nullptr;
    if (!objects || !objects->is_array())
        return buses;
    for (const Json& object : *objects) {
        if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
            continue;
        Json kept = Json::array();
        bool drives = false;
        for (const Json& c : object["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                continue;
            const std::string type = c["type"].get<std::string>();
            if (type != "Rigidbody" && type != "BoxCollider" && type != "VehicleController")
                continue;
            drives = drives || type == "VehicleController";
            Json copy = Json::object();
            for (const auto& [key, value] : c.items())
                // References name other objects of the scene, which the trial has not.
                if (!(value.is_string() && value.get<std::string>().starts_with("#")))
                    copy[key] = value;
            kept.push_back(std::move(copy));
        }
        if (!drives)
            continue;
        TrialBus bus;
        bus.name = object.value("name", object.value("id", std::string("bus")));
        Json trial = {{"format", 1},
                      {"name", "trial"},
                      {"objects", Json::array({Json{{"id", "bus"}, {"name", bus.name}, {"components", kept}}})}};
        bus.sceneText = trial.dump();
        buses.push_back(std::move(bus));
    }
    return buses;
}

}  // namespace engine
