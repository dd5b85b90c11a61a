/*
 * Runs the main menu on a screen built from JSON text and checks what its manager leaves in the
 * store, on the sliders and labels, in the audio listener and in the Android bridge. Each test
 * first opens the screen, which also runs one frame for the start hooks, and then calls the
 * manager directly or reads the result. The store outlives a second opening of the scene, and the
 * first test relies on that to tell a first start from a return.
 */
#include <string>

#include "platform/components/audio.h"
#include "platform/services/android_bridge.h"
#include "platform/services/application.h"
#include "platform/ui/slider.h"

#include "menus/main_menu_manager.h"
#include "menus_fixture.h"

namespace {

using busline::MainMenuManager;

class MainMenu : public menus_tests::MenuTest {
protected:
    // The main menu with its radio buttons, panels, sliders and paid marks.
    static std::string scene() {
        // The controller's objects come first because that text has no leading comma; everything
        // appended after it brings its own.
        std::string objects = menuController();
        // Only the profile starts hidden. Both halves of each radio pair start visible, so a half
        // found hidden later was switched off by the manager and not by the layout.
        for (const char* id : {"profile", "main", "level", "leftOn", "leftOff", "rightOn", "rightOff", "wheelOn", "wheelOff",
                               "arrowsOn", "arrowsOff"})
            objects += "," + plain(id, std::string(id) != "profile");
        for (const char* id : {"fbMark", "twMark", "shMark", "ytMark"}) objects += "," + label(id, false);
        objects += R"(,{"id":"volume","name":"volume","components":[{"type":"Slider"}]},
            {"id":"fx","name":"fx","components":[{"type":"Slider","maxValue":10}]},
            {"id":"mm","name":"mm","components":[{"type":"MainMenuManager",
              "ProfilePanel":"#profile","mainpanel":"#main","levelpanel":"#level",
              "selectedLeftDrivePanel":"#leftOn","unselectedLeftDrivePanel":"#leftOff",
              "selectedRightDrivePanel":"#rightOn","unselectedRightDrivePanel":"#rightOff",
              "selectedSteering":"#wheelOn","unSelectedSteering":"#wheelOff",
              "selectedArrows":"#arrowsOn","UnselectedArrows":"#arrowsOff",
              "facebooktext3":"#fbMark","twittertext3":"#twMark","sharetext3":"#shMark","youtubetext3":"#ytMark",
              "volumeSlider":"#volume","fxSlider":"#fx",
              "rateUsLink":"https://play.example/busline","moreAppsLink":"https://play.example/dev",
              "privacyPolicyLink":"https://example.org/privacy"}]})";
        return objects;
    }
    // The static Instance is dereferenced unchecked, so a test must have opened the scene before
    // calling this.
    MainMenuManager& mm() { return *MainMenuManager::Instance; }
    float sliderValue(const char* path) { return component<engine::Slider>(path).value(); }
};

TEST_F(MainMenu, FirstStartOnAnEmptyStoreOpensTheProfileWithFullVolumeArrowsAndLeftHandDrive) {
    open(scene());
    EXPECT_TRUE(active("/profile"));
    EXPECT_EQ(getInt("start"), 1);
    EXPECT_FLOAT_EQ(e().store().getFloat("volume"), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
    EXPECT_FLOAT_EQ(sliderValue("/volume"), 1.0f);
    EXPECT_EQ(getInt("SteeringModeToPlay"), 1);
    EXPECT_TRUE(active("/arrowsOn"));
    EXPECT_FALSE(active("/wheelOn"));
    EXPECT_EQ(getInt("DriveModeToPlay"), 0);
    EXPECT_TRUE(active("/leftOn"));
    EXPECT_FALSE(active("/rightOn"));
    EXPECT_TRUE(active("/main"));
    EXPECT_FALSE(active("/level"));
    EXPECT_EQ(getInt("LevelToPlay"), 4);
    EXPECT_EQ(engine::application::targetFrameRate(), 30);

    // The menu scene again (a return from a level): no profile, the saved volume.
    e().store().setFloat("volume", 0.25f);
    // Only the stored volume changed since the first opening. The listener's volume is static and
    // would still be 1 from before, so reading 0.25 shows that the start hook applied the saved
    // value.
    open(scene());
    EXPECT_FALSE(active("/profile"));
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.25f);
    EXPECT_FLOAT_EQ(sliderValue("/volume"), 0.25f);
    EXPECT_TRUE(active("/arrowsOn"));
}

