/*
 * Checks how the SetInput overloads fill the input record and how the record converts to the
 * vehicle package's own inputs. No scene is needed, as these are plain values.
 */
#include "world/vehicle_inputs.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vehicle/vehicle_controller.h"

namespace {

using busline::VehicleInputs;

// Every field starts at a value no overload writes, so untouched ones show.
VehicleInputs marked() {
    // The cases pass 1 to 6, so -9 cannot be mistaken for an assigned value.
    VehicleInputs v;
    v.throttleInput = v.brakeInput = v.steerInput = v.clutchInput = v.handbrakeInput = v.boostInput = -9;
    v.gearInput = -9;
    return v;
}

TEST(VehicleInputsTest, EachOverloadAssignsItsValuesInOrderAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::function<void(VehicleInputs&)> set;
        float throttle, brake, steer, clutch, handbrake, boost;
    };
    // The fourth argument changes meaning with the count: with four it is the hand brake and the
    // clutch keeps -9, with five it is the clutch. Adding an argument to a call can therefore
    // redirect an existing one.
    const std::vector<Case> cases = {
        {"six", [](VehicleInputs& v) { v.SetInput(1, 2, 3, 4, 5, 6); }, 1, 2, 3, 4, 5, 6},
        {"five", [](VehicleInputs& v) { v.SetInput(1, 2, 3, 4, 5); }, 1, 2, 3, 4, 5, -9},
        {"four: the fourth is the hand brake", [](VehicleInputs& v) { v.SetInput(1, 2, 3, 4); }, 1, 2, 3, -9, 4, -9},
        {"three", [](VehicleInputs& v) { v.SetInput(1, 2, 3); }, 1, 2, 3, -9, -9, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VehicleInputs v = marked();
        c.set(v);
        EXPECT_EQ(v.throttleInput, c.throttle);
        EXPECT_EQ(v.brakeInput, c.brake);
        EXPECT_EQ(v.steerInput, c.steer);
        EXPECT_EQ(v.clutchInput, c.clutch);
        EXPECT_EQ(v.handbrakeInput, c.handbrake);
        EXPECT_EQ(v.boostInput, c.boost);
        EXPECT_EQ(v.gearInput, -9);
    }
}

TEST(VehicleInputsTest, TheRecordCarriesOverToTheVehiclePackagesInputs) {
    VehicleInputs v;
    // Six different values, so two swapped fields would fail. The gear is set separately because
    // SetInput leaves it alone.
    v.SetInput(0.5f, 0.25f, -1, 0.75f, 1, 0.1f);
    v.gearInput = 2;
    engine::DriveInputs d = v.toDriveInputs();
    EXPECT_EQ(d.throttle, 0.5f);
    EXPECT_EQ(d.brake, 0.25f);
    EXPECT_EQ(d.steer, -1.0f);
    EXPECT_EQ(d.clutch, 0.75f);
    EXPECT_EQ(d.handbrake, 1.0f);
    EXPECT_EQ(d.boost, 0.1f);
    EXPECT_EQ(d.gear, 2);
}

}  // namespace
