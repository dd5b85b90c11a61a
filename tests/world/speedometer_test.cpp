/*
 * Drives a speedometer through the state it reads: a test sets the bus body's velocity or the gear
 * fields, steps one frame, then compares both the labels and the meter's own fields. SetUp makes a
 * bus that is the active player vehicle and leaves the meter's vehicle unset, so readings come
 * through that fallback unless a test assigns a vehicle.
 */
#include "world/speedometer.h"

#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_settings.h"

#include "script_scene.h"

namespace {

class SpeedometerTest : public world_testing::ScriptScene {
protected:
    engine::VehicleController* bus = nullptr;
    busline::Speedometer* meter = nullptr;
    engine::Text* speedText = nullptr;
    engine::Text* gearText = nullptr;

    void SetUp() override {
        ScriptScene::SetUp();
        registerAll();
        bus = &playerBus();
        // Without this, falling would add to the velocity that the speed test sets.
        bus->getComponent<engine::Rigidbody>()->useGravity = false;
        engine::GameObject& g = object("Speedometer");
        meter = &g.addComponent<busline::Speedometer>();
        speedText = &object("Speed", &g).addComponent<engine::Text>();
        gearText = &object("Gear", &g).addComponent<engine::Text>();
        meter->text = speedText;
        meter->gearText = gearText;
    }
};

TEST_F(SpeedometerTest, ShowsTheSpeedInKilometresAnHour) {
    struct Case {
        float metresPerSecond;
        int kmh;
        const char* text;
    };
    // Backing up reads as a speed too: the gear says which way. (The speeds stay under
    // the bus's own top speed, which its drive holds it to.)
    const std::vector<Case> cases = {{0, 0, "0 km/h"}, {12.5f, 45, "45 km/h"}, {20, 72, "72 km/h"}, {-5, 18, "18 km/h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Metres per second times 3.6: 12.5 gives 45, and -5 along forward gives 18 because the
        // sign is dropped.
        bus->getComponent<engine::Rigidbody>()->velocity = bus->transform().forward() * c.metresPerSecond;
        frames(1);
        EXPECT_EQ(meter->speed, c.kmh);
        EXPECT_EQ(speedText->text, c.text);
    }
}

TEST_F(SpeedometerTest, ShowsTheGear) {
    // The gearbox held still, so the gears set here stay.
    bus->setEnabled(false);
    struct Case {
        int gear;
        bool neutral;
        const char* shown;
    };
    // Forward gears count from zero, so 0 shows "1" and 5 shows "6". Neutral wins over both
    // forward and reverse. The last row needs the one added in a type wider than int.
    const std::vector<Case> cases = {{-1, false, "R"},
                                     {0, false, "1"},
                                     {2, false, "3"},
                                     {5, false, "6"},
                                     {2, true, "N"},
                                     {-1, true, "N"},
                                     {2147483647, false, "2147483648"}};  // any gear a script sets
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        bus->currentGear = c.gear;
        bus->NGear = c.neutral;
        frames(1);
        EXPECT_EQ(meter->gear, c.shown);
        EXPECT_EQ(gearText->text, c.shown);
    }
}

TEST_F(SpeedometerTest, FollowsItsOwnVehicleOrElseThePlayersAndEmptiesWithNone) {
    engine::GameObject& other = object("Other Bus");
    auto& coach = other.addComponent<engine::VehicleController>();
    // A disabled vehicle is still read; being disabled, its drive leaves the gear at -1.
    coach.setEnabled(false);
    coach.currentGear = -1;
    meter->vehicle = &coach;
    frames(1);
    EXPECT_EQ(gearText->text, "R");
    meter->vehicle.reset();
    frames(1);
    EXPECT_EQ(gearText->text, "1");
    // The bus still exists but is no longer the active one, so old readings must be cleared.
    engine::VehicleSettings::activePlayerVehicle.reset();
    frames(1);
    EXPECT_EQ(speedText->text, "");
    EXPECT_EQ(gearText->text, "");
    EXPECT_EQ(meter->gear, "");
    EXPECT_EQ(meter->speed, 0);
}

}  // namespace
