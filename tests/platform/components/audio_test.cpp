/*
 * Drives an AudioSource through a running test engine and checks what it plays, both by its own
 * clock and start count and by the entries of the AudioLog system. SetUp prepares a one-second
 * clip and a source at /bus; the tests then play, let engine time pass with runFor() and compare
 * the two views. AudioListener's volume and pause are static, so they act on a source without
 * being set on it.
 */
#include "platform/components/audio.h"

#include <memory>
#include <string>

#include "platform/components/components_register.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Registers the component types during static initialisation, before a test runs; the scene test
// needs them to turn "type":"AudioSource" into a component.
struct Registered {
    Registered() { registerComponentTypes(Registry::global()); }
} registered;

class AudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The base fixture goes first because e() and object() are used right after it, and the
        // systems go in before the source that works with them.
        EngineTest::SetUp();
        installComponentSystems(e());
        horn = clip("horn", 1.0f);
        source = &object("bus").addComponent<AudioSource>();
        source->clip = horn;
    }
    std::shared_ptr<AudioClip> clip(const std::string& name, float length) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->length = length;
        c->sound = name;
        e().assets().add(c);
        return c;
    }
    const AudioLog& played() { return *e().system<AudioLog>(); }

    std::shared_ptr<AudioClip> horn;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayRestartsFromTheStart) {
    source->play();
    runFor(0.5);
    EXPECT_NEAR(source->time(), 0.5, 1e-4);
    source->play();
    EXPECT_EQ(source->time(), 0);
    EXPECT_TRUE(source->isPlaying());
    // 0.5 s plus 0.75 s is 1.25 s, longer than the 1 s clip, so the source can still be playing
    // only because the second play() went back to 0.
    runFor(0.75);
    EXPECT_TRUE(source->isPlaying()) << "a restart gets the whole clip again";
    ASSERT_EQ(played().entries().size(), 2u);
    EXPECT_EQ(played().entries()[1].clip, "horn");
    EXPECT_EQ(played().entries()[1].source, "/bus");
    EXPECT_FALSE(played().entries()[1].oneShot);
}

// The count of starts tells a sound started again from one that goes on playing: a
// restart and a one-shot count, a loop's passes and refused or empty plays do not.
TEST_F(AudioTest, StartsCountEverySoundStartedAndNothingElse) {
    EXPECT_EQ(source->starts(), 0u);
    source->loop = true;
    source->play();
    runFor(2.5);
    EXPECT_EQ(source->starts(), 1u) << "one start, not one per pass";
    source->play();
    EXPECT_EQ(source->starts(), 2u) << "a restart while playing";
    source->playOneShot(clip("click", 0.25f));
    EXPECT_EQ(source->starts(), 3u);
    // Three attempts that must not count: a one-shot without a clip, play() on an inactive object
    // and play() with the clip removed.
    source->playOneShot(nullptr);
    source->gameObject().setActive(false);
    source->play();
    source->gameObject().setActive(true);
    source->clip = nullptr;
    source->play();
    EXPECT_EQ(source->starts(), 3u) << "no clip, or an inactive source, starts nothing";
}

TEST_F(AudioTest, ANonLoopingClipEndsAfterItsLengthInRealTimeEvenWhenTheGameIsPaused) {
    // A time scale of 0 stops scaled time, yet the 1 s clip still has to end between 0.9 s and 1.1
    // s.
    e().time().timeScale = 0;
    source->play();
    runFor(0.9);
    EXPECT_TRUE(source->isPlaying());
    runFor(0.2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioTest, ALoopingClipKeepsPlayingAndWraps) {
    source->loop = true;
    source->play();
    runFor(2.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5, 1e-3);
    EXPECT_EQ(played().entries().size(), 1u) << "one start, not one per pass";
}

TEST_F(AudioTest, DeactivatingOrDisablingStopsAndAnInactiveSourceDoesNotStart) {
    source->loop = true;
    source->play();
    source->gameObject().setActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(e().log().contains("disabled or its object is inactive"));

    // Becoming active again does not resume the loop that deactivation stopped; it takes a new
    // play(), which makes the second log entry.
    source->gameObject().setActive(true);
    EXPECT_FALSE(source->isPlaying()) << "playOnAwake is off";
    source->play();
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(played().entries().size(), 2u) << "the refused play is not logged";
}

TEST_F(AudioTest, OneShotPlaysOverTheClipWithoutReplacingItForItsOwnLength) {
    auto click = clip("click", 0.25f);
    source->volume = 0.5f;
    AudioListener::volume = 0.5f;
    source->playOneShot(click, 0.8f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, horn);
    ASSERT_EQ(played().entries().size(), 1u);
    const AudioLogEntry& entry = played().entries()[0];
    EXPECT_EQ(entry.clip, "click");
    EXPECT_TRUE(entry.oneShot);
    // Source volume, one-shot scale and listener volume multiply: 0.5 × 0.8 × 0.5 = 0.2.
    EXPECT_FLOAT_EQ(entry.volume, 0.5f * 0.8f * 0.5f);

    runFor(0.2);
    EXPECT_TRUE(source->isPlaying());
    runFor(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, WithoutAClipPlayDoesNothingAndIsNoError) {
    source->clip = nullptr;
    source->play();
    frames(2);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(played().entries().empty());
    // A missing clip is passed over without a log line, while a play on an inactive source writes
    // one.
    EXPECT_TRUE(e().log().lines().empty());
}

TEST_F(AudioTest, MutedSourcesPlayAtZeroVolumeAndListenerPauseHoldsPlayback) {
    source->mute = true;
    source->play();
    EXPECT_EQ(played().entries().back().volume, 0);
    AudioListener::pause = true;
    // The 2 s are longer than the clip, so a pause that let the clock run would have ended the
    // sound.
    runFor(2);
    EXPECT_EQ(source->time(), 0);
    AudioListener::pause = false;
    runFor(0.5);
    EXPECT_NEAR(source->time(), 0.5, 1e-4);
}

TEST_F(AudioTest, PlayOnAwakeFromASceneStartsWhenTheSceneLoads) {
    auto problems = loadText(R"({"format":1,"name":"t","objects":[
        {"id":"r","name":"Radio","components":[{"type":"AudioSource","clip":"horn","playOnAwake":true,"loop":true,"volume":0.25}]},
        {"id":"q","name":"Quiet","active":false,"components":[{"type":"AudioSource","clip":"horn","playOnAwake":true}]}]})");
    ASSERT_TRUE(problems.empty()) << problems.front();
    auto* radio = e().findByPath("/Radio")->getComponent<AudioSource>();
    EXPECT_TRUE(radio->isPlaying());
    // One entry, because Quiet is inactive and the fixture's own source has playOnAwake off.
    ASSERT_EQ(played().entries().size(), 1u);
    EXPECT_EQ(played().entries()[0].source, "/Radio");
    EXPECT_FLOAT_EQ(played().entries()[0].volume, 0.25f);
    EXPECT_TRUE(played().entries()[0].loop);
}

}  // namespace
