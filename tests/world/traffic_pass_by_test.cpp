/*
 * Sends tagged bodies into a long-range trigger volume and checks that the shared traffic sound
 * starts, while the two short-range pass-by sounds stay silent. The first test covers which tags
 * count, the second what happens when another vehicle arrives during playback.
 */
#include "world/traffic_pass_by.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class TrafficPassByTest : public ScriptScene {
protected:
    void SetUp() override {
        ScriptScene::SetUp();
        gm = &bareGameManager();
        gm->trafficInWorld = sound("trafficInWorld");
        gm->trafficCarPassBySound = sound("trafficCarPassBySound");
        gm->trafficBusPassBySound = sound("trafficBusPassBySound");
        volume("LongRange").addComponent<busline::TrafficPassBy>();
    }
    // Counts starts from the audio log, because isPlaying cannot tell a restart from a sound that
    // simply went on. Clips carry the name given to sound().
    int started(const std::string& clip) {
        int n = 0;
        for (const auto& entry : e().system<engine::AudioLog>()->entries()) n += entry.clip == clip;
        return n;
    }
    engine::Ref<busline::GameManager> gm;
};

TEST_F(TrafficPassByTest, CarsAndBusesOfTheTrafficPlayTheTrafficSoundAndNothingElseDoes) {
    struct Case {
        const char* tag;
        bool plays;
    };
    // The lower-case row pins the tag comparison as case-sensitive.
    for (Case c : {Case{"Car Of Traffic", true}, Case{"Bus Of Traffic", true}, Case{"TrafficCar", false}, Case{"Player", false},
                   Case{"car of traffic", false}}) {
        SCOPED_TRACE(c.tag);
        gm->trafficInWorld->stop();
        engine::GameObject& g = body(c.tag);
        moveTo(g, {0, 0, 0});
        EXPECT_EQ(playing(gm->trafficInWorld), c.plays);
        EXPECT_FALSE(playing(gm->trafficCarPassBySound));
        EXPECT_FALSE(playing(gm->trafficBusPassBySound));
        moveTo(g, {0, 0, 100});
    }
}

TEST_F(TrafficPassByTest, EachCarComingInRestartsTheSoundFromTheBeginning) {
    engine::GameObject& first = body("Car Of Traffic");
    engine::GameObject& second = body("Bus Of Traffic");
    moveTo(first, {0, 0, 0});
    runFor(0.5);
    EXPECT_GT(gm->trafficInWorld->time(), 0.4f);
    // The first vehicle is still inside, so a new entry restarts the sound even when the zone is
    // occupied: its time drops from over 0.4 s to under 0.1 s.
    moveTo(second, {1, 0, 0});
    EXPECT_LT(gm->trafficInWorld->time(), 0.1f);
    EXPECT_EQ(started("trafficInWorld"), 2);
}

}  // namespace
