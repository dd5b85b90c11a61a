/*
 * Drives buses through simulated trials and checks acceleration, top speed, braking and turning
 * circle against the limits for a city bus. measureDrive produces the figures from a vehicle and
 * its body's half width and front reach, and expectABusDrive holds the limits shared by the
 * reference bus and those of the driving scene. The turning circle is also compared with the one
 * computed from the steering geometry.
 */
#include "platform/vehicle/drive_trials.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/components/collider.h"
#include "platform/core/file_read.h"
#include "platform/core/scene_file.h"

#include "vehicle_fixture.h"

using namespace engine;

namespace {

vehicle_testing::Registered registeredForTrials;

// The game's bus body: 2.6 m wide, reaching 5.5 m in front of its pivot.
constexpr float kHalfWidth = 1.3f;
// Both sizes are passed to measureDrive by hand, so they must agree with the colliders in the
// scene; the garage test checks that for each bus.
constexpr float kFrontReach = 5.5f;

// What every bus of the garage must do on a level road (simulated time).
void expectABusDrive(const DriveFigures& f, float maxspeed) {
    EXPECT_GE(f.zeroTo50, 15);
    EXPECT_LE(f.zeroTo50, 25);
    EXPECT_NEAR(f.topSpeed, maxspeed, 0.05) << "the top speed is the bus's own";
    EXPECT_GE(maxspeed, 70);
    EXPECT_LE(maxspeed, 100);
    // 50 km/h is 13.9 m/s, so an even stop in 4 s covers about 27.8 m, inside both the time and
    // the distance limits.
    EXPECT_GE(f.brakeFrom50, 3.9);
    EXPECT_LE(f.brakeFrom50, 5);
    EXPECT_GT(f.stopDistance, 20);
    EXPECT_LT(f.stopDistance, 30);
    EXPECT_GE(f.turningCircle, 21);
    EXPECT_LE(f.turningCircle, 24);
}

class DriveTrialsTest : public vehicle_testing::VehicleTest {};

TEST_F(DriveTrialsTest, TheReferenceBusDrivesLikeALoadedCityBus) {
    DriveFigures f = measureDrive(e(), *bus, kHalfWidth, kFrontReach);
    SCOPED_TRACE(testing::Message() << "0-50 " << f.zeroTo50 << " s, top " << f.topSpeed << " km/h, 50-0 " << f.brakeFrom50
                                    << " s in " << f.stopDistance << " m, circle " << f.turningCircle << " m");
    expectABusDrive(f, bus->maxspeed);
    EXPECT_GT(f.toTopSpeed, 45) << "a loaded bus gathers its last km/h slowly";
    // The circle the corner sweeps is the one the geometry gives.
    EXPECT_NEAR(f.turningCircle, bus->turningCircle(kHalfWidth, kFrontReach), 0.3);
    EXPECT_EQ(at(), Vector3::zero()) << "the trials hand the bus back where they found it";
}

TEST_F(DriveTrialsTest, TheTurningCircleFollowsTheSteeringGeometry) {
    struct Case {
        float wheelbase, rearAxle, lock, circle;
    };
    // 2 * sqrt((wheelbase / tan(lock) + half width)² + (rearAxle + front reach)²)
    for (const Case& c : {Case{6, 2.4f, 42, 22.43f}, Case{6, 0, 35, 22.60f}, Case{5.6f, 2.2f, 43.5f, 21.09f}}) {
        // For the first case 6 / tan(42°) = 6.66, plus 1.3 is 7.96; the other side is 2.4 + 5.5 =
        // 7.9. Twice the root of the summed squares is 22.43.
        SCOPED_TRACE(c.lock);
        bus->wheelbase = c.wheelbase;
        bus->rearAxle = c.rearAxle;
        bus->maxSteerAngle = c.lock;
        EXPECT_NEAR(bus->turningCircle(kHalfWidth, kFrontReach), c.circle, 0.02);
        DriveFigures f = measureDrive(e(), *bus, kHalfWidth, kFrontReach);
        // The driven circle gets a wider tolerance than the formula's 0.02, as it is measured from
        // simulated motion.
        EXPECT_NEAR(f.turningCircle, c.circle, 0.3);
    }
    // Without any lock the bus runs straight and no circle closes, so only the formula is asked
    // and no trial is driven.
    bus->maxSteerAngle = 0;
    EXPECT_EQ(bus->turningCircle(kHalfWidth, kFrontReach), std::numeric_limits<float>::infinity());
}

TEST_F(DriveTrialsTest, EveryBusOfTheGarageDrivesLikeABusOfItsOwnKind) {
    FileRead read = readRegularFile(std::filesystem::path(BUSLINE_CONTENT_DIR) / "scenes" / "driving.json");
    ASSERT_TRUE(read.ok) << read.error;
    std::vector<TrialBus> buses = trialBuses(Json::parse(read.text));
    // The exact count also keeps the lists below from being empty, which the dereferenced
    // max_element and min_element need.
    ASSERT_EQ(buses.size(), 7u);
    std::vector<float> tops, circles;
    for (const TrialBus& b : buses) {
        SCOPED_TRACE(b.name);
        // Each bus starts from a fresh set-up and its own scene text, so the controller found
        // below belongs to the bus under test.
        restart();
        install();
        std::vector<std::string> problems = loadText(b.sceneText);
        ASSERT_TRUE(problems.empty()) << problems.front();
        auto* found = e().findObjectOfType<VehicleController>();
        ASSERT_NE(found, nullptr);
        const auto* box = found->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->size.x / 2, kHalfWidth);
        // The front face lies half the box's length ahead of its centre, and the centre is itself
        // offset from the pivot.
        EXPECT_FLOAT_EQ(box->center.z + box->size.z / 2, kFrontReach);
        DriveFigures f = measureDrive(e(), *found, kHalfWidth, kFrontReach);
        expectABusDrive(f, found->maxspeed);
        tops.push_back(static_cast<float>(f.topSpeed));
        circles.push_back(static_cast<float>(f.turningCircle));
    }
    // Each keeps a character of its own: coaches run faster, the midibus turns tighter.
    EXPECT_GE(*std::max_element(tops.begin(), tops.end()) - *std::min_element(tops.begin(), tops.end()), 20);
    // The shared limits allow circles from 21 to 24 m, so the buses must spread over at least two
    // of those three metres.
    EXPECT_GE(*std::max_element(circles.begin(), circles.end()) - *std::min_element(circles.begin(), circles.end()), 2);
}

}  // namespace
