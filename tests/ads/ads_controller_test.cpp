/*
 * Checks the game-facing ad operations from end to end: which ad a request ends in, what happens
 * to banners, cover and countdown panel around it, and which callbacks run. Calls enter through
 * the controller, pass to the ad manager and reach a simulated network, whose counters are
 * compared with values taken just before the call. Simulated time drives loads, countdowns and
 * closes, so a test boots, makes its request, advances the clock and then looks. Several tests
 * change the time scale to prove that waiting runs on real time.
 */
#include "ads/ads_controller.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/testingads.h"
#include "ads_fixture.h"

using namespace engine::ads;
using ads_testing::json;
using busline::AdsController;
using busline::BannerVisibility;

namespace {

// Adds two helpers to the shared fixture: one records the countdown label over time, the other
// reads whether a scene object is switched on.
class AdsControllerTest : public ads_testing::AdsTest {
protected:
    // Label changes during `seconds`, with the real time at which each appeared.
    std::vector<std::pair<std::string, double>> watchLabel(double seconds) {
        std::vector<std::pair<std::string, double>> seen;
        const double end = e().time().unscaledTime + seconds;
        // The small tolerance keeps rounding in the summed frame times from adding one frame too
        // many.
        while (e().time().unscaledTime < end - 1e-9) {
            // The label is read before the frame advances, so the text present at the start is
            // recorded with the starting time. A change made by the very last frame is not seen,
            // so callers watch a little longer than the count itself.
            const std::string now = label();
            if (seen.empty() || seen.back().first != now)
                seen.emplace_back(now, e().time().unscaledTime);
            frames(1);
        }
        return seen;
    }
    bool active(const char* path) { return find(path).activeSelf(); }
};

TEST_F(AdsControllerTest, RewardedFallsBackToARewardedInterstitialWithTheSameCallbacks) {
    // Leaves the rewarded slot empty while the rewarded interstitial still loads, which forces the
    // fallback.
    net().fill(AdFormat::Rewarded, false);
    bootLoaded();
    ASSERT_FALSE(mgr().rewardedHeld(0));
    ASSERT_TRUE(mgr().rewardedInterstitialReady(0));
    const int rewardedLoads = net().loadRequests(AdFormat::Rewarded);
    int rewards = 0, failures = 0;
    ads().ShowRewardedAd_Admob([&] { ++rewards; }, [&] { ++failures; });
    EXPECT_EQ(net().showingName(), "rewarded-interstitial");
    // The call also asks for a new rewarded ad, so the empty slot can be filled again while the
    // substitute plays.
    EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), rewardedLoads + 1);
    EXPECT_TRUE(mgr().isShowingRewardedInterstitial);
    EXPECT_EQ(analytics().count("Firebase"), 0u);  // no handler in this scene
    EXPECT_TRUE(analytics().contains("GameAnalytics ad Show RewardedVideo ADMOB  RewardedInterstitialAdId rinter-0"));
    runFor(3.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(mgr().isShowingRewardedInterstitial);
}

TEST_F(AdsControllerTest, WithNeitherReadyFailedRunsInsideTheCallAndARewardedInterstitialIsRequested) {
    net().fill(AdFormat::Rewarded, false);
    net().fill(AdFormat::RewardedInterstitial, false);
    bootLoaded();
    const int loads = net().loadRequests(AdFormat::RewardedInterstitial);
    int rewards = 0, failures = 0;
    ads().ShowRewardedAd_Admob(
        0, [&] { ++rewards; }, [&] { ++failures; });
    // Checked before time moves, so the failure callback must have run inside the call and not on
    // a later frame.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(net().loadRequests(AdFormat::RewardedInterstitial), loads + 1);
    ads().ShowRewardedAd_Admob([&] { ++rewards; });  // no failure callback: nothing to run
    runFor(4);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(net().showingName(), "none");
}

