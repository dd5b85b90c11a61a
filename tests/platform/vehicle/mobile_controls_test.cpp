/*
 * Checks how pressed pedals and arrows, the on-screen wheel and device tilt turn into a bus's
 * drive inputs. The fixture builds one canvas and tells its MobileControls which object plays
 * which role. The tests then press a HoldControl or set the wheel's input, let time run so the
 * values ramp, and look at controls->read() or at how the active bus moves. The controller type is
 * set through static VehicleSettings calls, so the tests that change it end by putting TouchScreen
 * back.
 */
#include "platform/vehicle/mobile_controls.h"

#include <string>

#include "platform/vehicle/hold_control.h"
#include "platform/vehicle/steering_wheel_control.h"
#include "platform/vehicle/vehicle_settings.h"

#include "vehicle_fixture.h"

using namespace engine;

namespace {

vehicle_testing::Registered registered;

// A canvas with every kind of control, each on its own object, and the bus made the
// player's.
class MobileControlsTest : public vehicle_testing::VehicleTest {
protected:
    // The base SetUp has to run first, because the bus made active on the last line is not created
    // here.
    void SetUp() override {
        VehicleTest::SetUp();
        canvas = &object("canvas");
        controls = &canvas->addComponent<MobileControls>();
        for (auto role : {MobileControlRole::Gas, MobileControlRole::Brake, MobileControlRole::Left, MobileControlRole::Right,
                          MobileControlRole::Handbrake}) {
            // The role's number is the index both into the table of enum names and into hold, so
            // each object is named after its role.
            GameObject& g = object(std::string(enumNames(role)[static_cast<int>(role)]), canvas);
            hold[static_cast<int>(role)] = &g.addComponent<HoldControl>();
            controls->assign(role, &g);
        }
        GameObject& w = object("wheel", canvas);
        wheel = &w.addComponent<SteeringWheelControl>();
        controls->assignSteeringWheel(&w);
        bus->makeActivePlayerVehicle();
    }
    HoldControl& control(MobileControlRole role) { return *hold[static_cast<int>(role)]; }

