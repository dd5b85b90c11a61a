// The player's vehicle:
//   DriveInputs, holdInputs, setMobileInputs, playerInputs, nextInputs
//                      where the pedals and the wheel come from (keys, touch, script, replay)
//   updateEngineSound  the engine note from the revs
//   changeGear ... automaticGears
//                      the gearbox
//   setIndicators ...  the indicator lamps
//   capture ... stopRecordingAndReplay
//                      recording and replaying a drive
//   pull, turningCircle, fixedUpdate, drive
//                      the drive model: engine pull, brakes, steering round the rear axle, grip
//   update, onDisable, describe
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/vehicle/vehicle_settings.h"

namespace engine {

namespace {

// maxspeed, maxReverseSpeed and fullPullSpeed are in km/h, while speed_ and the drive model work
// in m/s.
constexpr float kKmhPerMs = 3.6f;
// Below this (m/s, about 2 km/h) the bus counts as standing for the automatic gearbox.
constexpr float kStandstill = 0.5f;
// Pedals pressed further than this count as pressed for the automatic gearbox.
constexpr float kPressed = 0.1f;

float clampUnit(float v, float lo = 0, float hi = 1) {
    // std::clamp would let NaN through, so non-finite values are turned into 0 first, which lies
    // inside both ranges used here.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Moves `v` towards 0 by `amount` without passing it.
float towardsZero(float v, float amount) {
    if (v > 0)
        return std::max(0.0f, v - amount);
    return std::min(0.0f, v + amount);
}

// Stops at the target instead of passing it. `amount` must not be negative, or the value would
// move away from the target.
float towards(float v, float target, float amount) {
    if (v < target)
        return std::min(target, v + amount);
    return std::max(target, v - amount);
}

}  // namespace

// ---- inputs ----

DriveInputs DriveInputs::clamped() const {
    DriveInputs c = *this;
    c.throttle = clampUnit(throttle);
    c.brake = clampUnit(brake);
    c.steer = clampUnit(steer, -1, 1);
    c.handbrake = clampUnit(handbrake);
    c.clutch = clampUnit(clutch);
    c.boost = clampUnit(boost);
    return c;
}

bool DriveInputs::active() const {
    return throttle != 0 || brake != 0 || steer != 0 || handbrake != 0 || clutch != 0 || boost != 0;
}

// These inputs win over keys and touch for as long as held_ has a value, even when all of them are
// zero. Clutch and boost keep their DriveInputs defaults.
void VehicleController::holdInputs(float throttle, float brake, float steer, float handbrake) {
    DriveInputs in;
    in.throttle = throttle;
    in.brake = brake;
    in.steer = steer;
    in.handbrake = handbrake;
    held_ = in.clamped();
}

void VehicleController::setMobileInputs(const DriveInputs& inputs) {
    mobile_ = inputs.clamped();
    // The frame stamp is what makes touch input expire: inputs set in frame 100 count in frames
    // 100 and 101 and are ignored from 102, so the controls have to write them again every frame.
    mobileFrame_ = Engine::current().time().frameCount;
}

DriveInputs VehicleController::playerInputs() const {
    if (held_)
        return *held_;
    // Keys win over touch only while at least one of them gives a non-zero input.
    if (keyboard_.active())
        return keyboard_;
    // Written by the on-screen controls in this frame or the one before.
    if (Engine::current().time().frameCount - mobileFrame_ <= 1)
        return mobile_;
    return {};
}

// Each call uses up one step of a replay or adds one to a recording, so it must run once per
// driven fixed step. fixedUpdate() does not call it while the bus is held or has no body, which
// pauses both.
DriveInputs VehicleController::nextInputs() {
    DriveInputs in;
    if (recordState_ == RecordState::Playing) {
        // The call that returns the last recorded step also ends the replay. With three steps,
        // calls one to three replay them and the fourth reads the player again.
        if (replayIndex_ < recording_.size())
            in = recording_[replayIndex_++];
        if (replayIndex_ >= recording_.size())
            recordState_ = RecordState::None;
    } else {
        in = playerInputs();
    }
    // Tested after the replay index has moved, so a replay runs on while control is off, with its
    // inputs replaced.
    if (!canControl) {
        in = {};
        in.brake = 1;
    }
    // Stamped before automaticGears() sees these inputs, so a step carries the gear in force when
    // it began.
    in.gear = currentGear;
    if (recordState_ == RecordState::Recording) {
        // Stored after the canControl override, so the recording holds what was passed on to the
        // drive model. The step that reaches the limit is kept, and what was recorded can still be
        // replayed.
        recording_.push_back(in);
        if (recording_.size() >= kMaxRecordedSteps) {
            recordState_ = RecordState::None;
            logWarning("VehicleController on " + gameObject().path() + ": the recording is full and has stopped");
        }
    }
    return in;
}

// ---- engine sound ----

void VehicleController::setEngineSoundRange(float minPitch, float maxPitch, float minVolume, float maxVolume) {
    minEngineSoundPitch = minPitch;
    maxEngineSoundPitch = maxPitch;
    minEngineSoundVolume = minVolume;
    maxEngineSoundVolume = maxVolume;
}

void VehicleController::updateEngineSound() {
    AudioSource* sound = engineSound.get();
    if (!sound)
        return;
    if (!engineRunning) {
        if (sound->isPlaying())
            sound->stop();
        return;
    }
    // The pitch and volume follow road speed, not the gear: 45 km/h with a maxspeed of 90 gives
    // 0.5, halfway between the minimum and maximum settings. A maxspeed of 0 or less gives the
    // minimum.
    float t = maxspeed > 0 ? clampUnit(speed() / maxspeed) : 0.0f;
    float pitch = lerp(minEngineSoundPitch, maxEngineSoundPitch, t);
    float volume = lerp(minEngineSoundVolume, maxEngineSoundVolume, t);
    // A non-finite setting ends in silence: volume 0 takes the stopping branch below.
    if (!std::isfinite(pitch) || !std::isfinite(volume))
        pitch = volume = 0;
    sound->pitch = pitch;
    sound->volume = std::clamp(volume, 0.0f, 1.0f);
    if (sound->volume <= 0) {
        // The silent profile: nothing to hear, so nothing plays.
        if (sound->isPlaying())
            sound->stop();
        return;
    }
    sound->loop = true;
    // This runs every frame, so play() is called only when nothing is sounding yet.
    if (!sound->isPlaying() && sound->clip && sound->isActiveAndEnabled())
        sound->play();
}

// ---- gears ----

void VehicleController::changeGear(int gear) {
    // Gears run from -1 for reverse through 0 for the lowest forward gear to topGear(). Clamping
    // before the comparison means that shifting up from the top gear changes nothing, and asking
    // again for the gear already on its way does not restart the delay.
    gear = std::clamp(gear, -1, topGear());
    if (gear == targetGear())
        return;
    // From here until stepGearChange() finishes, drive() gives no pull and currentGear still holds
    // the old gear. A different gear asked for meanwhile replaces the target and starts the delay
    // afresh.
    changing_ = true;
    targetGear_ = gear;
    gearTimer_ = std::max(0.0f, std::isfinite(gearShiftingDelay) ? gearShiftingDelay : 0.0f);
    if (gearTimer_ <= 0)
        stepGearChange(0);
}

// From a gear inside the box, however far outside it a scene or a script put the gear.
void VehicleController::gearShiftUp() {
    changeGear(std::clamp(targetGear(), -1, topGear()) + 1);
}

void VehicleController::gearShiftDown() {
    // The inner clamp matters when the target is out of range: with six gears and a target of 9, a
    // shift down gives 4. Without it, 8 would be clamped to 5.
    changeGear(std::clamp(targetGear(), -1, topGear()) - 1);
}

int VehicleController::topGear() const {
    // Gears count from 0, so six gears end at 5; a count of zero or less is treated as one gear.
    return std::max(1, totalGears) - 1;
}

// Counts in fixed-step time. fixedUpdate() calls it on each of its paths, so a change also
// completes while the bus is held or has no body.
void VehicleController::stepGearChange(double dt) {
    if (!changing_)
        return;
    gearTimer_ -= dt;
    // The step that reaches the end of the delay completes it (within rounding).
    if (gearTimer_ <= 1e-9) {
        currentGear = targetGear_;
        changing_ = false;
        gearTimer_ = 0;
    }
}

// Splits maxspeed into equal bands and returns the upper end of the gear's band in m/s. With a
// maxspeed of 90 and six gears, gear 0 ends at 15 km/h (4.17 m/s) and gear 5 at 90 km/h (25 m/s).
float VehicleController::gearTopSpeed(int gear) const {
    int gears = std::max(1, totalGears);
    return std::max(0.0f, maxspeed) / kKmhPerMs * static_cast<float>(gear + 1) / static_cast<float>(gears);
}

void VehicleController::automaticGears(const DriveInputs& in) {
    // Waiting out a change under way limits the gearbox to one gear per shifting delay.
    if (!engineRunning || changing_ || NGear)
        return;
    // semiAutomaticGear turns off only the switching between reverse and forward by pedal; the
    // forward gears below still shift by speed.
    if (!semiAutomaticGear) {
        // Only a brake pressed while standing asks for reverse: holding it through a stop
        // keeps the bus standing.
        if (in.brake <= kPressed)
            brakedWhileMoving_ = false;
        else if (speed_ >= kStandstill)
            brakedWhileMoving_ = true;
        // After braking from 10 m/s the flag is still set at 0.4 m/s, so reverse is not chosen.
        // Letting the brake go clears it, and the next press engages reverse.
        if (currentGear >= 0 && in.brake > kPressed && in.throttle < kPressed && speed_ < kStandstill && !brakedWhileMoving_)
            return changeGear(-1);
        // While the bus still backs up faster than kStandstill, the throttle stays a brake,
        // because drive() swaps the pedals in reverse. Only once it has slowed does the same pedal
        // select the first forward gear.
        if (currentGear < 0 && in.throttle > kPressed && speed_ > -kStandstill)
            return changeGear(0);
    }
    if (currentGear < 0)
        return;
    // The gap between the two thresholds stops the gearbox hopping back and forth. With a maxspeed
    // of 90 and six gears, gear 0 shifts up above 14.25 km/h and gear 1 shifts back only below
    // 11.25 km/h.
    if (currentGear < topGear() && speed_ > 0.95f * gearTopSpeed(currentGear))
        changeGear(currentGear + 1);
    else if (currentGear > 0 && speed_ < 0.75f * gearTopSpeed(currentGear - 1))
        changeGear(currentGear - 1);
}

// ---- lights ----

void VehicleController::setIndicators(int state) {
    // A number outside the enum leaves the present state as it is.
    if (state < 0 || state > static_cast<int>(IndicatorState::All)) {
        logWarning("VehicleController on " + gameObject().path() + ": no indicator state " + std::to_string(state));
        return;
    }
    indicatorsOn = static_cast<IndicatorState>(state);
}

bool VehicleController::indicatorLampOn() const {
    if (indicatorsOn == IndicatorState::Off)
        return false;
    if (indicatorsOn != blinkState_)
        return true;  // just switched on: lit until the first half period has passed
    // kBlinkPeriod is half a cycle: the lamp is lit for one period, then dark for one.
    return std::fmod(blinkTime_, 2 * kBlinkPeriod) < kBlinkPeriod;
}

bool VehicleController::leftIndicatorLampOn() const {
    // Both sides read the same blink clock, so with All they flash together.
    return (indicatorsOn == IndicatorState::Left || indicatorsOn == IndicatorState::All) && indicatorLampOn();
}

bool VehicleController::rightIndicatorLampOn() const {
    return (indicatorsOn == IndicatorState::Right || indicatorsOn == IndicatorState::All) && indicatorLampOn();
}

// ---- recording and replay ----

VehicleController::Snapshot VehicleController::capture() const {
    // Holds what the drive model carries from one step to the next. State added to the model that
    // affects later steps belongs both here and in restore(), or a replay will drift from the
    // drive it repeats.
    Snapshot s;
    s.position = transform().position();
    s.rotation = transform().rotation();
    if (const Rigidbody* body = getComponent<Rigidbody>()) {
        s.velocity = body->velocity;
        s.angularVelocity = body->angularVelocity;
    }
    s.gear = currentGear;
    s.neutral = NGear;
    s.changing = changing_;
    s.targetGear = targetGear_;
    s.gearTimer = gearTimer_;
    s.steerAngle = steerAngle_;
    s.brakedWhileMoving = brakedWhileMoving_;
    return s;
}

void VehicleController::restore(const Snapshot& s) {
    transform().setPosition(s.position);
    transform().setRotation(s.rotation);
    if (Rigidbody* body = getComponent<Rigidbody>()) {
        body->velocity = s.velocity;
        body->angularVelocity = s.angularVelocity;
    }
    currentGear = s.gear;
    NGear = s.neutral;
    changing_ = s.changing;
    targetGear_ = s.targetGear;
    gearTimer_ = s.gearTimer;
    steerAngle_ = s.steerAngle;
    brakedWhileMoving_ = s.brakedWhileMoving;
    // Recomputed so that speed() is right before the next fixed step; the sign shows whether the
    // bus was rolling forwards or backwards.
    speed_ = Vector3::dot(s.velocity, s.rotation * Vector3::forward());
}

// Drops the previous recording, and ends a replay if one is running. The snapshot is the point
// from which startReplay() feeds the steps back.
void VehicleController::startRecording() {
    recordState_ = RecordState::Recording;
    recording_.clear();
    replayIndex_ = 0;
    recordingStart_ = capture();
}

void VehicleController::stopRecording() {
    if (recordState_ == RecordState::Recording)
        recordState_ = RecordState::None;
}

void VehicleController::toggleRecording() {
    if (recordState_ == RecordState::Recording)
        stopRecording();
    else
        startRecording();
}

void VehicleController::startReplay() {
    // Replaying in the middle of a recording closes it and plays what it holds so far. The
    // recording ends even when it is empty and there is nothing to play.
    stopRecording();
    if (recording_.empty()) {
        logWarning("VehicleController on " + gameObject().path() + ": nothing has been recorded to replay");
        return;
    }
    restore(recordingStart_);
    replayIndex_ = 0;
    recordState_ = RecordState::Playing;
}

void VehicleController::stopReplay() {
    // The test keeps this call from ending a recording.
    if (recordState_ == RecordState::Playing)
        recordState_ = RecordState::None;
}

void VehicleController::toggleReplay() {
    if (recordState_ == RecordState::Playing)
        stopReplay();
    else
        startReplay();
}

void VehicleController::stopRecordingAndReplay() {
    // Only the state changes; the recorded steps stay and can be replayed later.
    recordState_ = RecordState::None;
}

// ---- the player's bus ----

VehicleController* VehicleController::activePlayerVehicle() {
    return VehicleSettings::activePlayerVehicle.get();
}

void VehicleController::makeActivePlayerVehicle() {
    // There is one such reference for all vehicles, so the last caller wins.
    VehicleSettings::activePlayerVehicle = this;
}

float VehicleController::speed() const {
    // Unsigned km/h, whereas speed_ is signed m/s: -2 m/s in reverse reads as 7.2.
    return std::fabs(speed_) * kKmhPerMs;
}

// ---- the drive model ----

void VehicleController::fixedUpdate() {
    const float dt = static_cast<float>(Engine::current().time().fixedDeltaTime);
    Rigidbody* body = getComponent<Rigidbody>();
    if (!body) {
        stepGearChange(dt);
        if (!warnedNoBody_)
            logWarning("VehicleController on " + gameObject().path() + ": there is no Rigidbody to drive");
        warnedNoBody_ = true;
        return;
    }
    if (body->isKinematic || body->constraints == RigidbodyConstraints::FreezeAll) {
        // Held by the scripts: when it is let go it starts from rest, not with the speed
        // it had when it was caught.
        body->velocity = Vector3::zero();
        body->angularVelocity = Vector3::zero();
        speed_ = 0;
        used_ = {};
        stepGearChange(dt);  // the lever still works while the bus is held
        return;
    }
    Vector3 forward = transform().forward();
    // Read back from the body, so whatever changed its velocity since the last step is taken into
    // account. Only the part along the bus's nose is kept, negative when it rolls backwards.
    speed_ = Vector3::dot(body->velocity, forward);
    DriveInputs in = nextInputs();
    // Gears are chosen before the timer steps and before drive() runs, so a change with no delay
    // already counts in this step.
    automaticGears(in);
    stepGearChange(dt);
    used_ = in;
    drive(*body, in, dt);
}

float VehicleController::pull(float v) const {
    const float full = std::max(0.0f, fullPullSpeed) / kKmhPerMs;
    const float a = std::max(0.0f, acceleration);
    const float moving = std::fabs(v);
    // Up to fullPullSpeed the tyres' grip and the low gears set the pull; above it the
    // engine's power does, which is the same force times speed at every speed.
    if (full <= 0 || moving <= full)
        return a;
    // With a fullPullSpeed of 30 km/h and an acceleration of 1.5, the pull at 60 km/h is 0.75. A
    // fullPullSpeed of 0 or less gives the same pull at every speed.
    return a * full / moving;
}

float VehicleController::steerLimit() const {
    // The cap of 1.4 rad, about 80 degrees, keeps the tangent taken of this angle away from its
    // pole at 90 degrees.
    return std::clamp(maxSteerAngle * kDeg2Rad, 0.0f, 1.4f);
}

// The diameter of the circle swept by the outer front corner; frontReach is measured from the
// pivot. With a wheelbase of 6 and 45 degrees of lock the centre is 6 m to the side; a halfWidth
// of 2 makes that 8, and a rearAxle of 4 plus a reach of 2 gives 6 ahead, so the corner is 10 m
// out and the result is 20. Without lock or wheelbase it is infinite.
float VehicleController::turningCircle(float halfWidth, float frontReach) const {
    const float wheels = steerLimit();
    if (wheelbase <= 0 || wheels <= 0)
        return std::numeric_limits<float>::infinity();
    // The bus turns round a point level with its rear axle, wheelbase / tan(lock) to
    // the side of the axle's middle.
    const float centre = wheelbase / std::tan(wheels);
    const float side = centre + halfWidth;
    const float ahead = rearAxle + frontReach;
    return 2 * std::sqrt(side * side + ahead * ahead);
}

void VehicleController::drive(Rigidbody& body, const DriveInputs& in, float dt) {
    float v = speed_;
    float throttle = in.throttle;
    float brake = in.brake;
    // In reverse the automatic gearbox swaps the pedals: the brake backs the bus up.
    if (!semiAutomaticGear && currentGear < 0)
        std::swap(throttle, brake);

    // The same flag gates the pull and the engine braking, so in neutral, during a change or with
    // the clutch more than half in, the engine neither drives nor slows the bus.
    const bool connected = engineRunning && !NGear && !changing_ && in.clutch <= 0.5f;
    if (connected && throttle > 0) {
        // Full boost adds half as much pull again.
        float a = throttle * pull(v) * (1 + 0.5f * in.boost);
        if (!TCS && throttle > 0.8f && std::fabs(v) < 5)
            a *= 0.8f;  // wheelspin
        v += (currentGear < 0 ? -a : a) * dt;
    }

    // Locked wheels brake at nine tenths of the force and, further down, keep only 30% of the
    // steering. `brake` is the pedal after the swap, so in reverse this looks at the throttle.
    const bool locked = !ABS && brake > 0.8f && std::fabs(v) > 3;
    float slow = brake * brakeDeceleration * (locked ? 0.9f : 1.0f) + in.handbrake * handbrakeDeceleration + rollingResistance +
                 airDrag * v * v;
    if (connected && throttle <= 0)
        slow += engineBraking;
    // Slowing comes after the pull and stops at zero, so brakes and resistance can hold the bus
    // but never push it the other way. From rest, a pull weaker than the rolling resistance leaves
    // it standing.
    v = towardsZero(v, std::max(0.0f, slow) * dt);

    // Reverse is never allowed to be faster than forward. Lowering maxspeed below the present
    // speed cuts the speed within one step.
    const float forwardCap = std::max(0.0f, maxspeed) / kKmhPerMs;
    const float reverseCap = std::min(forwardCap, std::max(0.0f, maxReverseSpeed) / kKmhPerMs);
    v = std::clamp(v, -reverseCap, forwardCap);
    // NaN passes through std::clamp, so it is caught here before it can reach the body.
    if (!std::isfinite(v))
        v = 0;

    // The front wheels turn towards the wheel's position; they come back to straight
    // faster with the steering assist.
    float rate = steerSpeed * dt;
    // Doubled only when the wanted position is nearer the centre than the present one: going from
    // 0.8 to 0.2 is fast, going from 0.8 to -0.8 starts at the normal rate.
    if (steeringHelper && std::fabs(in.steer) < std::fabs(steerAngle_))
        rate *= 2;
    // Despite its name, steerAngle_ is a fraction of full lock from -1 to 1; the next step turns
    // it into radians.
    steerAngle_ = towards(steerAngle_, in.steer, std::max(0.0f, rate));
    float wheels = steerAngle_ * steerLimit() * (locked ? 0.3f : 1.0f);
    // Turning needs movement: at standstill the rate is 0, and in reverse the sign of v flips it.
    // At 5 m/s with a wheelbase of 6 and the wheels at 45 degrees it is about 0.83 rad/s.
    float yawRate = wheelbase > 0 ? v / wheelbase * std::tan(wheels) : 0.0f;  // rad/s
    if (ESP && std::fabs(v) > 1) {
        // Speed times yaw rate is the sideways acceleration, so this keeps it within lateralGrip:
        // a grip of 4 at 10 m/s allows 0.4 rad/s. The speed test above keeps the division away
        // from zero.
        float limit = std::max(0.0f, lateralGrip) / std::fabs(v);
        yawRate = std::clamp(yawRate, -limit, limit);
    }
    if (!std::isfinite(yawRate))
        yawRate = 0;

    // The rear axle goes straight ahead; the pivot, rearAxle in front of it, also swings
    // round the turn (yaw rate times that lever, to the side).
    Vector3 forward = transform().forward();
    // The vector is forward turned a quarter to the right on the ground, (0,0,1) becoming (1,0,0).
    // At 0.4 rad/s and a rearAxle of 4 the pivot moves sideways at 1.6 m/s.
    Vector3 side = Vector3{forward.z, 0, -forward.x} * (yawRate * rearAxle);
    Vector3 velocity = forward * v + side;
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.z))
        velocity = forward * v;
    // Under gravity the body keeps its own vertical speed, so it can fall; otherwise the height
    // follows the slope of the forward vector.
    if (body.useGravity)
        velocity.y = body.velocity.y;
    body.velocity = velocity;
    // The body takes degrees per second here, unlike yawRate. Pitch and roll rates are set to zero
    // on each driven step.
    body.angularVelocity = {0, yawRate * kRad2Deg, 0};
    // Keeps speed() in line with the velocity just given to the body.
    speed_ = v;
}