TEST_F(AdsControllerTest, BannersGoUnderAFullScreenAdAndComeBackHalfARealSecondAfterItClosesEvenWhenPaused) {
    bootLoaded();
    ads().showAdMobBannerTopRight();
    ads().showAdMobBannerBottomRight();
    ads().showAdMobBannerBottomLeft();
    runFor(1);
    ASSERT_EQ(net().visibleBanners(), 3);
    // Stops game time. The banners can come back below only if their delay is counted in real
    // time.
    e().time().timeScale = 0;

    ads().ShowInterstitialAd_Admob();
    EXPECT_EQ(net().visibleBanners(), 0);
    EXPECT_TRUE(active("/AdsFacade/Cover"));
    ads().hideAdMobBannerBottomLeft();   // hidden by the game during the ad: stays hidden
    ads().showAdMobBannerBottomRight();  // refused while the ad has it
    EXPECT_EQ(net().visibleBanners(), 0);

    runFor(3);  // the ad closes by itself
    ASSERT_EQ(net().showingName(), "none");
    EXPECT_FALSE(active("/AdsFacade/Cover"));
    EXPECT_EQ(net().visibleBanners(), 0);
    // The two steps bracket the half second: 0.45 s after the check above the banners are still
    // hidden, and at 0.55 s they are back.
    runFor(0.45);
    EXPECT_EQ(net().visibleBanners(), 0);
    runFor(0.1);
    EXPECT_EQ(busline::bannerVisibility(1), BannerVisibility::visible);
    // The show refused during the ad did not cost this banner its return; it was visible when the
    // ad opened and comes back with the others. Banner 4 was hidden by the game in the meantime,
    // and that later wish wins.
    EXPECT_EQ(busline::bannerVisibility(5), BannerVisibility::visible);
    EXPECT_EQ(busline::bannerVisibility(4), BannerVisibility::hidden);
}

TEST_F(AdsControllerTest, NamedBannerOperationsUseTheirIndices) {
    using Op = void (AdsController::*)();
    // Pairs each named show and hide with the index it must act on. Index 0 has no pair in this
    // table.
    const std::tuple<Op, Op, int> cases[] = {
        {&AdsController::showAdMobBannerTopRight, &AdsController::hideAdMobBannerTopRight, 1},
        {&AdsController::showAdMobRectangleBannerBottomLeft, &AdsController::hideAdMobRectangleBannerBottomLeft, 2},
        {&AdsController::showAdmobAdpativeBannerTop, &AdsController::hideAdmobAdpativeBannerTop, 3},
        {&AdsController::showAdMobBannerBottomLeft, &AdsController::hideAdMobBannerBottomLeft, 4},
        {&AdsController::showAdMobBannerBottomRight, &AdsController::hideAdMobBannerBottomRight, 5}};
    boot();
    for (const auto& [show, hide, index] : cases) {
        SCOPED_TRACE(index);
        (ads().*show)();
        runFor(0.5);
        EXPECT_EQ(busline::bannerVisibility(index), BannerVisibility::visible);
        // Each round ends by hiding its banner, so exactly one can be visible here. A name wired
        // to the wrong index would show up in this round or its visibility check.
        EXPECT_EQ(net().visibleBanners(), 1);
        // The view takes its position from the unit configured at the same index in the scene.
        EXPECT_EQ(mgr()._bannerViews.at(static_cast<std::size_t>(index))->position(),
                  mgr()._BannerAdUnit.at(static_cast<std::size_t>(index))._AdPosition);
        (ads().*hide)();
        EXPECT_EQ(busline::bannerVisibility(index), BannerVisibility::hidden);
    }
}

TEST_F(AdsControllerTest, ShowingABannerTwiceChangesNothingTheSecondTime) {
    boot();
    ads().showAdMobBannerTopRight();
    runFor(0.5);
    // Drops the lines of the first show, so the exact comparison covers the second call alone.
    newLines();
    ads().showAdMobBannerTopRight();
    EXPECT_EQ(newLines(), (std::vector<std::string>{"No Admob Banner Ad Loaded so loading LoadAndShow_BannerAd",
                                                    "_Banner LoadAndShow called ",
                                                    "returning Because _bannerViews[index] BannerViewis not null"}));
    // Still the single request from the first show, because the existing view makes the second
    // call return early.
    EXPECT_EQ(net().loadRequests(AdFormat::Banner), 1);
    EXPECT_EQ(busline::bannerVisibility(1), BannerVisibility::visible);
}