TEST_F(MainMenu, TheYoutubeCoinsArePaidOnceAndTheMarkShowsFiveSecondsAfterTheFirstPress) {
    open(scene());
    mm().youtubeSubscribeButton();
    runFor(2);
    mm().youtubeSubscribeButton();
    EXPECT_EQ(cash(), 100);
    EXPECT_EQ(getInt("CoinsGivenOnYoutubeClick"), 1);
    // Paying does not touch the coin labels.
    EXPECT_EQ(text("/coins1"), "0");
    // The second press came 2 s after the first, so this wait ends at 4.9 s and the next at 5.1 s,
    // on either side of the 5 s mark. A wait restarted by the second press would not end before 7
    // s.
    runFor(2.9);
    EXPECT_FALSE(active("/ytMark"));
    runFor(0.2);
    EXPECT_TRUE(active("/ytMark"));
    EXPECT_FALSE(active("/fbMark"));
    EXPECT_EQ(cash(), 100);
}

TEST_F(MainMenu, SetFxVolumeMovesOnlyItsSlider) {
    open(scene());
    // Puts 0.4 in the store and the listener first, so that a write to either by setFxVolume would
    // show up as a changed value.
    mm().Sound(0.4f);
    mm().setFxVolume(1);
    EXPECT_FLOAT_EQ(sliderValue("/fx"), 1.0f);
    EXPECT_FLOAT_EQ(e().store().getFloat("volume"), 0.4f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.4f);
}

TEST_F(MainMenu, SharingOffersTheStorePageAsPlainTextThroughTheChooser) {
    open(scene());
    mm().shareGameButton();
    auto* bridge = e().system<engine::AndroidBridge>();
    ASSERT_NE(bridge, nullptr);
    auto share = bridge->lastShare();
    // The share is dereferenced below, so the test has to stop here when none was recorded.
    ASSERT_TRUE(share.has_value());
    EXPECT_EQ(share->text(), "https://play.example/busline");
    EXPECT_EQ(share->action, engine::AndroidIntent::kActionSend);
    EXPECT_EQ(share->type, "text/plain");
    EXPECT_TRUE(share->viaChooser);
    EXPECT_EQ(share->chooserTitle, "Share");

    mm().onPrivacyPolicyButtonClick();
    EXPECT_EQ(e().system<engine::Application>()->lastLink(), "https://example.org/privacy");
}

TEST_F(MainMenu, ARewardedVideoWatchedPaysTwoHundredAndRefreshesEveryCoinLabel) {
    open(scene());
    // Written straight to the store, so the labels can show 250 (50 + 200) only if the payment
    // itself refreshes them.
    setInt("TotalCash", 50);
    mm().cashAdd();
    EXPECT_EQ(cash(), 250);
    EXPECT_EQ(text("/coins1"), "250");
    EXPECT_EQ(text("/coins2"), "250");
}

// The menus pay through the game's one coin adder: a balance at the top of the 32-bit
// range wraps around rather than overflowing.
TEST_F(MainMenu, CoinsPaidAtTheTopOfTheRangeWrapAround) {
    open(scene());
    // 2147483600 + 100 is 2147483700, which is 53 above the 32-bit maximum; subtracting 2^32 gives
    // -2147483596.
    setInt("TotalCash", 2147483600);
    mm().AddCash(100);
    EXPECT_EQ(cash(), -2147483596);
    EXPECT_EQ(text("/coins1"), "-2147483596");
    setInt("TotalCash", 2147483547);
    mm().cashAdd();
    EXPECT_EQ(cash(), -2147483549);
    // Starting at the maximum, the 100 coins give 2147483747, the same sum as 2147483547 + 200
    // above, hence the same wrapped balance.
    setInt("TotalCash", 2147483647);
    mm().youtubeSubscribeButton();
    EXPECT_EQ(cash(), -2147483549);
}

}  // namespace