void VehicleController::update() {
    // Any change of state, such as Left to All, restarts the cycle so that the new lamps begin
    // lit.
    if (indicatorsOn != blinkState_) {
        blinkState_ = indicatorsOn;
        blinkTime_ = 0;
    } else if (indicatorsOn != IndicatorState::Off) {
        blinkTime_ += Engine::current().time().deltaTime;
    }
    updateEngineSound();
}

void VehicleController::onDisable() {
    // A gear change under way finishes at once rather than hanging with the clutch in.
    if (changing_) {
        // The time left in gearTimer_ can stay, because changeGear() sets it again before the next
        // change counts down.
        currentGear = targetGear_;
        changing_ = false;
    }
}

void VehicleController::describe(TypeBuilder<VehicleController>& t) {
    // Fields listed here can be set without going through a setter, so the methods above check
    // ranges and finiteness where they read the values.
    t.field("engineRunning", &VehicleController::engineRunning)
        .field("engineSound", &VehicleController::engineSound)
        .field("minEngineSoundPitch", &VehicleController::minEngineSoundPitch)
        .field("maxEngineSoundPitch", &VehicleController::maxEngineSoundPitch)
        .field("minEngineSoundVolume", &VehicleController::minEngineSoundVolume)
        .field("maxEngineSoundVolume", &VehicleController::maxEngineSoundVolume)
        .field("maxspeed", &VehicleController::maxspeed)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("canControl", &VehicleController::canControl)
        .field("acceleration", &VehicleController::acceleration)
        .field("brakeDeceleration", &VehicleController::brakeDeceleration)
        .field("handbrakeDeceleration", &VehicleController::handbrakeDeceleration)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("airDrag", &VehicleController::airDrag)
        .field("engineBraking", &VehicleController::engineBraking)
        .field("fullPullSpeed", &VehicleController::fullPullSpeed)
        .field("wheelbase", &VehicleController::wheelbase)
        .field("rearAxle", &VehicleController::rearAxle)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("lateralGrip", &VehicleController::lateralGrip)
        .field("totalGears", &VehicleController::totalGears)
        .field("currentGear", &VehicleController::currentGear)
        .field("semiAutomaticGear", &VehicleController::semiAutomaticGear)
        .field("NGear", &VehicleController::NGear)
        .field("gearShiftingDelay", &VehicleController::gearShiftingDelay)
        .field("lowBeamHeadlightsOn", &VehicleController::lowBeamHeadlightsOn)
        .field("highBeamHeadlightsOn", &VehicleController::highBeamHeadlightsOn)
        .field("indicatorsOn", &VehicleController::indicatorsOn)
        .field("ABS", &VehicleController::ABS)
        .field("ESP", &VehicleController::ESP)
        .field("TCS", &VehicleController::TCS)
        .field("steeringHelper", &VehicleController::steeringHelper)
        .method("startEngine", &VehicleController::startEngine)
        .method("stopEngine", &VehicleController::stopEngine)
        .method("toggleEngine", &VehicleController::toggleEngine)
        .method("setEngineRunning", &VehicleController::setEngineRunning)
        .method("setMaxSpeed", &VehicleController::setMaxSpeed)
        .method("setCanControl", &VehicleController::setCanControl)
        .method("gearShiftUp", &VehicleController::gearShiftUp)
        .method("gearShiftDown", &VehicleController::gearShiftDown)
        .method("changeGear", &VehicleController::changeGear)
        .method("setSemiAutomaticGear", &VehicleController::setSemiAutomaticGear)
        .method("setNGear", &VehicleController::setNGear)
        .method("setLowBeam", &VehicleController::setLowBeam)
        .method("setHighBeam", &VehicleController::setHighBeam)
        .method("setIndicators", &VehicleController::setIndicators)
        .method("setABS", &VehicleController::setABS)
        .method("setESP", &VehicleController::setESP)
        .method("setTCS", &VehicleController::setTCS)
        .method("setSteeringHelper", &VehicleController::setSteeringHelper)
        .method("startRecording", &VehicleController::startRecording)
        .method("stopRecording", &VehicleController::stopRecording)
        .method("toggleRecording", &VehicleController::toggleRecording)
        .method("startReplay", &VehicleController::startReplay)
        .method("stopReplay", &VehicleController::stopReplay)
        .method("toggleReplay", &VehicleController::toggleReplay)
        .method("stopRecordingAndReplay", &VehicleController::stopRecordingAndReplay)
        .method("makeActivePlayerVehicle", &VehicleController::makeActivePlayerVehicle)
        .method("releaseHeldInputs", &VehicleController::releaseHeldInputs);
}

}  // namespace engine