TEST_F(AdsControllerTest, LoadingInterstitialCountsDownInRealTimeWithTheGamePausedAndThenShows) {
    bootLoaded();
    // An unusual starting scale shows two things: the panel pauses the game by setting 0, and at
    // the end it sets 1 instead of going back to 0.5.
    e().time().timeScale = 0.5;
    ads().ShowInterstitialAd_Loading_Admob();
    EXPECT_TRUE(active("/AdsFacade/Canvas"));
    EXPECT_TRUE(active("/AdsFacade/Canvas/Timer"));
    EXPECT_TRUE(active("/AdsFacade/Canvas/Background"));
    EXPECT_EQ(e().time().timeScale, 0);
    const double start = e().time().unscaledTime;
    // Five seconds of counting yield six labels, "5" at 0 s down to "0" at 5 s. The extra 0.1 s
    // makes sure the last label is sampled.
    auto seen = watchLabel(5.1);
    std::vector<std::string> labels;
    for (const auto& [text, at] : seen) labels.push_back(text);
    EXPECT_EQ(labels, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    // Label i must appear i seconds after the start, with 0.02 s allowed for frame steps.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i].second - start, static_cast<double>(i), 0.02) << i;
    EXPECT_EQ(e().time().timeScale, 1);
    EXPECT_EQ(net().showingName(), "interstitial");
    EXPECT_FALSE(active("/AdsFacade/Canvas/Timer"));
    EXPECT_TRUE(active("/AdsFacade/Canvas"));  // stays behind the ad
    runFor(3.1);
    EXPECT_FALSE(active("/AdsFacade/Canvas"));
}

TEST_F(AdsControllerTest, WithShowWhenLoadedAndTheAdHeldTheFullCountShowsOnceAndTheAdFollowsASecondLater) {
    countdown()["ShowWhenLoaded"] = true;
    countdown()["ShowBackground"] = false;
    countdown()["PauseTimeScale"] = false;
    bootLoaded();
    // With PauseTimeScale off the panel does not leave the scale alone: it sets 1, even from a
    // game that was stopped.
    e().time().timeScale = 0;
    ads().ShowInterstitialAd_Loading_Admob();
    EXPECT_FALSE(active("/AdsFacade/Canvas/Background"));
    EXPECT_EQ(e().time().timeScale, 1);
    EXPECT_EQ(label(), "5");
    // 0.99 s and then 0.02 s straddle the one-second mark. The label goes from "5" straight to
    // "0", and the ad opens without the remaining four seconds of countdown.
    runFor(0.99);
    EXPECT_EQ(net().showingName(), "none");
    runFor(0.02);
    EXPECT_EQ(label(), "0");
    EXPECT_EQ(net().showingName(), "interstitial");
}

TEST_F(AdsControllerTest, ALoadingInterstitialThatIsNotReadyHidesThePanelAndShowsNothing) {
    net().fill(AdFormat::Interstitial, false);
    countdown()["_CountdownTime"] = 2;
    bootLoaded();
    int shown = 0;
    // Counts shows as the rest of the game would learn of them, so a false announcement would be
    // caught even with no ad on screen.
    mgr().FullScreenAd_Shown.addListener([&] { ++shown; });
    ads().ShowInterstitialAd_Loading_Admob();
    runFor(2.05);
    EXPECT_FALSE(active("/AdsFacade/Canvas"));
    EXPECT_EQ(shown, 0);
    // Game time runs again although no ad followed the countdown; otherwise the game would stay
    // paused.
    EXPECT_EQ(e().time().timeScale, 1);
}

TEST_F(AdsControllerTest, LoadingRewardedAsksForTheMissingAdAndEndsInTheRewardedShow) {
    countdown()["_CountdownTime"] = 2;
    bootLoaded();
    // Used up: the close handler asks for a new one, which takes a while.
    net().latency(5);
    ads().ShowRewardedAd_Admob([] {});
    runFor(3.1);
    // The ad has closed after about 3 s, but its replacement needs 5 s, so nothing is held at this
    // point.
    ASSERT_FALSE(mgr().rewardedHeld(0));
    net().latency(0.5);
    const int loads = net().loadRequests(AdFormat::Rewarded);
    int rewards = 0, failures = 0;
    ads().ShowRewardedAd_Loading_Admob([&] { ++rewards; }, [&] { ++failures; });
    // The loading call makes its own request. At 0.5 s latency that ad arrives well within the
    // 2-second countdown.
    EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), loads + 1);
    runFor(2.05);
    EXPECT_EQ(net().showingName(), "rewarded");
    EXPECT_EQ(e().time().timeScale, 1);
    runFor(3.1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(active("/AdsFacade/Canvas"));
}

