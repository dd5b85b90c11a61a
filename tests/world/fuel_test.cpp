/*
 * Plays out a fuel stop with two components that share one panel and one bar: carRigidBody holds
 * the tank and the price, BusCollisionController reacts to pumps and fills the bar. A touch on a
 * pump quotes the price, opens the panel, freezes the bus and stops the clock. A paid refill
 * undoes the last three once the bar is full, and the unlimited offer closes the panel and frees
 * the bus too. Quote and payment are read back through paidStops().
 */
#include "platform/components/collision.h"

#include "level/level_fixture.h"
#include "world/bus_collision_controller.h"
#include "world/car_rigid_body.h"

using namespace level_testing;
using busline::BusCollisionController;
using busline::carRigidBody;
namespace keys = busline::keys;

namespace {

class FuelTest : public LevelTest {
protected:
    // A driving level with a tank of `capacity` and a bus that fills `speed` units a second
    // from `fillLevel`.
    void level(float capacity, float fillLevel = 100, float speed = 0) {
        build();
        GameObject& fuelObject = object("Fuel", root.get());
        fuel = &fuelObject.addComponent<carRigidBody>();
        // The capacity goes in through currentamount. Once the level has started, MaxFuel holds
        // this value and currentamount reads 100, so it must be set before startLevel().
        fuel->currentamount = capacity;
        fuel->fuelcash = label("price");
        fuel->FuelPannal = gm->levelFailedPanel;  // any panel of the scene will do
        GameObject& bar = object("FuelBar", root.get());
        bar.addComponent<engine::Image>();
        fuel->loadingbar = &bar.transform();
        pumpController = &bus(0).addComponent<BusCollisionController>();
        pumpController->FuelPannal = fuel->FuelPannal;
        pumpController->loadingbar = &bar.transform();
        pumpController->currentamount = fillLevel;
        pumpController->speed = speed;
        choose(0, 0, 6);
        startLevel();
        frames(2);
        // Set running after the opening frames, so that a test can see a pump stop it and a refill
        // start it again.
        clock->istimerstart = true;
    }
    GameObject& pump(const std::string& name) {
        GameObject& p = object(name, root.get());
        // The tag alone makes an object a pump here; the names only tell two pumps apart.
        p.tag = "Fuelpump";
        return p;
    }
    // Calls the handler directly with just the other object filled in, so no body has to move and
    // no physics step is needed.
    void touch(GameObject& other) {
        engine::Collision c;
        c.otherObject = &other;
        pumpController->onCollisionEnter(c);
    }
    engine::Rigidbody& body() { return *bus(0).getComponent<engine::Rigidbody>(); }
    engine::Image& bar() { return *fuel->loadingbar->gameObject().getComponent<engine::Image>(); }

    Ref<carRigidBody> fuel;
    Ref<BusCollisionController> pumpController;
};

TEST_F(FuelTest, ThePriceIsThreeCoinsPerUnitBetweenTheCapacityAndAFullTank) {
    struct Case {
        float capacity;
        int price;
    };
    // The price is three times the whole units above 100. For 250.7 that is 150 units and 450
    // coins, for 100.9 no whole unit and 0 coins, and for 80 it is 20 units short, so the price
    // goes negative: -60.
    for (Case c : {Case{150, 150}, Case{100.9f, 0}, Case{80, -60}, Case{250.7f, 450}}) {
        SCOPED_TRACE(c.capacity);
        level(c.capacity);
        EXPECT_FLOAT_EQ(fuel->MaxFuel, c.capacity);
        EXPECT_FLOAT_EQ(fuel->currentamount, 100);
        fuel->CashCalculation();
        EXPECT_EQ(busline::paidStops().fuelPrice, c.price);
        EXPECT_EQ(fuel->fuelcash->text, std::to_string(c.price));
        EXPECT_TRUE(busline::paidStops().fuelQuoted);
        // Each case builds a level of its own, so a scene is loaded between them.
        e().scenes().loadNow(2);
    }
}

TEST_F(FuelTest, APumpHoldsTheBusAndComesBackTwentySecondsLater) {
    level(150);
    GameObject& first = pump("PumpA");
    GameObject& second = pump("PumpB");
    touch(object("Wall", root.get()));  // untagged: nothing happens
    EXPECT_FALSE(active(fuel->FuelPannal));
    touch(first);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(active(fuel->FuelPannal));
    EXPECT_FALSE(clock->istimerstart);
    EXPECT_EQ(body().constraints, engine::RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(busline::paidStops().fuelPrice, 150);
    // A second pump while the first is hidden: the second is the one that comes back.
    runFor(5);
    touch(second);
    // Now 20.1 s after the first touch but only 15.1 s after the second. The first touch's wait
    // has ended, and it shows the pump touched last, not the one that began it.
    runFor(15.1);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(second.activeSelf());
    // The second touch's own twenty seconds end in here as well, and still the first pump stays
    // hidden.
    runFor(10);
    EXPECT_FALSE(first.activeSelf());
}

TEST_F(FuelTest, APaidRefillFillsTheBarThenReleasesTheBusAndTheClock) {
    // From 50 at 25 units a second the bar stands at 75 of 100 after one second and is full after
    // two. The checks below fall at 1 s and 2.1 s, on either side of the release.
    level(150, 50, 25);
    store().setInt(keys::TotalCash, 1000);
    touch(pump("Pump"));
    gm->RefillBtnClick();
    // The 1000 coins less the quoted 150.
    EXPECT_EQ(cash(), 850);
    EXPECT_TRUE(busline::paidStops().refillPaid);
    runFor(1);
    EXPECT_NEAR(bar().fillAmount(), 0.75, 0.02);
    EXPECT_TRUE(active(fuel->FuelPannal));
    runFor(1.1);
    EXPECT_FALSE(busline::paidStops().refillPaid);
    EXPECT_FALSE(active(fuel->FuelPannal));
    EXPECT_TRUE(clock->istimerstart);
    EXPECT_EQ(body().constraints, engine::RigidbodyConstraints::None);
    EXPECT_FLOAT_EQ(bar().fillAmount(), 1);
}

TEST_F(FuelTest, ARefillThatNeverFillsKeepsThePanelOpen) {
    // At speed 0 the level stays at 50. The release waits for a full bar and not for a length of
    // time, so the paid refill is still open after five seconds.
    level(150, 50, 0);
    store().setInt(keys::TotalCash, 1000);
    touch(pump("Pump"));
    gm->RefillBtnClick();
    runFor(5);
    EXPECT_TRUE(busline::paidStops().refillPaid);
    EXPECT_TRUE(active(fuel->FuelPannal));
    EXPECT_EQ(body().constraints, engine::RigidbodyConstraints::FreezeAll);
}

TEST_F(FuelTest, TheUnlimitedFuelOfferWorksOnlyWithTheSavedFlag) {
    level(150);
    touch(pump("Pump"));
    fuel->UnlimitedfuelInGameOffersPanel();
    EXPECT_TRUE(active(fuel->FuelPannal));
    // Without the saved flag the call must leave the tank alone, so it still reads the 100 it
    // started with.
    EXPECT_FLOAT_EQ(fuel->currentamount, 100);
    store().setInt(keys::UnlimitedFuel, 1);
    fuel->UnlimitedfuelInGameOffersPanel();
    EXPECT_FALSE(active(fuel->FuelPannal));
    EXPECT_FLOAT_EQ(fuel->currentamount, 100000000);
    EXPECT_FLOAT_EQ(bar().fillAmount(), 1);
    EXPECT_EQ(bar().color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(body().constraints, engine::RigidbodyConstraints::None);
}

}  // namespace
