/*
 * Brings the player's bus or a traffic car into a trigger volume and checks whether the components
 * on a props object start. everything() builds the props at rest, trigger() points a volume at
 * them, and moving a body to the origin either sets the trigger off or leaves it alone. The saved
 * parking level, written before the bus arrives, decides what becomes of the animator's level4
 * flag.
 */
#include "world/animation_player.h"

#include "platform/components/animation.h"
#include "platform/components/animator.h"
#include "platform/components/particle_system.h"
#include "platform/traffic/waypoint_mover.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class AnimationPlayerTest : public ScriptScene {
protected:
    // One object with everything the trigger can start, all at rest.
    engine::GameObject& everything() {
        engine::GameObject& g = object("Props");
        g.addComponent<engine::WaypointMover>().setEnabled(false);
        auto& s = g.addComponent<engine::AudioSource>();
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = "whistle";
        clip->length = 100;
        s.clip = clip;
        auto& p = g.addComponent<engine::ParticleSystem>();
        p.playOnAwake = false;
        auto& a = g.addComponent<engine::Animator>();
        a.bools = {"level4"};
        // The flag starts raised so that a change shows: parking level 3 must lower it, while
        // level 2 must leave it true.
        a.setBool("level4", true);
        a.setEnabled(false);
        auto& anim = g.addComponent<engine::Animation>();
        anim.playAutomatically = false;
        anim.clips.push_back({"wave", 5, true});
        return g;
    }
    busline::animationPlayer& trigger(engine::GameObject& props) {
        engine::GameObject& g = volume("AnimationTrigger");
        auto& t = g.addComponent<busline::animationPlayer>();
        // The empty reference comes first, so the props start only if an unset entry does not end
        // the work.
        t.objectsToPlay = {engine::Ref<engine::GameObject>(), &props};
        return t;
    }
};

TEST_F(AnimationPlayerTest, ThePlayersBusStartsEverythingOnceAndTheTriggerGoesOff) {
    struct Case {
        int parkingLevel;
        bool level4;
    };
    for (Case c : {Case{3, false}, Case{2, true}}) {
        SCOPED_TRACE(c.parkingLevel);
        store().setInt(busline::keys::ParkingLevelToPlay, c.parkingLevel);
        engine::GameObject& props = everything();
        busline::animationPlayer& t = trigger(props);
        engine::GameObject& bus = body("Player");
        moveTo(bus, {0, 0, 0});
        EXPECT_FALSE(t.gameObject().activeSelf());
        EXPECT_TRUE(props.getComponent<engine::WaypointMover>()->enabled());
        EXPECT_TRUE(props.getComponent<engine::AudioSource>()->isPlaying());
        EXPECT_TRUE(props.getComponent<engine::ParticleSystem>()->isPlaying());
        EXPECT_TRUE(props.getComponent<engine::Animator>()->enabled());
        EXPECT_EQ(props.getComponent<engine::Animator>()->getBool("level4"), c.level4);
        EXPECT_TRUE(props.getComponent<engine::Animation>()->isPlayingClip("wave"));
        // The log is kept between the two cases, so one report per case adds up to 1 and then 2.
        EXPECT_EQ(linesWith("objectsToPlay[0]"), c.parkingLevel == 3 ? 1 : 2);  // the unset entry is skipped
        // This case's bus and props stay in the scene, so the bus is moved 100 units off and the
        // trigger and props are switched off before the next case builds its own.
        moveTo(bus, {0, 0, 100});
        t.gameObject().setActive(true);
        t.gameObject().setActive(false);
        props.setActive(false);
    }
}

TEST_F(AnimationPlayerTest, AnythingButThePlayerLeavesItAlone) {
    engine::GameObject& props = everything();
    busline::animationPlayer& t = trigger(props);
    moveTo(body("Car Of Traffic"), {0, 0, 0});
    EXPECT_TRUE(t.gameObject().activeSelf());
    EXPECT_FALSE(props.getComponent<engine::WaypointMover>()->enabled());
    EXPECT_FALSE(props.getComponent<engine::AudioSource>()->isPlaying());
}

}  // namespace
