/*
 * Checks the bus itself: its engine sound, motion, gearbox, lamps, input sources, recording and
 * setup from a scene. The tests feed it inputs, run simulated time and read back position, speed
 * and gear. drive() takes throttle, brake, steer, seconds and then the handbrake. speed() is in
 * km/h and has no sign, forwardSpeed() has one, and the body's velocity is in m/s. Tests that
 * compare several setups call restart() and install() inside their loop and must then point bus at
 * a newly made vehicle before using it.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/components/collider.h"

#include "vehicle_fixture.h"

using namespace engine;
using vehicle_testing::countLines;
using vehicle_testing::yawOf;

namespace {

vehicle_testing::Registered registered;

class VehicleControllerTest : public vehicle_testing::VehicleTest {
protected:
    // The clip is shared between the asset store and the source, while engineSound refers to a
    // source that belongs to the bus's own object. A restart() takes that object away, so the
    // returned reference is good for one world only.
    AudioSource& addEngineSound() {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "BusEngine";
        clip->sound = "engine";
        e().assets().add(clip);
        auto& s = bus->gameObject().addComponent<AudioSource>();
        s.clip = clip;
        bus->engineSound = &s;
        return s;
    }
};

// ---- engine and sound

TEST_F(VehicleControllerTest, TheEngineSoundFollowsSpeedBetweenItsMinimumAndMaximum) {
    AudioSource& sound = addEngineSound();
    bus->maxspeed = 40;
    bus->setEngineSoundRange(0.65f, 1.65f, 0.05f, 0.6f);
    frames(1);
    ASSERT_TRUE(sound.isPlaying());
    // addEngineSound leaves loop alone, so the controller has to set it.
    EXPECT_TRUE(sound.loop);
    EXPECT_FLOAT_EQ(sound.pitch, 0.65f);
    EXPECT_FLOAT_EQ(sound.volume, 0.05f);

    drive(1, 0, 0, 6);  // to about half of maxspeed
    // The sound follows the share t of maxspeed: pitch is 0.65 + (1.65 - 0.65) * t and volume is
    // 0.05 + (0.6 - 0.05) * t. At half speed that makes 1.15 and 0.325. The two asserts below keep
    // t away from both ends, where a clamped value could pass for a computed one.
    float t = bus->speed() / 40;
    ASSERT_GT(t, 0.2f);
    ASSERT_LT(t, 0.9f);
    EXPECT_NEAR(sound.pitch, 0.65f + t, 0.02f);
    EXPECT_NEAR(sound.volume, 0.05f + 0.55f * t, 0.02f);

    drive(1, 0, 0, 20);
    EXPECT_NEAR(sound.pitch, 1.65f, 1e-3);
    EXPECT_NEAR(sound.volume, 0.6f, 1e-3);
}

TEST_F(VehicleControllerTest, TheSilentProfileAndAStoppedEngineMakeNoSound) {
    AudioSource& sound = addEngineSound();
    frames(1);
    ASSERT_TRUE(sound.isPlaying());

    // A range of zeros must stop the source, not just play it at volume 0.
    bus->setEngineSoundRange(0, 0, 0, 0);
    frames(1);
    EXPECT_FALSE(sound.isPlaying());
    bus->setEngineSoundRange(0.1625f, 0.4125f, 0.0125f, 0.15f);
    frames(1);
    EXPECT_TRUE(sound.isPlaying());
    // The bus is standing, so the pitch is the lower end of the new range.
    EXPECT_FLOAT_EQ(sound.pitch, 0.1625f);

    bus->stopEngine();
    frames(1);
    EXPECT_FALSE(bus->engineRunning);
    EXPECT_FALSE(sound.isPlaying());
    bus->toggleEngine();
    frames(1);
    EXPECT_TRUE(bus->engineRunning);
    EXPECT_TRUE(sound.isPlaying());
    // The flag flips within the call. The sound follows in the next frame, which is why the checks
    // above run one first.
    bus->toggleEngine();
    EXPECT_FALSE(bus->engineRunning);
}

// ---- the drive model

TEST_F(VehicleControllerTest, ThrottleDrivesAlongTheBusForwardAndTheSpeedStopsAtMaxspeed) {
    bus->transform().setEulerAngles({0, 90, 0});  // facing +x
    bus->maxspeed = 40;
    drive(1, 0, 0, 4);
    EXPECT_GT(at().x, 3);
    EXPECT_NEAR(at().z, 0, 1e-3);
    EXPECT_GT(bus->speed(), 10);

    drive(1, 0, 0, 20);
    EXPECT_NEAR(bus->speed(), 40, 1e-3);
    // The factor 3.6 turns m/s into km/h, so 40 km/h is about 11.11 m/s in the body.
    EXPECT_NEAR(body().velocity.magnitude() * 3.6f, 40, 1e-2);
    // Forward gears count from 0, which makes totalGears - 1 the top one.
    EXPECT_EQ(bus->currentGear, bus->totalGears - 1) << "the forward gears follow the speed";

    // The bus is at 40 when the limit drops to 20. Coasting down would take longer than 0.1 s, so
    // the speed has to be cut and not merely left without drive.
    bus->setMaxSpeed(20);
    runFor(0.1);
    EXPECT_LE(bus->speed(), 20 + 1e-3) << "a lower limit holds at once";
}

TEST_F(VehicleControllerTest, WithTheEngineOffThrottleDoesNothingAndTheBusRollsToAStop) {
    bus->stopEngine();
    drive(1, 0, 0, 2);
    EXPECT_EQ(at(), Vector3::zero());

    bus->startEngine();
    drive(1, 0, 0, 8);
    ASSERT_GT(bus->speed(), 20);
    bus->stopEngine();
    runFor(1);
    EXPECT_GT(bus->speed(), 0) << "it rolls on for a while";
    // After at most two minutes the speed must be exactly 0. A bus that only crept ever more
    // slowly would fail here and in the position check below.
    runFor(120);
    EXPECT_EQ(bus->speed(), 0);
    Vector3 stopped = at();
    runFor(1);
    EXPECT_EQ(at(), stopped);
}

TEST_F(VehicleControllerTest, BrakeAndHandbrakeStopTheBusSoonerThanRolling) {
    struct Case {
        float brake, handbrake;
        double within;
    };
    for (const Case& c : {Case{1, 0, 3.0}, Case{0, 1, 3.0}}) {
        // The trace shows 1 for the case of the foot brake and 0 for that of the handbrake.
        SCOPED_TRACE(c.brake);
        restart();
        install();
        bus = &makeBus("bus");
        drive(1, 0, 0, 8);
        // Makes sure there is real speed to lose, or a bus that never drove off would pass the
        // check for a stop.
        ASSERT_GT(bus->speed(), 25);
        drive(0, c.brake, 0, c.within, c.handbrake);
        EXPECT_EQ(bus->speed(), 0);
    }
}

TEST_F(VehicleControllerTest, WithoutControlTheBusIgnoresEveryInputAndBrakesToAStop) {
    drive(1, 0, 0, 8);
    ASSERT_GT(bus->speed(), 25);
    bus->setCanControl(false);
    DriveInputs pedal;
    pedal.throttle = 1;
    // Both a keyboard and a held input ask for throttle, and neither may reach inputs() while
    // control is off.
    bus->setKeyboardInputs(pedal);
    bus->holdInputs(1, 0, 1);
    // The bus gets the same three seconds as under a full brake, so it has to brake by itself and
    // not just roll.
    runFor(3);
    EXPECT_EQ(bus->speed(), 0);
    EXPECT_EQ(bus->inputs().throttle, 0);
    Vector3 stopped = at();
    float yaw = yawOf(bus->transform());
    runFor(2);
    EXPECT_EQ(at(), stopped);
    EXPECT_EQ(yawOf(bus->transform()), yaw);

    // holdInputs was called while control was off and is not repeated, so the held values must
    // have been kept, not dropped.
    bus->setCanControl(true);
    runFor(1);
    EXPECT_GT(bus->speed(), 0) << "the held inputs count again";
}

TEST_F(VehicleControllerTest, AKinematicOrFrozenBodyIsNotMovedAndStartsFromRestWhenLetGo) {
    // The two ways to hold a body must behave alike. Each case catches the bus while it is moving.
    for (bool kinematic : {true, false}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "FreezeAll");
        restart();
        install();
        bus = &makeBus("bus");
        drive(1, 0, 0, 3);
        Vector3 caught = at();
        if (kinematic)
            body().isKinematic = true;
        else
            body().constraints = RigidbodyConstraints::FreezeAll;
        // Two seconds of full throttle and full steer must leave the position exactly as it was,
        // and the speed must read 0 even though the bus was caught in motion.
        drive(1, 0, 1, 2);
        EXPECT_EQ(at(), caught);
        EXPECT_EQ(bus->speed(), 0);

        bus->transform().setPosition({50, 0, 50});  // scripts place a held bus
        runFor(0.5);
        EXPECT_EQ(at(), (Vector3{50, 0, 50}));

        // Both settings are undone, whichever the case had used. Speed kept from the three seconds
        // of driving would carry the bus far more than 0.01 in the next half second.
        body().isKinematic = false;
        body().constraints = RigidbodyConstraints::None;
        runFor(0.5);
        EXPECT_NEAR(at().z, 50, 0.01) << "no speed left over from before";
    }
}

TEST_F(VehicleControllerTest, SteeringTurnsTheWayOfTheWheelOnlyWhileMoving) {
    drive(0, 0, 1, 1);
    EXPECT_EQ(yawOf(bus->transform()), 0) << "a standing bus doesn't turn";

    struct Case {
        float steer;
        float sign;
    };
    // Multiplying by the sign lets one check serve both sides: a left turn of -30 degrees times -1
    // is 30, which is above 10.
    for (const Case& c : {Case{1, 1}, Case{-1, -1}, Case{0.3f, 1}}) {
        SCOPED_TRACE(c.steer);
        restart();
        install();
        bus = &makeBus("bus");
        drive(1, 0, 0, 2);
        drive(1, 0, c.steer, 2);
        float yaw = yawOf(bus->transform());
        EXPECT_GT(yaw * c.sign, 10);
        EXPECT_GT(at().x * c.sign, 0.5);
        // Over one physics step the rear axle rolls the way the bus points; the pivot, in
        // front of it, also swings into the turn.
        Vector3 f = bus->transform().forward();
        // The horizontal right of the old heading: forward (0, 0, 1) gives (1, 0, 0).
        Vector3 right{f.z, 0, -f.x};
        Vector3 pivot = at();
        // The axle lies rearAxle behind the pivot along the bus's forward.
        Vector3 axle = pivot - f * bus->rearAxle;
        // The frame is exactly one physics step long, so the movement measured below is that of a
        // single step.
        e().runFrames(1, e().time().fixedDeltaTime);
        // The new axle position needs the new heading, while its direction is compared with the
        // old one. A dot product within 1e-4 of 1 allows an angle of about 0.8 degrees.
        Vector3 rolled = (at() - bus->transform().forward() * bus->rearAxle) - axle;
        rolled.y = 0;
        EXPECT_NEAR(Vector3::dot(f, rolled.normalized()), 1, 1e-4) << "the rear axle goes the way the bus points";
        EXPECT_GT(Vector3::dot(at() - pivot, right) * c.sign, 0.001f);
    }
}

TEST_F(VehicleControllerTest, FullThrottlePullsEvenlyUpToFullPullSpeedThenWithTheEnginesPower) {
    // One physics step of full throttle at a set speed, with a single gear (so no change
    // takes the power away): the speed gained plus what resistance and drag took is the pull.
    struct Case {
        float kmh, fullPull, pull;  // pull in m/s²
    };
    // Up to fullPull the pull stays at 1.15. Above it the power is constant, so the pull falls
    // with speed: 1.15 * 21 / 42 = 0.575, and at 63 it is a third. A full-pull speed of 0 switches
    // the falloff off, so 63 km/h still gets 1.15.
    for (const Case& c :
         {Case{10, 21, 1.15f}, Case{21, 21, 1.15f}, Case{42, 21, 0.575f}, Case{63, 21, 1.15f / 3}, Case{63, 0, 1.15f}}) {
        SCOPED_TRACE(testing::Message() << c.kmh << " km/h, full pull to " << c.fullPull);
        restart();
        install();
        bus = &makeBus("bus");
        body().useGravity = false;
        const double dt = e().time().fixedDeltaTime;
        e().runFrames(1, dt);  // the controller starts
        bus->totalGears = 1;
        bus->acceleration = 1.15f;
        bus->fullPullSpeed = c.fullPull;
        const float v = c.kmh / 3.6f;
        // Set after the controller's first frame, so its start can't disturb the speed being
        // measured.
        body().velocity = {0, 0, v};
        bus->holdInputs(1);
        e().runFrames(1, dt);
        // Rolling resistance is constant and air drag grows with the square of the speed in m/s.
        // Adding them to the measured gain gives back the pull alone.
        const float resisted = bus->rollingResistance + bus->airDrag * v * v;
        EXPECT_NEAR((bus->forwardSpeed() - v) / dt + resisted, c.pull, 1e-3);
    }
}

TEST_F(VehicleControllerTest, ATighterWheelTurnsFaster) {
    float yaws[2];
    const float steers[2] = {0.3f, 1.0f};
    for (int i = 0; i < 2; ++i) {
        restart();
        install();
        bus = &makeBus("bus");
        // Off in both runs, so the two yaws differ by the steer alone.
        bus->ESP = false;
        drive(1, 0, 0, 2);
        drive(0, 0, steers[i], 1);
        yaws[i] = yawOf(bus->transform());
    }
    // The wheel is turned 1 / 0.3, or about 3.3 times, as far, and the yaw has to grow by more
    // than 2 times.
    EXPECT_GT(yaws[1], yaws[0] * 2);
}

TEST_F(VehicleControllerTest, ASolidWallStopsTheBus) {
    bus->gameObject().addComponent<BoxCollider>().size = {2.5f, 3, 10};
    GameObject& wall = object("wall");
    wall.transform().setPosition({0, 0, 30});
    // The wall's near face is at 30 - 0.5 = 29.5 and the bus's front is 5 ahead of its pivot, so
    // contact comes with the pivot near 24.5, just under the limit of 25.
    wall.addComponent<BoxCollider>().size = {20, 5, 1};
    drive(1, 0, 0, 10);
    EXPECT_LT(at().z, 25);
    EXPECT_LT(bus->speed(), 1);
}

// ---- gears

TEST_F(VehicleControllerTest, ReverseGearBacksUpAndIsLimitedToTheReverseSpeed) {
    bus->setSemiAutomaticGear(true);
    bus->changeGear(-1);
    // Outlasts the shifting delay, so that the throttle below meets reverse already engaged.
    runFor(0.3);
    ASSERT_EQ(bus->currentGear, -1);
    drive(1, 0, 0, 10);
    EXPECT_LT(at().z, -10);
    EXPECT_LT(bus->forwardSpeed(), 0);
    // The gear gives the direction, not the pedal: throttle in reverse drives backwards, up to
    // maxReverseSpeed.
    EXPECT_NEAR(bus->speed(), bus->maxReverseSpeed, 1e-3);
    EXPECT_EQ(yawOf(bus->transform()), 0);
}

TEST_F(VehicleControllerTest, TheAutomaticGearboxReversesOnABrakePressedAtAStandstillOnly) {
    drive(1, 0, 0, 3);
    drive(0, 1, 0, 4);  // braking through the stop keeps it standing
    EXPECT_EQ(bus->speed(), 0);
    // The pedal was already down when the bus came to rest, so the box stays in first, which is
    // gear 0. Otherwise a driver who simply keeps braking would start to roll backwards.
    EXPECT_EQ(bus->targetGear(), 0);
    Vector3 stopped = at();
    runFor(0.1);  // foot off the pedal

    drive(0, 1, 0, 3);  // pressed again while standing: backs up
    EXPECT_EQ(bus->currentGear, -1);
    EXPECT_LT(at().z, stopped.z - 1);

    drive(1, 0, 0, 4);  // the throttle stops it, then drives forward in first
    EXPECT_GE(bus->currentGear, 0);
    EXPECT_GT(bus->forwardSpeed(), 0);
}

TEST_F(VehicleControllerTest, AGearChangeTakesItsDelayWithTheClutchIn) {
    bus->setSemiAutomaticGear(true);
    bus->changeGear(-1);
    EXPECT_TRUE(bus->changingGear());
    // Until the delay is over the old gear stays in currentGear and targetGear() tells the one
    // being shifted to. At 0.15 s the change is still going on and by 0.3 s it is done.
    EXPECT_EQ(bus->currentGear, 0);
    EXPECT_EQ(bus->targetGear(), -1);
    drive(1, 0, 0, 0.15);
    EXPECT_EQ(bus->currentGear, 0);
    EXPECT_EQ(at(), Vector3::zero()) << "no drive while the clutch is in";
    runFor(0.15);
    EXPECT_FALSE(bus->changingGear());
    EXPECT_EQ(bus->currentGear, -1);

    bus->changeGear(0);
    // Paused after the change was asked for, so a full second passes without moving it on. It
    // finishes once time runs again.
    e().time().timeScale = 0;
    runFor(1);
    EXPECT_TRUE(bus->changingGear()) << "the delay is scaled time";
    e().time().timeScale = 1;
    runFor(0.3);
    EXPECT_EQ(bus->currentGear, 0);

    // The gearbox has to be worked separately from the motion, which is skipped for a kinematic
    // body.
    body().isKinematic = true;  // held at a stop, the lever still works
    bus->changeGear(-1);
    runFor(0.3);
    EXPECT_EQ(bus->currentGear, -1);
}

TEST_F(VehicleControllerTest, NeutralDisconnectsTheEngine) {
    bus->setNGear(true);
    drive(1, 0, 0, 2);
    EXPECT_EQ(at(), Vector3::zero());
    // Leaving neutral connects the drive again without a gear having to be chosen.
    bus->setNGear(false);
    drive(1, 0, 0, 1);
    EXPECT_GT(at().z, 0.5);
}

TEST_F(VehicleControllerTest, ShiftingUpAndDownStopsAtTopGearAndReverse) {
    bus->stopEngine();  // the forward gears stay where they are put
    struct Case {
        int presses;
        bool up;
        int gear;
    };
    // The cases build on each other. From gear 0, three presses give 3, ten more stop at 5, two
    // down give 3, and ten down stop at -1. There is no frame between presses, so each must count
    // from the pending gear and not from currentGear.
    for (const Case& c : {Case{3, true, 3}, Case{10, true, 5}, Case{2, false, 3}, Case{10, false, -1}}) {
        SCOPED_TRACE(c.presses);
        for (int i = 0; i < c.presses; ++i) c.up ? bus->gearShiftUp() : bus->gearShiftDown();
        EXPECT_EQ(bus->targetGear(), c.gear) << "quick presses add up";
        runFor(0.3);
        EXPECT_EQ(bus->currentGear, c.gear);
    }
    // A gear asked for directly is limited as well: 42 becomes the top gear, 5.
    bus->changeGear(42);
    runFor(0.3);
    EXPECT_EQ(bus->currentGear, 5);
}

// A scene or a script may put any int in the gears: the box still shifts within itself.
TEST_F(VehicleControllerTest, GearsSetFarOutsideTheBoxShiftBackIntoIt) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int totalGears, currentGear;
        bool up;
        int gear;
    };
    // The gear is first brought into the range from -1 to the top and then shifted. With six gears
    // the largest int becomes 5, so up stays at 5 and down gives 4. The smallest int becomes -1,
    // so up gives 0. A negative number of gears counts as one, with 0 as its top. Adding or
    // subtracting 1 before limiting could overflow an int.
    const Case cases[] = {
        {6, kMax, true, 5},
        {6, kMax, false, 4},
        {6, kMin, false, -1},
        {6, kMin, true, 0},
        {kMin, 0, true, 0},
        {kMin, kMax, false, -1},
        {kMax, kMax - 1, true, kMax - 1},
    };
    bus->stopEngine();
    // Without a delay the gear changes within the call, so it can be checked with no frame run.
    bus->gearShiftingDelay = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.totalGears << " gears, in " << c.currentGear << (c.up ? ", up" : ", down"));
        bus->totalGears = c.totalGears;
        bus->currentGear = c.currentGear;
        c.up ? bus->gearShiftUp() : bus->gearShiftDown();
        EXPECT_EQ(bus->currentGear, c.gear);
        // The engine runs just long enough for the automatic box to handle these values, and is
        // off again before the next case so that the box doesn't move the gears it sets.
        bus->startEngine();
        drive(1, 0, 0, 0.1);  // the automatic box looks at the gears too
        bus->stopEngine();
    }
}

// ---- lights, indicators, aids

TEST_F(VehicleControllerTest, IndicatorsBlinkEveryHalfSecondOnTheirSide) {
    EXPECT_FALSE(bus->indicatorLampOn());
    bus->setIndicators(2);
    EXPECT_EQ(bus->indicatorsOn, IndicatorState::Left);
    EXPECT_TRUE(bus->indicatorLampOn()) << "lit as soon as it is switched on";

    struct Sample {
        double at;
        bool lit;
    };
    double now = 0;
    // The lamp is lit for half a second and dark for the next. The samples fall in the middle of
    // those halves, so a frame more or less can't change the answer.
    for (const Sample& s : {Sample{0.25, true}, Sample{0.75, false}, Sample{1.25, true}, Sample{1.75, false}}) {
        runFor(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(bus->indicatorLampOn(), s.lit);
        EXPECT_EQ(bus->leftIndicatorLampOn(), s.lit);
        EXPECT_FALSE(bus->rightIndicatorLampOn());
    }

    // The last sample, at 1.75 s, was dark. Writing the field directly must light both sides at
    // once, just as setIndicators did.
    bus->indicatorsOn = IndicatorState::All;
    EXPECT_TRUE(bus->leftIndicatorLampOn());
    EXPECT_TRUE(bus->rightIndicatorLampOn());
    bus->setIndicators(0);
    runFor(0.25);
    EXPECT_FALSE(bus->indicatorLampOn());

    // A number that names no state leaves the indicators off and writes one line to the log.
    bus->setIndicators(7);
    EXPECT_EQ(bus->indicatorsOn, IndicatorState::Off);
    EXPECT_EQ(countLines(e().log(), "no indicator state 7"), 1);
}

TEST_F(VehicleControllerTest, WithoutABSHardBrakingBarelySteers) {
    // Slot 0 is the run without ABS and slot 1 the run with it.
    float yaws[2];
    for (int abs = 0; abs < 2; ++abs) {
        restart();
        install();
        bus = &makeBus("bus");
        bus->ABS = abs == 1;
        drive(1, 0, 0, 8);
        drive(0, 1, 1, 0.8);
        yaws[abs] = yawOf(bus->transform());
    }
    EXPECT_GT(yaws[1], yaws[0] * 2);
}

// ---- inputs, recording and replay

TEST_F(VehicleControllerTest, HeldInputsComeFirstThenTheKeyboardThenTheMobileControls) {
    DriveInputs keys;
    keys.steer = -1;
    DriveInputs touch;
    touch.steer = 1;
    touch.throttle = 1;
    bus->setKeyboardInputs(keys);
    bus->setMobileInputs(touch);
    bus->holdInputs(0.5f, 0, 0.25f);
    runFor(0.05);
    EXPECT_EQ(bus->inputs().steer, 0.25f);
    // The keyboard values were set before the hold and are not written again, so they must have
    // waited underneath it.
    bus->releaseHeldInputs();
    runFor(0.05);
    EXPECT_EQ(bus->inputs().steer, -1);
    // A keyboard with nothing pressed counts as no input, which lets the mobile controls through.
    bus->setKeyboardInputs({});
    for (int i = 0; i < 5; ++i) {  // as the on-screen controls write them, every frame
        bus->setMobileInputs(touch);
        frames(1);
    }
    EXPECT_EQ(bus->inputs().steer, 1);
    // Five frames without a new write are enough for the mobile inputs to lapse. Otherwise the bus
    // would go on steering after the on-screen controls had gone.
    frames(5);
    EXPECT_EQ(bus->inputs().steer, 0) << "mobile inputs no one writes any more lapse";
}

TEST_F(VehicleControllerTest, AReplayDrivesTheRecordedPathAgain) {
    bus->startRecording();
    EXPECT_EQ(bus->recordState(), RecordState::Recording);
    drive(1, 0, 0, 2);
    drive(1, 0, 0.6f, 1.5);
    drive(0, 0.5f, -0.4f, 1);
    bus->toggleRecording();
    EXPECT_EQ(bus->recordState(), RecordState::None);
    const Vector3 end = at();
    const float endYaw = yawOf(bus->transform());
    const std::size_t steps = bus->recordedSteps();
    // The three drives last 2 + 1.5 + 1 = 4.5 s, which is 225 steps of 0.02 s. Two either way are
    // allowed for how frames and steps line up.
    EXPECT_NEAR(static_cast<double>(steps), 4.5 / 0.02, 2);

    drive(1, 0, -1, 3);  // somewhere else entirely
    // The bus is put back within the call, before a frame runs.
    bus->toggleReplay();
    EXPECT_EQ(bus->recordState(), RecordState::Playing);
    EXPECT_EQ(at(), Vector3::zero()) << "a replay starts where the recording did";
    // Full brake and full steer would spoil the path at once if they got through to a replaying
    // bus.
    bus->holdInputs(0, 1, 1);  // the player's controls don't interfere
    int frameCount = 0;
    // The limit on frames keeps a replay that never ends from hanging the test. At 60 frames a
    // second, 4.5 s is about 270 frames.
    while (bus->recordState() == RecordState::Playing && frameCount < 1000) {
        frames(1);
        ++frameCount;
    }
    EXPECT_EQ(bus->recordState(), RecordState::None) << "it ends by itself";
    EXPECT_NEAR(frameCount / 60.0, 4.5, 0.05);
    // No frame runs between the end of the replay and the checks below, so the bus is measured
    // where the replay left it.
    bus->releaseHeldInputs();
    EXPECT_NEAR(at().x, end.x, 0.05);
    EXPECT_NEAR(at().z, end.z, 0.05);
    EXPECT_NEAR(yawOf(bus->transform()), endYaw, 0.1);
}

TEST_F(VehicleControllerTest, ReplayWithNothingRecordedWarnsAndStopBothEndsEither) {
    bus->startReplay();
    EXPECT_EQ(bus->recordState(), RecordState::None);
    EXPECT_EQ(countLines(e().log(), "nothing has been recorded"), 1);

    bus->startRecording();
    runFor(0.5);
    bus->stopRecordingAndReplay();
    EXPECT_EQ(bus->recordState(), RecordState::None);
    // Stopping keeps what was recorded, so this replay has something to play and gives no second
    // warning.
    bus->startReplay();
    EXPECT_EQ(bus->recordState(), RecordState::Playing);
    bus->stopRecordingAndReplay();
    EXPECT_EQ(bus->recordState(), RecordState::None);
    bus->toggleReplay();
    // Called while a replay is running, so the toggle must end it and start recording, not just
    // switch something off.
    bus->toggleRecording();
    EXPECT_EQ(bus->recordState(), RecordState::Recording) << "recording takes over from a replay";
}

TEST_F(VehicleControllerTest, ABusWithoutABodyWarnsOnce) {
    auto& lone = object("lone").addComponent<VehicleController>();
    lone.holdInputs(1);
    // A second is many frames and physics steps, yet the warning may appear once only.
    runFor(1);
    EXPECT_EQ(lone.transform().position(), Vector3::zero());
    EXPECT_EQ(countLines(e().log(), "there is no Rigidbody to drive"), 1);
}

TEST_F(VehicleControllerTest, ASceneSetsUpTheControllerByName) {
    // The engineSound entry names the bus's own object, and loading has to find the AudioSource on
    // it. Enum values are given by name.
    auto problems = loadText(R"({ "format": 1, "name": "t", "objects": [
        { "id": "bus", "name": "Bus", "tag": "Player", "components": [
            { "type": "Rigidbody" },
            { "type": "AudioSource" },
            { "type": "VehicleController", "engineRunning": true, "maxspeed": 60, "engineSound": "#bus",
              "indicatorsOn": "Right", "semiAutomaticGear": true, "ABS": false } ] },
        { "id": "button", "name": "Button", "components": [ { "type": "VehicleSettings" } ] } ] })");
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* v = e().findWithTag("Player")->getComponent<VehicleController>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->maxspeed, 60);
    EXPECT_EQ(v->indicatorsOn, IndicatorState::Right);
    EXPECT_FALSE(v->ABS);
    EXPECT_TRUE(v->engineSound);

    // What the dashboard's scene bindings call.
    const TypeInfo* type = e().registry().find("VehicleController");
    ASSERT_NE(type, nullptr);
    // The methods are found by name, as a scene binding does it, with the argument wrapped in an
    // Arg or left empty. A failed ASSERT returns from this lambda only, so the calls after it
    // still run.
    auto call = [&](const char* method, Arg arg = {}) {
        const MethodInfo* m = type->findMethod(method);
        ASSERT_NE(m, nullptr) << method;
        m->call(*v, arg);
    };
    call("toggleEngine");
    EXPECT_FALSE(v->engineRunning);
    call("changeGear", -1);
    call("setCanControl", false);
    call("toggleRecording");
    // Long enough for the shift to finish, which it must do even with the engine stopped and
    // control taken away.
    runFor(0.3);
    EXPECT_EQ(v->currentGear, -1);
    EXPECT_FALSE(v->canControl);
    EXPECT_EQ(v->recordState(), RecordState::Recording);
}

}  // namespace