    GameObject* canvas = nullptr;
    MobileControls* controls = nullptr;
    // Indexed by the role's number. SetUp fills the slots of five roles and the one left over
    // stays null, so control(), which dereferences without a check, may be asked for those five
    // roles only.
    HoldControl* hold[6] = {};
    SteeringWheelControl* wheel = nullptr;
};

TEST_F(MobileControlsTest, TheControllerTypeDecidesWhatSteers) {
    // The arrow, the wheel and the tilt get different values, so the steer that comes back tells
    // which of them was read: 1 is the right arrow, -0.5 the wheel. Gyro expects 0.6 from a tilt
    // of 0.4, so the raw tilt is not passed on unchanged.
    control(MobileControlRole::Gas).press();
    control(MobileControlRole::Right).press();
    wheel->setInput(-0.5f);
    controls->tiltInput = 0.4f;
    // Half a second lets the pressed controls finish ramping to exactly 1.
    runFor(0.5);

    struct Case {
        MobileController type;
        float steer;
    };
    for (const Case& c : {Case{MobileController::TouchScreen, 1}, Case{MobileController::SteeringWheel, -0.5f},
                          Case{MobileController::Joystick, -0.5f}, Case{MobileController::Gyro, 0.6f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        VehicleSettings::setMobileController(c.type);
        DriveInputs in = controls->read();
        EXPECT_FLOAT_EQ(in.steer, c.steer);
        EXPECT_FLOAT_EQ(in.throttle, 1);
        EXPECT_FLOAT_EQ(in.brake, 0);
    }

    VehicleSettings::setMobileController(MobileController::TouchScreen);
    control(MobileControlRole::Left).press();
    runFor(0.5);
    EXPECT_FLOAT_EQ(controls->read().steer, 0) << "both arrows cancel out";
    // Right ramps down to 0 while Left stays at 1, and the steer is right minus left: 0 - 1 = -1.
    control(MobileControlRole::Right).release();
    runFor(0.5);
    EXPECT_FLOAT_EQ(controls->read().steer, -1);
}

TEST_F(MobileControlsTest, TheControlsDriveTheActiveBusOnly) {
    auto& other = makeBus("other");
    other.transform().setPosition({20, 0, 0});
    control(MobileControlRole::Gas).press();
    control(MobileControlRole::Right).press();
    runFor(3);
    EXPECT_GT(at().z, 3);
    EXPECT_GT(at().x, 0.5) << "turning right";
    // Compared exactly, so even a slight drift of the idle bus would fail.
    EXPECT_EQ(other.transform().position(), (Vector3{20, 0, 0}));

    // The pedals stay pressed, so the same input has to move to whichever bus is active now.
    other.makeActivePlayerVehicle();
    runFor(1);
    EXPECT_GT(other.transform().position().z, 0.5);
}

TEST_F(MobileControlsTest, HiddenControlsLetGoOfTheBus) {
    control(MobileControlRole::Gas).press();
    runFor(5);
    ASSERT_GT(bus->speed(), 10);
    // The gas is still pressed here. Hiding the canvas must itself bring the bus's throttle to 0,
    // or the bus would keep the last value and drive on.
    canvas->setActive(false);
    runFor(0.1);
    EXPECT_EQ(bus->inputs().throttle, 0);
    float speed = bus->speed();
    runFor(1);
    EXPECT_LT(bus->speed(), speed);

    // With the canvas back, the gas object alone is inactive, and both the reading and the bus's
    // own inputs must stay at 0.
    canvas->setActive(true);
    controls->gas.deref().setActive(false);  // one control hidden on its own
    runFor(0.5);
    EXPECT_EQ(controls->read().throttle, 0);
    EXPECT_EQ(bus->inputs().throttle, 0);
}

// What a control reads follows the game's changes: another object assigned in its place,
// its control destroyed (and another added) or switched off.
TEST_F(MobileControlsTest, AReassignedOrReplacedControlIsReadAfresh) {
    control(MobileControlRole::Gas).press();
    runFor(0.5);
    ASSERT_FLOAT_EQ(controls->read().throttle, 1);

    GameObject& pedal = object("pedal", canvas);
    HoldControl& other = pedal.addComponent<HoldControl>();
    // No frame runs between the assignment and the read, so read() may not answer from anything it
    // kept about the previous object.
    controls->assignGas(&pedal);
    EXPECT_FLOAT_EQ(controls->read().throttle, 0) << "the new pedal is not pressed";
    other.press();
    runFor(0.5);
    EXPECT_FLOAT_EQ(controls->read().throttle, 1);

    e().destroy(other);
    frames(1);
    EXPECT_FLOAT_EQ(controls->read().throttle, 0) << "no control left on the pedal";
    // The new control goes on the same object without another assignGas, so the role has to find
    // the component through its object and not hold on to the destroyed one.
    HoldControl& fresh = pedal.addComponent<HoldControl>();
    fresh.press();
    runFor(0.5);
    EXPECT_FLOAT_EQ(controls->read().throttle, 1);
    // The control is still pressed and fully ramped. Switching it off must count at once, before
    // another frame runs.
    fresh.setEnabled(false);
    EXPECT_FLOAT_EQ(controls->read().throttle, 0);

    wheel->setInput(0.5f);
    VehicleSettings::setMobileController(MobileController::SteeringWheel);
    EXPECT_FLOAT_EQ(controls->read().steer, 0.5f);
    e().destroy(*wheel);
    frames(1);
    EXPECT_FLOAT_EQ(controls->read().steer, 0);
    VehicleSettings::setMobileController(MobileController::TouchScreen);
}

TEST_F(MobileControlsTest, HoldControlsRampInRealTimeAndTheWheelReturnsToStraight) {
    HoldControl& gas = control(MobileControlRole::Gas);
    e().time().timeScale = 0;  // ramps don't care about slow motion or pause
    gas.press();
    runFor(0.1);
    // Half way after 0.1 s means 5 per second, so the full ramp takes about 0.2 s. The next check
    // comes at 0.3 s and can therefore ask for exactly 1.
    EXPECT_NEAR(gas.input, 0.5f, 0.05f);
    runFor(0.2);
    EXPECT_EQ(gas.input, 1);
    gas.release();
    runFor(0.1);
    EXPECT_NEAR(gas.input, 0.5f, 0.05f);
    gas.sensitivity = 0;
    gas.press();
    frames(1);
    EXPECT_EQ(gas.input, 1) << "no ramp at all";

    wheel->setInput(1);
    runFor(0.2);
    EXPECT_EQ(wheel->input, 1) << "held where it is dragged";
    // Full right is a turn of -maxAngle about z, which reads as 360 - maxAngle because the angles
    // come back in [0, 360).
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 360 - wheel->maxAngle, 1e-2);
    wheel->release();
    runFor(0.2);
    // The released wheel goes back more slowly than a pedal, being only half way after 0.2 s. The
    // further half second must bring it to exactly 0.
    EXPECT_NEAR(wheel->input, 0.5f, 0.05f);
    runFor(0.5);
    EXPECT_EQ(wheel->input, 0);
}

// The wheel's turn is drawn from its input every frame, so a wheel turned by anything
// else is set back at once, whether the input stands or moves.
TEST_F(MobileControlsTest, TheWheelShowsItsInputEvenWhenTurnedFromOutside) {
    struct Case {
        float input;
        float shown;  // degrees about z, in [0, 360)
    };
    const float max = wheel->maxAngle;
    // The sign flips between input and angle: -0.5 gives a positive turn of half of max, which
    // needs no wrapping.
    for (Case c : {Case{0, 0}, Case{1, 360 - max}, Case{-0.5f, 0.5f * max}}) {
        wheel->setInput(c.input);
        frames(2);
        wheel->transform().setLocalEulerAngles({0, 0, 33});
        frames(1);
        EXPECT_NEAR(wheel->transform().localEulerAngles().z, c.shown, 1e-2) << c.input;
    }
}

TEST_F(MobileControlsTest, TheGameAssignsControlsByName) {
    // Only the gas role is assigned, so the other roles must cope with having no object. With a
    // sensitivity of 0 the pressed pedal gives full throttle without a ramp.
    auto problems = loadText(R"({ "format": 1, "name": "t", "objects": [
        { "id": "bus", "name": "Bus", "components": [ { "type": "Rigidbody" },
            { "type": "VehicleController", "engineRunning": true } ] },
        { "id": "canvas", "name": "Canvas", "components": [ { "type": "MobileControls", "gas": "#gas" } ] },
        { "id": "gas", "name": "Gas", "parent": "canvas", "components": [
            { "type": "HoldControl", "sensitivity": 0, "pressed": true } ] } ] })");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* v = e().findByPath("/Bus")->getComponent<VehicleController>();
    v->makeActivePlayerVehicle();
    runFor(1);
    EXPECT_GT(v->transform().position().z, 0.5);
}

}  // namespace
