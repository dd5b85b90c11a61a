#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/components/audio.h"
#include "platform/components/rigidbody.h"
#include "platform/core/engine.h"

namespace engine {

// Turn-signal lamps: which side blinks ("All" is the hazard lights).
enum class IndicatorState { Off, Right, Left, All };

inline std::span<const std::string_view> enumNames(IndicatorState) {
    static constexpr std::string_view names[] = {"Off", "Right", "Left", "All"};
    return names;
}

enum class RecordState { None, Recording, Playing };

inline std::span<const std::string_view> enumNames(RecordState) {
    static constexpr std::string_view names[] = {"None", "Recording", "Playing"};
    return names;
}

// What the driver does with the controls in one physics step.
struct DriveInputs {
    float throttle = 0;     // 0..1
    float brake = 0;        // 0..1
    float steer = 0;        // -1 (left) .. 1 (right)
    float handbrake = 0;    // 0..1
    float clutch = 0;       // 0..1; above one half no power reaches the wheels
    float boost = 0;        // 0..1; a little extra pull
    std::int32_t gear = 0;  // the gear engaged when these inputs were used (informational)

    // Values out of range are clamped and non-numbers read as 0.
    DriveInputs clamped() const;
    // Any pedal, the wheel, the clutch or the boost away from rest.
    bool active() const;
    friend bool operator==(const DriveInputs&, const DriveInputs&) = default;
};

// The bus's drive: engine, gearbox, lights, indicators, driving aids, engine sound and
// a drive model of a heavy bus, plus recording and replay of what the driver did.
//
// The drive model runs in fixedUpdate and sets the velocity and yaw rate of the
// Rigidbody on the same object; the physics moves the body (and stops it against solid
// colliders). A kinematic or fully frozen body is left where the scripts put it.
//
// The model: full throttle pulls with `acceleration` up to `fullPullSpeed`; above it the
// engine's power is the limit, so the pull falls as 1 / speed (a loaded bus gathers
// speed slowly and reaches `maxspeed` only on a long straight). Rolling resistance,
// air drag and (in gear, throttle released) engine braking always slow it; the brake
// pedal adds up to `brakeDeceleration`. The rear axle, `rearAxle` metres behind the
// pivot, rolls straight ahead without slipping sideways and the front wheels, a
// `wheelbase` in front of it, steer up to `maxSteerAngle`: the bus turns round a point
// level with its rear axle, the front swings out and the rear cuts in as a bus's does.
//
// Where the inputs come from, first match wins: inputs held by the scenario runner
// (holdInputs), the keyboard (setKeyboardInputs; used while any of it is away from
// rest), the on-screen controls (setMobileInputs; they count only if written during
// the last frame, so hidden controls can't leave a pedal pressed). With canControl off
// all of them are ignored and the bus brakes to a stop. A replay feeds the recorded
// inputs instead.
//
// Gears: -1 is reverse, 0 first, up to totalGears - 1. Forward gears follow the speed
// by themselves. With semiAutomaticGear off the bus also picks the direction: the brake
// pressed at a standstill engages reverse (and then drives backwards; a brake held
// through a stop only stops), the throttle at a standstill in reverse engages first. With semiAutomaticGear on the direction is
// the driver's: changeGear(-1) or changeGear(0), or shifting across them. A gear change keeps the clutch in for gearShiftingDelay
// seconds; it is counted in physics steps so that a replay changes gear at exactly the same step as the drive it replays.
class VehicleController : public Behaviour {
public:
    // ---- engine and sound ----
    bool engineRunning = false;
    Ref<AudioSource> engineSound;
    // The engine sound's pitch and volume go from the minimum at a standstill to the
    // maximum at maxspeed. All four 0 is silence.
    float minEngineSoundPitch = 0.65f;
    float maxEngineSoundPitch = 1.65f;
    float minEngineSoundVolume = 0.05f;
    float maxEngineSoundVolume = 0.6f;

