// The level's face: what the road finds with and without a level controller, the
// paid-stops record's lifetime, and the slots the road's parts register in.
#include <functional>
#include <string>

#include "level/level.h"
#include "level_fixture.h"
#include "world/car_collision_controller.h"
#include "world/level_cutscene_manager.h"
#include "world/time_manager.h"

using namespace level_testing;

namespace {

class LevelFaceTest : public LevelTest {
protected:
    static std::string faultOf(const std::function<void()>& step) {
        try {
            step();
        } catch (const engine::MissingReference& fault) {
            return fault.what();
        }
        return "no fault";
    }
};

TEST_F(LevelFaceTest, WithoutALevelOrItsPartsTheRoadFindsNoneAndTheStepsThatNeedThemFault) {
    EXPECT_EQ(busline::level::current(), nullptr);
    EXPECT_FALSE(busline::level::busInPlay());
    EXPECT_EQ(busline::level::busFittings.get(), nullptr);
    EXPECT_EQ(busline::level::cutsceneParts.get(), nullptr);
    EXPECT_EQ(busline::level::levelClock.get(), nullptr);
    struct Case {
        const char* needs;
        std::function<void()> step;
    };
    const Case cases[] = {
        {"GameManager", [] { busline::level::require(); }},
        {"CarCollisionController", [] { busline::level::busFittings.require(); }},
        {"LevelCutsceneManager", [] { busline::level::cutsceneParts.require(); }},
        {"TimeManager", [] { busline::level::levelClock.require(); }},
    };
    for (const Case& c : cases) EXPECT_EQ(faultOf(c.step), std::string("missing reference to ") + c.needs);
}

TEST_F(LevelFaceTest, TheRunningLevelControllerIsTheLevel) {
    GameObject& holder = inactive("Level");
    auto& gm = holder.addComponent<busline::GameManager>();
    holder.setActive(true);
    EXPECT_EQ(busline::level::current(), static_cast<busline::Level*>(&gm));
    EXPECT_EQ(&busline::level::require(), static_cast<busline::Level*>(&gm));
    engine::destroy(holder);
    frames(1);
    EXPECT_EQ(busline::level::current(), nullptr);
}

// Every engine starts with nothing paid or quoted, as a process start would.
TEST_F(LevelFaceTest, EveryEngineStartsWithThePaidStopsCleared) {
    busline::PaidStops& stops = busline::paidStops();
    stops = {true, true, 150, true};
    restart(quietConfig());
    EXPECT_FALSE(stops.tollPaid);
    EXPECT_FALSE(stops.fuelQuoted);
    EXPECT_EQ(stops.fuelPrice, 0);
    EXPECT_FALSE(stops.refillPaid);
}

// The last bus to start is the bus in play; a destroyed one is never handed to the level,
// and destroying an earlier bus leaves the later one registered.
TEST_F(LevelFaceTest, TheBusFittingsAreTheLastBusToStartAndNeverADestroyedOne) {
    GameObject& first = object("first");
    auto& a = first.addComponent<busline::CarCollisionController>();
    frames(1);
    EXPECT_EQ(busline::level::busFittings.get(), static_cast<busline::BusFittings*>(&a));
    GameObject& second = object("second");
    auto& b = second.addComponent<busline::CarCollisionController>();
    frames(1);
    EXPECT_EQ(busline::level::busFittings.get(), static_cast<busline::BusFittings*>(&b));
    engine::destroy(first);
    frames(1);
    EXPECT_EQ(busline::level::busFittings.get(), static_cast<busline::BusFittings*>(&b));
    engine::destroy(second);
    frames(1);
    EXPECT_EQ(busline::level::busFittings.get(), nullptr);
}

// The first clock to wake is the level's clock, as it is the scene's; a clock woken after
// it is not, and the clock goes when its object goes.
TEST_F(LevelFaceTest, TheFirstClockToWakeRunsForTheLevel) {
    GameObject& one = object("one");
    auto& first = one.addComponent<busline::TimeManager>();
    GameObject& two = object("two");
    auto& second = two.addComponent<busline::TimeManager>();
    busline::setLevelTimerRunning(true);
    EXPECT_TRUE(first.istimerstart);
    EXPECT_FALSE(second.istimerstart);
    engine::destroy(one);
    frames(1);
    busline::setLevelTimerRunning(true);
    EXPECT_FALSE(second.istimerstart);
    EXPECT_EQ(busline::level::levelClock.get(), nullptr);
}

}  // namespace
