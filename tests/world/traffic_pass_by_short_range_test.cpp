/*
 * Exercises one script through two kinds of contact. Bodies entering a trigger volume start a
 * pass-by sound chosen by tag, while a player's body hitting a solid volume raises a passenger
 * complaint on the manager's panel. SetUp gives the manager the sounds, panel, text and complaints
 * that these paths use.
 */
#include "world/traffic_pass_by_short_range.h"

#include "platform/ui/text.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class TrafficPassByShortRangeTest : public ScriptScene {
protected:
    void SetUp() override {
        ScriptScene::SetUp();
        gm = &bareGameManager();
        gm->trafficInWorld = sound("trafficInWorld");
        gm->trafficCarPassBySound = sound("trafficCarPassBySound");
        gm->trafficBusPassBySound = sound("trafficBusPassBySound");
        gm->passengersReactionPanel = &object("ReactionPanel");
        // Must start hidden, since a shown panel means a complaint is already up and blocks the
        // next.
        gm->passengersReactionPanel->setActive(false);
        gm->passengersReactionText = &object("ReactionText").addComponent<engine::Text>();
        // The shared prefix lets a test accept whichever of the ten is picked.
        for (int i = 0; i < 10; ++i) gm->passengersReactions.push_back("complaint " + std::to_string(i));
    }
    engine::Ref<busline::GameManager> gm;
};

TEST_F(TrafficPassByShortRangeTest, APassingCarAndAPassingBusEachPlayTheirOwnSound) {
    volume("ShortRange").addComponent<busline::TrafficPassByShortRange>();
    struct Case {
        const char* tag;
        bool car, bus;
    };
    for (Case c : {Case{"Car Of Traffic", true, false}, Case{"Bus Of Traffic", false, true}, Case{"Player", false, false}}) {
        SCOPED_TRACE(c.tag);
        // The clips last 1000 seconds, so a sound from the previous case would still be playing.
        gm->trafficCarPassBySound->stop();
        gm->trafficBusPassBySound->stop();
        engine::GameObject& g = body(c.tag);
        moveTo(g, {0, 0, 0});
        EXPECT_EQ(playing(gm->trafficCarPassBySound), c.car);
        EXPECT_EQ(playing(gm->trafficBusPassBySound), c.bus);
        EXPECT_FALSE(playing(gm->trafficInWorld));
        moveTo(g, {0, 0, 100});
    }
}

TEST_F(TrafficPassByShortRangeTest, TheBusHittingItRaisesOneComplaintAndNoneWhileItIsShown) {
    // A solid box and a dynamic body make this a collision, unlike the trigger entry used for the
    // sounds.
    volume("TrafficCar", false).addComponent<busline::TrafficPassByShortRange>();
    engine::GameObject& bus = body("Player", false);
    moveTo(bus, {0, 0, 0});
    ASSERT_TRUE(gm->passengersReactionPanel->activeSelf());
    EXPECT_EQ(gm->passengersReactionText->text.rfind("complaint ", 0), 0u);

    // An empty text serves as a marker: a second complaint would write over it, even though the
    // panel looks the same.
    gm->passengersReactionText->text.clear();
    moveTo(bus, {0, 0, 100});
    moveTo(bus, {0, 0, 0});  // a second hit while the complaint is up
    EXPECT_EQ(gm->passengersReactionText->text, "");
    // Long enough for the complaint's timed hiding to finish; the manager being disabled does not
    // stop it.
    runFor(3);
    EXPECT_FALSE(gm->passengersReactionPanel->activeSelf());

    moveTo(bus, {0, 0, 100});
    moveTo(bus, {0, 0, 0});  // after it is gone, the next hit complains again
    EXPECT_TRUE(gm->passengersReactionPanel->activeSelf());
    EXPECT_NE(gm->passengersReactionText->text, "");
}

TEST_F(TrafficPassByShortRangeTest, OtherObjectsHittingItRaiseNoComplaint) {
    volume("TrafficCar", false).addComponent<busline::TrafficPassByShortRange>();
    // Same solid contact as for the bus, so the tag is what makes the difference.
    moveTo(body("Accident", false), {0, 0, 0});
    EXPECT_FALSE(gm->passengersReactionPanel->activeSelf());
}

}  // namespace