// A waiting panel needs to hear the end of a loading rewarded request whichever way it
// ends: `_ended` runs exactly once, after any reward or failure callback, also when the
// video is closed early, fails to open or the request is refused.
TEST_F(AdsControllerTest, ALoadingRewardedRequestTellsItsEndOnceHoweverItEnds) {
    // Seven ways for the request to finish. Watched gives the reward and NoFill the failure
    // callback; the others run neither, so _ended is the one signal common to them.
    enum class Setup { Watched, ClosedEarly, FailsToOpen, AnotherAdOnScreen, LowMemory, NoFill, NoRewardedUnits };
    struct Case {
        const char* name;
        Setup setup;
        int rewards, failures;
    };
    const Case cases[] = {
        {"watched", Setup::Watched, 1, 0},
        {"closed before the reward", Setup::ClosedEarly, 0, 0},
        {"fails to open", Setup::FailsToOpen, 0, 0},
        {"refused under another ad", Setup::AnotherAdOnScreen, 0, 0},
        {"refused on low memory", Setup::LowMemory, 0, 0},
        {"nothing to show", Setup::NoFill, 0, 1},
        {"no rewarded units", Setup::NoRewardedUnits, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        countdown()["_CountdownTime"] = 1;
        // The unit list is scene data and has to change before the boot. The other setups act on
        // the running network or manager once the ads are loaded.
        if (c.setup == Setup::NoRewardedUnits)
            manager()["_RewardedAdUnit"] = json::array();
        bootLoaded();
        if (c.setup == Setup::ClosedEarly)
            net().reward(RewardMode::NotEarned);
        if (c.setup == Setup::FailsToOpen)
            net().failOpen(AdFormat::Rewarded, true);
        // Set after loading, so ads are held and the refusal comes from the memory flag alone.
        if (c.setup == Setup::LowMemory)
            mgr().lowRam = true;
        // The ads already held must be destroyed as well, since turning fill off affects later
        // loads and not these.
        if (c.setup == Setup::NoFill) {
            mgr().DestroyRewardedlAd(0);
            mgr().DestroyRewarded_InterstitalAd(0);
            net().fill(AdFormat::Rewarded, false);
            net().fill(AdFormat::RewardedInterstitial, false);
        }
        int rewards = 0, failures = 0, ended = 0;
        bool endedAfterCallbacks = true;
        ads().ShowRewardedAd_Loading_Admob([&] { ++rewards; }, [&] { ++failures; },
                                           [&] {
                                               ++ended;
                                               // Compares the counts with their final values at the
                                               // moment _ended runs. In the watched case rewards
                                               // must already be 1 here; had _ended come first it
                                               // would still be 0.
                                               endedAfterCallbacks = rewards == c.rewards && failures == c.failures;
                                           });
        // The interstitial opens after the countdown has begun, so the count runs out at 1 s under
        // an ad that lasts about 3 s.
        if (c.setup == Setup::AnotherAdOnScreen) {
            ASSERT_TRUE(mgr().interstitialReady(0));
            mgr().ShowInterstitialAd(0);
        }
        runFor(1.05);
        if (c.setup == Setup::AnotherAdOnScreen) {
            EXPECT_EQ(ended, 0);  // over only once the other ad has gone
        }
        // Together with the 1.05 s before, this covers the 1-second countdown plus a full 3-second
        // ad.
        runFor(3.5);
        EXPECT_EQ(net().showingName(), "none");
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(failures, c.failures);
        // Exactly one: a missing call would leave the waiting panel up, and a second would be
        // caught too.
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(endedAfterCallbacks);
    }
}

TEST_F(AdsControllerTest, MaxAndLoadingAllOperationsOnlyLog) {
    using Op = std::function<void(AdsController&, busline::AdsController::Callback)>;
    // Each entry takes the same callback. Operations without callbacks ignore it, and those with
    // two receive it twice, so one counter covers both outcomes.
    const std::vector<Op> ops = {
        [](AdsController& a, auto) { a.ShowBanner_Max(1); },
        [](AdsController& a, auto) { a.HideBanner_Max(1); },
        [](AdsController& a, auto) { a.DestroyBanner_Max(1); },
        [](AdsController& a, auto) { a.ShowBannerAd_Max(1); },
        [](AdsController& a, auto) { a.HideBannerAd_Max(1); },
        [](AdsController& a, auto) { a.HideAllBanners_Max(); },
        [](AdsController& a, auto) { a.ShowInterstitialAd_Max(0); },
        [](AdsController& a, auto) { a.ShowInterstitialAd_Max(); },
        [](AdsController& a, auto) { a.ShowInterstitialAd_Loading_Max(0); },
        [](AdsController& a, auto) { a.ShowInterstitialAd_Loading_Max(); },
        [](AdsController& a, auto cb) { a.ShowRewardedAd_Max(0, cb, cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedAd_Max(cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedAd_Max(cb, cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedAd_Loading_Max(0, cb, cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedAd_Loading_Max(cb, cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedInterstitialAd_Max(0, cb, cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedInterstitialAd_Max(cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedInterstitialAd_Max(cb, cb); },
        [](AdsController& a, auto) { a.ShowInterstitialAd_Loading_All(); },
        [](AdsController& a, auto cb) { a.ShowRewardedAd_Loading_All(cb, cb); },
        [](AdsController& a, auto cb) { a.ShowRewardedInterstitialAd_Loading_All(0, cb, cb); },
        [](AdsController& a, auto) { a.Test_ShowReward_Max(); },
        [](AdsController& a, auto) { a.Test_ShowRewardedAd_Loading_Max(); },
        [](AdsController& a, auto) { a.Test_ShowRewardedInsterstitialAd_Max(); },
        [](AdsController& a, auto) { a.Test_ShowRewardedAd_Loading_All(); },
    };
    bootLoaded();
    // A visible AdMob banner is there as a witness: HideAllBanners_Max and the other banner
    // entries must leave it on screen.
    ads().showAdMobBannerTopRight();
    runFor(0.5);
    const int loads = net().loadRequests();
    int callbacks = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        newLines();
        ops[i](ads(), [&] { ++callbacks; });
        // One identical line per operation, with the index streamed so that a failure names the
        // entry.
        EXPECT_EQ(newLines(), std::vector<std::string>{"Max SDK is removed from project, Please Add"}) << i;
    }
    runFor(4);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(net().loadRequests(), loads);
    EXPECT_EQ(net().showingName(), "none");
    EXPECT_EQ(net().visibleBanners(), 1);
}

TEST_F(AdsControllerTest, NetworkNeutralOperationsGoToAdmob) {
    net().fill(AdFormat::Interstitial, false);
    bootLoaded();
    newLines();
    ads().ShowInterstitialAd_All();
    EXPECT_EQ(newLines().back(), "Admob Interstitial Ad Not Ready ");
    // The first call found no ad. Half a second after fill returns, the same call succeeds.
    net().fill(AdFormat::Interstitial, true);
    runFor(0.5);
    ads().ShowInterstitialAd_All();
    EXPECT_EQ(net().showingName(), "interstitial");
    runFor(3.1);
    int rewards = 0;
    // A null failure callback is accepted when the reward path is taken.
    ads().ShowRewardedAd_All([&] { ++rewards; }, nullptr);
    runFor(3.1);
    EXPECT_EQ(rewards, 1);
    ads().showAdMobBannerTopRight();
    runFor(0.5);
    ads().HideAllBanners_ALL();
    EXPECT_EQ(net().visibleBanners(), 0);
}

TEST_F(AdsControllerTest, TestOperationsLogTheirRewards) {
    bootLoaded();
    ads().Test_ShowReward_Admob();
    runFor(3.1);
    EXPECT_EQ(countLines("Reward Given"), 1u);
    runFor(1);
    ads().Test_ShowRewardInter_Admob();
    runFor(3.1);
    // The count is cumulative: one line from the rewarded test and one from the rewarded
    // interstitial.
    EXPECT_EQ(countLines("Reward Given"), 2u);

    auto& panel = find("/AdsFacade").addComponent<busline::Testingads>();
    // Switches off the controller's debug lines; the panel's own REWARDED line is still written.
    ads().DebugMode = false;
    runFor(1);
    panel.ShowRewarded();
    runFor(3.1);
    EXPECT_EQ(countLines("REWARDED"), 1u);
    panel.ShowBanner(0);
    runFor(0.5);
    EXPECT_EQ(busline::bannerVisibility(0), BannerVisibility::visible);
    panel.HideBanner(0);
    EXPECT_EQ(busline::bannerVisibility(0), BannerVisibility::hidden);
    panel.DestroyBanner(0);
    EXPECT_EQ(busline::bannerVisibility(0), BannerVisibility::none);
}

TEST_F(AdsControllerTest, TheFacadeSurvivesSceneLoadsAndALaterCopyRemovesItselfWithoutStartingAgain) {
    boot();
    runFor(1);
    const auto first = AdsController::Instance;
    const int consents = net().consentRequests();
    // Loads the same scene text a second time, which creates a second facade beside the surviving
    // one.
    auto problems = loadText(facade.dump(), "again.json");  // the boot scene again
    ASSERT_TRUE(problems.empty());
    runFor(1);
    EXPECT_TRUE(AdsController::Instance == first);
    // An unchanged consent count and a single initialisation show that the copy removed itself
    // before starting anything.
    EXPECT_EQ(net().consentRequests(), consents);
    EXPECT_EQ(net().initializeCalls(), 1);
    int facades = 0;
    e().forEachObject([&](engine::GameObject& g) {
        // Adds 1 for an object that carries the controller. Returning true keeps the walk going,
        // so a second facade would be counted.
        facades += g.getComponent<AdsController>() ? 1 : 0;
        return true;
    });
    EXPECT_EQ(facades, 1);
    EXPECT_TRUE(ads().gameObject().survivesLoads());
}

TEST_F(AdsControllerTest, WithoutAManagerEachRequestIsOneErrorLine) {
    controller().erase("_admobManager");
    boot();
    // Read after the boot, so errors logged while starting without a manager do not enter the
    // count.
    const std::size_t before = e().log().errorCount();
    int failures = 0;
    ads().ShowRewardedAd_Admob(0, nullptr, [&] { ++failures; });
    ads().showAdMobBannerTopRight();
    runFor(1);
    // Two requests, two error lines. The failure callback stays unused, so a caller without a
    // manager gets no answer through it.
    EXPECT_EQ(e().log().errorCount(), before + 2);
    EXPECT_EQ(failures, 0);
}

}  // namespace