    // ---- driving ----
    // The defaults are a loaded 12 m city bus: 0-50 km/h in about 19 s, 50-0 on the
    // service brake in about 4 s and 29 m, a turning circle of about 22.5 m.
    float maxspeed = 80;                 // km/h
    float maxReverseSpeed = 20;          // km/h, and never above maxspeed
    bool canControl = true;              // off: the driver's inputs are ignored and the bus brakes to a stop
    float acceleration = 1.15f;          // m/s² at full throttle up to fullPullSpeed
    float fullPullSpeed = 21;            // km/h; above it the pull falls as 1 / speed; 0: it never falls
    float brakeDeceleration = 2.95f;     // m/s² at full brake
    float handbrakeDeceleration = 3.0f;  // m/s² at full handbrake
    float rollingResistance = 0.1f;      // m/s², always
    float airDrag = 0.00024f;            // m/s² per (m/s)², always
    float engineBraking = 0.3f;          // m/s² in gear with the throttle released
    float wheelbase = 6.0f;              // m from the rear axle to the front axle
    float rearAxle = 2.4f;               // m from the pivot back to the rear axle
    float maxSteerAngle = 42;            // degrees of the front wheels at full lock
    float steerSpeed = 1.6f;             // full lock per second the wheels turn at
    float lateralGrip = 4.0f;            // m/s² of sideways pull the tyres hold with ESP on

    // ---- gearbox ----
    std::int32_t totalGears = 6;
    std::int32_t currentGear = 0;
    bool semiAutomaticGear = false;
    bool NGear = false;               // neutral: the engine is disconnected
    float gearShiftingDelay = 0.25f;  // scaled seconds with the clutch in

    // ---- lights ----
    bool lowBeamHeadlightsOn = false;
    bool highBeamHeadlightsOn = false;
    IndicatorState indicatorsOn = IndicatorState::Off;

    // ---- driving aids ----
    bool ABS = true;             // off: hard braking locks the wheels, which then barely steer
    bool ESP = true;             // on: the turn is limited so the bus doesn't slide out
    bool TCS = true;             // off: full throttle from low speed spins the wheels a little
    bool steeringHelper = true;  // on: the wheel comes back to straight twice as fast

    static constexpr double kBlinkPeriod = 0.5;  // seconds each lamp phase lasts
    // About ten minutes of recording at the physics rate; recording stops there.
    static constexpr std::size_t kMaxRecordedSteps = 30000;

    // ---- engine ----
    void startEngine() { engineRunning = true; }
    void stopEngine() { engineRunning = false; }
    void toggleEngine() { engineRunning = !engineRunning; }
    void setEngineRunning(bool running) { engineRunning = running; }
    void setEngineSoundRange(float minPitch, float maxPitch, float minVolume, float maxVolume);

    void setMaxSpeed(float kmh) { maxspeed = kmh; }
    void setCanControl(bool v) { canControl = v; }

    // ---- gears ----
    void gearShiftUp();
    void gearShiftDown();
    // Starts the change to `gear` (-1 reverse, 0 first ...); out of range is clamped.
    void changeGear(int gear);
    bool changingGear() const { return changing_; }
    // The gear being changed to, or the current one.
    int targetGear() const { return changing_ ? targetGear_ : currentGear; }
    // The highest forward gear: totalGears - 1, and first gear when there are none.
    int topGear() const;
    void setSemiAutomaticGear(bool v) { semiAutomaticGear = v; }
    void setNGear(bool v) { NGear = v; }

    // ---- lights and aids ----
    void setLowBeam(bool on) { lowBeamHeadlightsOn = on; }
    void setHighBeam(bool on) { highBeamHeadlightsOn = on; }
    void setIndicators(int state);
    // Whether the blinking lamps are lit right now: on for half a second, off for half
    // a second, starting lit when the indicators are switched on; always off when Off.
    bool indicatorLampOn() const;
    bool leftIndicatorLampOn() const;
    bool rightIndicatorLampOn() const;
    void setABS(bool v) { ABS = v; }
    void setESP(bool v) { ESP = v; }
    void setTCS(bool v) { TCS = v; }
    void setSteeringHelper(bool v) { steeringHelper = v; }

