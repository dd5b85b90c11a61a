/*
 * Checks the typewriter label, the sliding button and the rotator by running frames on small JSON
 * scenes and reading the text or transform afterwards. Opening a scene already runs one frame, so
 * each effect has started by the time of the first check.
 */
#include <string>
#include <vector>

#include "menus/button_animation_script.h"
#include "menus/rotator.h"
#include "menus/type_write_effect.h"
#include "menus_fixture.h"

namespace {

class UiEffects : public menus_tests::MenuTest {
protected:
    // The label's text after each frame for `seconds`, changes only.
    std::vector<std::string> watch(const std::string& path, double seconds) {
        // Starts with the text shown now, so an expected list must begin with what the label holds
        // after opening.
        std::vector<std::string> seen{text(path)};
        const double end = e().time().time + seconds;
        // The small margin keeps rounding in the summed frame times from adding one more frame at
        // the end.
        while (e().time().time < end - 1e-9) {
            frames(1);
            if (text(path) != seen.back())
                seen.push_back(text(path));
        }
        return seen;
    }
};

TEST_F(UiEffects, TheTypewriterOnAnEmptyTextBlanksTheLabelOnceAndEndsAfterOneDelay) {
    open(R"({"id":"t","name":"t","components":[{"type":"Text","text":""},
            {"type":"TypeWriteEffect","textComponent":"#t:Text","delay":0.5}]})");
    auto& typer = *find("/t").getComponent<busline::TypeWriteEffect>();
    EXPECT_EQ(text("/t"), "");
    EXPECT_EQ(typer.runningSequences(), 1u);
    // 0.45 s is just short of the 0.5 s delay; the further 0.1 s passes it.
    runFor(0.45);
    EXPECT_EQ(typer.runningSequences(), 1u);
    runFor(0.1);
    EXPECT_EQ(typer.runningSequences(), 0u);
    EXPECT_EQ(text("/t"), "");
}

TEST_F(UiEffects, TheTypewriterCountsSixteenBitUnitsAndNeverShowsHalfACharacter) {
    // "B", then a character outside the basic plane (two units), then "é" (one unit).
    open(R"({"id":"t","name":"t","components":[{"type":"Text","text":"B\ud83d\ude8c\u00e9"},
            {"type":"TypeWriteEffect","textComponent":"#t:Text","delay":0.1}]})");
    const std::vector<std::string> expected{"", "B", "B\xF0\x9F\x9A\x8C", "B\xF0\x9F\x9A\x8C\xC3\xA9"};
    // Four units at 0.1 s each fit in the 0.55 s watched. With two units typed the pair is only
    // half there, so the label stays at "B", and an unchanged text adds no entry.
    EXPECT_EQ(watch("/t", 0.55), expected);
    EXPECT_EQ(busline::utf16Length("B\xF0\x9F\x9A\x8C\xC3\xA9"), 4u);
}

TEST_F(UiEffects, ASecondPressWhileTheButtonSlidesIsIgnored) {
    open(R"({"id":"b","name":"b","position":[10,0,0],"components":[{"type":"Button"},
            {"type":"ButtonAnimationScript","positionIncrement":60,"speed":1}]})");
    auto& b = component<engine::Button>("/b");
    ASSERT_TRUE(b.press());
    runFor(0.5);
    ASSERT_TRUE(b.press());  // the button takes it, the script ignores it
    // This ends 1.1 s after the first press. Had the second press reversed or restarted the slide,
    // the button would not be at 60 now.
    runFor(0.6);
    const engine::Vector3 p = find("/b").transform().localPosition();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 60, 1e-4);
    auto& script = *find("/b").getComponent<busline::ButtonAnimationScript>();
    EXPECT_TRUE(script.myUpcheck);
    EXPECT_TRUE(script.touchEnabled);
    // With the slide over, the script takes a press again, and this one brings the button back
    // from 60 to 0.
    ASSERT_TRUE(b.press());
    runFor(1.1);
    EXPECT_NEAR(find("/b").transform().localPosition().y, 0, 1e-4);
}

TEST_F(UiEffects, TheRotatorTurnsByCurveTimesSpeedEachFrameAndClearsPitchAndRoll) {
    open(R"({"id":"r","name":"r","rotation":[20,10,30],"components":[{"type":"Rotator","speed":90,
            "curve":{"keys":[{"time":0,"value":1},{"time":10,"value":1}]}}]})");
    // The first frame already ran: yaw 10 + 90, pitch and roll gone.
    engine::Vector3 angles = find("/r").transform().eulerAngles();
    EXPECT_NEAR(angles.x, 0, 1e-3);
    EXPECT_NEAR(angles.z, 0, 1e-3);
    EXPECT_NEAR(angles.y, 100, 1e-3);
    // The step is not scaled by frame time: a curve value of 1 times speed 90 adds the full 90
    // degrees in one frame, from 100 to 190.
    frames(1);
    EXPECT_NEAR(find("/r").transform().eulerAngles().y, 190, 1e-3);
}

}  // namespace
