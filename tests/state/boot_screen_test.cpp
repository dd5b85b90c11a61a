/*
 * Plays the boot screen in a small scene and checks what the first start-up writes to the store,
 * how long the screen holds before it loads scene 1, and how that load shows on the slider. Each
 * test describes a scene as JSON, loads it and lets frames run, so the component acts through its
 * own callbacks. The store keeps its values across a second load of the same scene, which is how a
 * later start-up is played.
 */
#include <string>
#include <vector>

#include "state/movetonextscene.h"
#include "state/saved_keys.h"
#include "state_fixture.h"

namespace {

using busline::Movetonextscene;

// The extra fields are pasted straight after the last property, so a non-empty value has to begin
// with a comma, as in ,"cash":500.
std::string bootScene(const std::string& fields = "") {
    return R"({"id":"slider","name":"Slider","components":[{"type":"Slider","maxValue":100}]},
              {"id":"boot","name":"Boot","components":[{"type":"Movetonextscene","loadingSlider":"#slider:Slider")" +
           fields + "}]}";
}

class BootScreen : public state_tests::StateTest {
protected:
    Movetonextscene& boot() { return component<Movetonextscene>("/Boot"); }
};

TEST_F(BootScreen, FirstStartUpWipesPresetsCashAndMarksItselfDone) {
    setScene(0, bootScene(R"(,"deleteSavedStore":true,"cash":500)"));
    e().store().setInt(busline::keys::DayLevelsCompleted, 6);
    load(0);
    frames(1);
    EXPECT_FALSE(e().store().hasKey(busline::keys::DayLevelsCompleted));
    EXPECT_EQ(e().store().getInt(busline::keys::TotalCash), 500);
    EXPECT_EQ(e().store().getInt(busline::keys::Firsttime), 1);

    // Later start-ups leave the store alone.
    e().store().setInt(busline::keys::TotalCash, 20);
    e().store().setInt(busline::keys::DayLevelsCompleted, 2);
    load(0);
    frames(1);
    EXPECT_EQ(e().store().getInt(busline::keys::TotalCash), 20);
    EXPECT_EQ(e().store().getInt(busline::keys::DayLevelsCompleted), 2);
}

TEST_F(BootScreen, FirstStartUpWithoutPresetsOnlyMarksItselfDone) {
    setScene(0, bootScene());
    e().store().setInt(busline::keys::TotalCash, 35);
    load(0);
    frames(1);
    EXPECT_EQ(e().store().getInt(busline::keys::TotalCash), 35);
    EXPECT_EQ(e().store().getInt(busline::keys::Firsttime), 1);
    // The two keys are the balance set above and the first-start mark, so a scene without presets
    // neither wipes the store nor adds other keys.
    EXPECT_EQ(e().store().values().size(), 2u);
}

TEST_F(BootScreen, HoldsThreeAndAHalfSecondsThenLoadsTheMenuBehindTheSlider) {
    setScene(0, bootScene());
    load(0);
    e().time().timeScale = 0;  // left over from a paused level: the screen runs anyway
    engine::Slider& slider = component<engine::Slider>("/Slider");
    std::vector<float> shown;
    slider.onValueChanged.addListener([&](const engine::Arg& v) { shown.push_back(std::get<float>(v)); });

    // Stops 0.05 s short of the hold, when no load may have begun; the loop below then steps
    // single frames to catch the operation as soon as it exists.
    runFor(3.45);
    EXPECT_EQ(boot().operation, nullptr);
    EXPECT_EQ(scene(), 0);
    while (!boot().operation) frames(1);
    EXPECT_NEAR(e().time().time, 3.5, 0.02);

    // Stand in for a slow scene switch: keep the ready scene waiting so the bar can fill.
    auto op = boot().operation;
    op->allowSceneActivation = false;
    runFor(0.5);
    EXPECT_EQ(scene(), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_FLOAT_EQ(shown.back(), 100.0f);  // 0.9 reads as a full bar
    for (float v : shown) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 100.0f);
    }
    op->allowSceneActivation = true;
    frames(1);
    EXPECT_EQ(scene(), 1);
}

TEST_F(BootScreen, InAnyOtherSceneItOnlyWaits) {
    setScene(3, bootScene());
    load(3);
    // Well past the 3.5 s hold, so a load would have shown by now.
    runFor(5);
    EXPECT_EQ(scene(), 3);
    EXPECT_EQ(boot().operation, nullptr);
}

TEST_F(BootScreen, WithoutItsSliderTheMenuStillLoads) {
    setScene(0, R"({"id":"boot","name":"Boot","components":[{"type":"Movetonextscene"}]})");
    load(0);
    runFor(4);
    EXPECT_EQ(scene(), 1);
}

}  // namespace