    // ---- inputs ----
    // The scenario runner's `drive`: held until released, as the player's controls.
    void holdInputs(float throttle, float brake = 0, float steer = 0, float handbrake = 0);
    void releaseHeldInputs() { held_.reset(); }
    bool holdingInputs() const { return held_.has_value(); }
    void setKeyboardInputs(const DriveInputs& inputs) { keyboard_ = inputs.clamped(); }
    void setMobileInputs(const DriveInputs& inputs);
    // The inputs the last physics step drove with.
    const DriveInputs& inputs() const { return used_; }

    // ---- recording and replay ----
    RecordState recordState() const { return recordState_; }
    // Starts a new recording (dropping the old one), stopping a replay first.
    void startRecording();
    void stopRecording();
    void toggleRecording();
    // Puts the bus back where the recording began (place, speed, gear) and feeds the
    // recorded inputs step by step; the replay ends by itself after the last one.
    // Nothing recorded: one warning, nothing happens.
    void startReplay();
    void stopReplay();
    void toggleReplay();
    void stopRecordingAndReplay();
    std::size_t recordedSteps() const { return recording_.size(); }

    // ---- reading the bus ----
    // km/h, whichever way it goes.
    float speed() const;
    // The kerb-to-kerb turning circle at full lock (m): the diameter of the circle the
    // outer front corner of a body halfWidth either side of the centre line and reaching
    // frontReach in front of the pivot sweeps.
    float turningCircle(float halfWidth, float frontReach) const;
    // m/s along the bus's forward, negative when backing up.
    float forwardSpeed() const { return speed_; }
    // Radians the front wheels point off straight now, + to the right (for a front end
    // that turns the wheels it draws).
    float frontWheelAngle() const { return steerAngle_ * steerLimit(); }

    // ---- the player's bus ----
    static VehicleController* activePlayerVehicle();
    void makeActivePlayerVehicle();

    void fixedUpdate() override;
    void update() override;
    void onDisable() override;

    static void describe(TypeBuilder<VehicleController>& t);

private:
    struct Snapshot {
        Vector3 position;
        Quaternion rotation;
        Vector3 velocity;
        Vector3 angularVelocity;
        std::int32_t gear = 0;
        bool neutral = false;
        bool changing = false;
        std::int32_t targetGear = 0;
        double gearTimer = 0;
        float steerAngle = 0;
        bool brakedWhileMoving = false;
    };

    DriveInputs playerInputs() const;
    DriveInputs nextInputs();
    void drive(Rigidbody& body, const DriveInputs& in, float dt);
    void stepGearChange(double dt);
    void automaticGears(const DriveInputs& in);
    float gearTopSpeed(int gear) const;  // m/s
    float pull(float v) const;           // m/s² at full throttle at v m/s
    float steerLimit() const;            // radians of the front wheels at full lock
    void updateEngineSound();
    Snapshot capture() const;
    void restore(const Snapshot& s);

    float speed_ = 0;       // m/s along forward after the last step
    float steerAngle_ = 0;  // -1..1, where the front wheels point now
    DriveInputs used_;

    bool changing_ = false;
    std::int32_t targetGear_ = 0;
    double gearTimer_ = 0;
    bool brakedWhileMoving_ = false;

    std::optional<DriveInputs> held_;
    DriveInputs keyboard_;
    DriveInputs mobile_;
    std::int64_t mobileFrame_ = -2;

    RecordState recordState_ = RecordState::None;
    std::vector<DriveInputs> recording_;
    Snapshot recordingStart_;
    std::size_t replayIndex_ = 0;

    IndicatorState blinkState_ = IndicatorState::Off;
    double blinkTime_ = 0;

    bool warnedNoBody_ = false;
};

}  // namespace engine
