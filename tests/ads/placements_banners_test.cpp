/*
 * Tests the small placement components that react when their panel opens or closes, mostly by
 * showing and hiding banners. The fixture adds three closed panels to the facade scene; setPanel
 * toggles one, and banners() condenses the state of three banner slots into a short string.
 * Further tests cover the same panels with no facade in the scene, an event controller that runs
 * configured calls, and a duplicate rewarded panel.
 */
#include <string>
#include <vector>

#include "ads/ad_event_controller.h"
#include "ads/placements_register.h"
#include "ads/rewarded_panel.h"
#include "ads_fixture.h"

namespace {

using ads_testing::json;
using busline::BannerVisibility;
using busline::bannerVisibility;

// The facade scene with three closed panels carrying the banner placements.
class Placements : public ads_testing::AdsTest {
protected:
    // The panels are appended after the base SetUp because that call builds the document. Id, name
    // and component type are the same string, so setPanel needs only one, and starting inactive
    // keeps them from acting at load.
    void SetUp() override {
        busline::registerPlacementTypes(engine::Registry::global());
        AdsTest::SetUp();
        for (const char* type : {"GppanelAds", "MediumRecBannerr", "exit"})
            facade["objects"].push_back(
                {{"id", type}, {"name", type}, {"active", false}, {"components", json::array({{{"type", type}}})}});
    }
    void setPanel(const char* type, bool open) {
        find(std::string("/") + type).setActive(open);
        runFor(0.5);  // a first banner takes a moment to load
    }
    // Banners 1 (top right), 2 (medium rectangle) and 3 (adaptive top): 'v' visible,
    // 'h' hidden, '-' never asked for.
    std::string banners() {
        // For example, "h-v" means banner 1 hidden, 2 never requested and 3 visible. The state
        // comes from a free function and not from ads(), so it can be read with no facade loaded.
        std::string out;
        for (int i = 1; i <= 3; ++i) {
            const BannerVisibility v = bannerVisibility(i);
            out += v == BannerVisibility::visible ? 'v' : v == BannerVisibility::hidden ? 'h' : '-';
        }
        return out;
    }
};

TEST_F(Placements, APanelWithGppanelAdsSwapsTheTopRightBannerForTheAdaptiveTopOneWhileOpen) {
    bootLoaded();
    ads().showAdMobBannerTopRight();
    runFor(0.5);
    EXPECT_EQ(banners(), "v--");
    setPanel("GppanelAds", true);
    EXPECT_EQ(banners(), "h-v");
    setPanel("MediumRecBannerr", true);
    EXPECT_EQ(banners(), "hvv");
    // Closing this panel brings back banner 1 and hides both others, even though the
    // MediumRecBannerr panel is still open.
    setPanel("GppanelAds", false);
    EXPECT_EQ(banners(), "vhh");
}

TEST_F(Placements, TheExitQuestionShowsTheMediumRectangleWhileOpen) {
    bootLoaded();
    setPanel("exit", true);
    EXPECT_EQ(banners(), "-v-");
    setPanel("exit", false);
    EXPECT_EQ(banners(), "-h-");
}

TEST_F(Placements, WithoutTheFacadeThePlacementsDoNothing) {
    // Keeps only the three panels, so no controller exists after boot() and ads() must not be used
    // in this test.
    json placements = json::array();
    for (const auto& object : facade["objects"])
        for (const char* type : {"GppanelAds", "MediumRecBannerr", "exit"})
            if (object["id"] == type)
                placements.push_back(object);
    facade["objects"] = placements;
    boot();
    for (const char* type : {"GppanelAds", "MediumRecBannerr", "exit"}) {
        setPanel(type, true);
        setPanel(type, false);
    }
    EXPECT_EQ(e().log().errorCount(), 0u);
    EXPECT_EQ(banners(), "---");
}

TEST_F(Placements, TheEventControllerRunsItsListsAndItsBannerCallsOnlyNoteThemselves) {
    facade["objects"].push_back({{"id", "flag"}, {"name", "flag"}, {"active", false}});
    facade["objects"].push_back(
        {{"id", "events"},
         {"name", "events"},
         {"active", false},
         {"components",
          json::array({{{"type", "AdEventController"},
                        {"onEnable", json::array({{{"target", "#flag"}, {"method", "SetActive"}, {"arg", true}}})},
                        {"onDisable", json::array({{{"target", "#flag"}, {"method", "SetActive"}, {"arg", false}}})}}})}});
    // The events object loads inactive, so its onEnable list runs at the setActive(true) below and
    // not during loading.
    boot();
    find("/events").setActive(true);
    EXPECT_TRUE(find("/flag").activeSelf());
    find("/events").setActive(false);
    EXPECT_FALSE(find("/flag").activeSelf());
    // Discards earlier lines, so the comparison sees only what the banner call writes.
    newLines();
    find("/events").getComponent<busline::AdEventController>()->Show_SimpleBanner_TopRight();
    EXPECT_EQ(newLines(), std::vector<std::string>{"Show_SimpleBanner_TopRight"});
}

TEST_F(Placements, ASecondRewardedPanelRemovesItselfAndTheFirstStaysRegistered) {
    for (const char* id : {"first", "second"})
        facade["objects"].push_back({{"id", id}, {"name", id}, {"components", json::array({{{"type", "RewardedPanel"}}})}});
    facade["objects"].push_back(
        {{"id", "mark"}, {"name", "mark"}, {"components", json::array({{{"type", "FreeCoins1stTime"}}})}});
    boot();
    // boot() already ran one frame; another gives the duplicate's removal time to finish before
    // its path is looked up.
    frames(1);
    EXPECT_EQ(busline::RewardedPanel::instance.get(), find("/first").getComponent<busline::RewardedPanel>());
    EXPECT_EQ(e().findByPath("/second"), nullptr);
    EXPECT_EQ(e().store().getInt("FirstTime"), 1);
}

}  // namespace
