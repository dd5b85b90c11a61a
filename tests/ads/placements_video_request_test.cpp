/*
 * Checks which of a rewarded video request's two call lists runs, by letting each list switch on
 * its own marker object in the scene. The fixture adds the request and both markers to the scene
 * description before a test boots it. The tests then set up the ad network or remove the facade,
 * call Show, let time pass and read the markers.
 */
#include "ads/placements_register.h"
#include "ads/rewarded_video_request.h"
#include "ads_fixture.h"

namespace {

using engine::ads::AdFormat;
using engine::ads::RewardMode;

// A screen's rewarded video: the facade's scene with a request whose two lists each
// switch on a marker object, so a test sees which of them ran.
class VideoRequest : public ads_testing::AdsTest {
protected:
    void SetUp() override {
        // The scene names its component by a type string, so the type must be registered before a
        // boot builds the scene.
        busline::registerPlacementTypes(engine::Registry::global());
        AdsTest::SetUp();
        facade["objects"].push_back(
            {{"id", "screen"},
             {"name", "Screen"},
             {"components", ads_testing::json::array({{{"type", "RewardedVideoRequest"},
                                                       {"_OnWatched", ads_testing::json::array({watched(true)})},
                                                       {"_OnNotWatched", ads_testing::json::array({missed(true)})}}})}});
        // Both markers start inactive, so finding one active means its list ran.
        facade["objects"].push_back({{"id", "watched"}, {"name", "Watched"}, {"active", false}});
        facade["objects"].push_back({{"id", "missed"}, {"name", "Missed"}, {"active", false}});
    }
    static ads_testing::json watched(bool on) { return {{"target", "#watched"}, {"method", "SetActive"}, {"arg", on}}; }
    static ads_testing::json missed(bool on) { return {{"target", "#missed"}, {"method", "SetActive"}, {"arg", on}}; }
    busline::RewardedVideoRequest& request() { return *find("/Screen").getComponent<busline::RewardedVideoRequest>(); }
};

TEST_F(VideoRequest, OnlyAVideoWatchedToItsRewardRunsTheWatchedCalls) {
    struct Case {
        const char* name;
        bool rewardedFill;
        bool rewardedInterstitialFill;
        RewardMode reward;
        bool watched;
        bool missed;
    };
    // Closing early runs neither list: the missed calls are for having no video at all. In the
    // third case the reward is Earned but neither format fills, so only the missed marker goes on.
    const Case cases[] = {
        {"watched to the reward", true, true, RewardMode::Earned, true, false},
        {"closed before the reward", true, true, RewardMode::NotEarned, false, false},
        {"no video to be had", false, false, RewardMode::Earned, false, true},
        {"the stand-in video watched", false, true, RewardMode::Earned, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker left on by the first case would fail the second, which expects both off.
        fresh();
        net().fill(AdFormat::Rewarded, c.rewardedFill);
        net().fill(AdFormat::RewardedInterstitial, c.rewardedInterstitialFill);
        net().reward(c.reward);
        bootLoaded();
        request().Show();
        runFor(10);  // the countdown, the ad on screen, its close
        EXPECT_EQ(net().showingName(), "none");
        EXPECT_EQ(find("/Watched").activeSelf(), c.watched);
        EXPECT_EQ(find("/Missed").activeSelf(), c.missed);
    }
}

TEST_F(VideoRequest, WithoutTheFacadeAPressAsksForNothingAndPaysNothing) {
    boot();
    find("/AdsFacade").setActive(false);
    e().destroy(find("/AdsFacade"));
    // The frame lets the destruction take effect before Instance is checked.
    frames(1);
    ASSERT_FALSE(busline::AdsController::Instance);
    request().Show();
    runFor(10);
    EXPECT_FALSE(find("/Watched").activeSelf());
    // Unlike a lack of fill, a missing facade doesn't run the missed calls either.
    EXPECT_FALSE(find("/Missed").activeSelf());
}

}  // namespace
