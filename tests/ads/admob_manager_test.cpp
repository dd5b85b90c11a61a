/*
 * Runs the ad manager against a simulated ad network and checks what comes out: the manager's own
 * state, the network's counts of requests and shows, and the exact log and analytics lines. A test
 * first edits the scene's JSON or the network's behaviour, then calls boot or bootLoaded, then
 * moves simulated time with runFor or frames before it asserts. The order matters, since scene
 * settings have to be in place before the boot, and loads and closes arrive as time moves.
 */
#include "ads/admob_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ads/firebase_analytics_handler.h"
#include "ads_fixture.h"

using namespace engine::ads;
using ads_testing::json;
using busline::AdmobManager;
using busline::BannerVisibility;

namespace {

// Adds nothing to the shared fixture; the type exists to give these tests their own suite name.
class AdmobManagerTest : public ads_testing::AdsTest {};

TEST_F(AdmobManagerTest, TestModeUsesThePublishedTestIdsForEveryUnitAndSetsNoRequestConfiguration) {
    controller()["TestMode"] = true;
    // A second interstitial unit makes that list two long while the rewarded lists keep one entry,
    // so the checks below show one test id per configured unit.
    manager()["_InterstitialAdUnit"].push_back(unit("inter-1"));
    boot();
    EXPECT_TRUE(mgr()._TestMode);
    EXPECT_EQ(mgr()._BannerAdId, std::vector<std::string>(6, "ca-app-pub-3940256099942544/6300978111"));
    EXPECT_EQ(mgr().InterstitialAdId, std::vector<std::string>(2, "ca-app-pub-3940256099942544/1033173712"));
    EXPECT_EQ(mgr().RewardedAdId, std::vector<std::string>{"ca-app-pub-3940256099942544/5224354917"});
    EXPECT_EQ(mgr().RewardedInterstitialAdId, std::vector<std::string>{"ca-app-pub-3940256099942544/5354046379"});
    EXPECT_EQ(mgr()._AppOpenAdId, "ca-app-pub-3940256099942544/9257395921");
    EXPECT_FALSE(net().requestConfiguration());
}

TEST_F(AdmobManagerTest, OutsideTestModeTheConfiguredIdsAreTrimmedAndTheRequestConfigurationIsSet) {
    boot();
    EXPECT_EQ(mgr()._BannerAdId.at(2), "banner-2");
    EXPECT_EQ(mgr().InterstitialAdId, std::vector<std::string>{"inter-0"});
    EXPECT_EQ(mgr()._AppOpenAdId, "appopen");
    EXPECT_EQ(mgr()._bannerViews.size(), 6u);
    // ASSERT rather than EXPECT, because the next lines dereference the configuration and must not
    // run without one.
    ASSERT_TRUE(net().requestConfiguration());
    EXPECT_EQ(net().requestConfiguration()->tagForChildDirectedTreatment, TagForChildDirectedTreatment::False);
    EXPECT_EQ(net().requestConfiguration()->tagForUnderAgeOfConsent, TagForUnderAgeOfConsent::False);
    EXPECT_TRUE(net().requestConfiguration()->sameAppKeyEnabled);
    EXPECT_TRUE(net().pauseOnBackground());
    EXPECT_TRUE(net().eventsOnMainThread());
}

TEST_F(AdmobManagerTest, LowMemoryCutOffDecidesOnceAtStart) {
    struct Case {
        int memoryMB;
        bool cutOff;
        bool low;
    };
    // With minRamSize_GB at 1 the limit is 1024 MB and the comparison is strict: 1000 counts as
    // low, 1024 does not. The last case has 1000 MB again but the cut-off switched off, so lowRam
    // stays false.
    const Case cases[] = {{1000, true, true}, {1024, true, false}, {1000, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memoryMB);
        // Rebuilds the setup for the case. It has to come before the memory size and the JSON
        // edits, which belong to the new setup and must be ready when boot makes the decision.
        fresh();
        e().system<engine::Device>()->setSystemMemorySize(c.memoryMB);
        manager()["StopShowingAdsOnLowEndDevices"] = c.cutOff;
        manager()["minRamSize_GB"] = 1;
        boot();
        EXPECT_EQ(mgr().deviceRam, static_cast<float>(c.memoryMB));
        EXPECT_EQ(mgr().lowRam, c.low);
        // A banner, an interstitial and a return to the foreground are three different ways to
        // reach the network. On a low-memory device none of them may cause a request, and the 8
        // seconds outlast the staggered requests that follow a normal start.
        ads().showAdMobBannerTopRight();
        ads().ShowInterstitialAd_Admob();
        runFor(8);
        e().system<AdNetwork>()->appForeground();
        frames(1);
        if (c.low) {
            EXPECT_EQ(net().consentRequests(), 0);
            EXPECT_EQ(net().initializeCalls(), 0);
            EXPECT_EQ(net().loadRequests(), 0);
            EXPECT_EQ(net().bannerViewsCreated(), 0);
            EXPECT_GT(countLines("LowRAM"), 0u);
        } else {
            EXPECT_EQ(net().initializeCalls(), 1);
            EXPECT_GT(net().loadRequests(), 0);
        }
    }
}

TEST_F(AdmobManagerTest, ConsentGivenInAnEarlierRunStartsTheSdkAtOnceAndOnlyOnce) {
    struct Case {
        const char* consent;
        int initialisations;
        const char* consentLine;
    };
    // "obtained" starts the SDK before consent is asked for again, "required" starts it after the
    // consent answer, and "error" leaves it unstarted with InitState::unset.
    const Case cases[] = {{"obtained", 1, "Tessel consent updated."},
                          {"required", 1, "Tessel consent updated."},
                          {"error", 0, "Failed to gather consent with error: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consent);
        fresh();
        ASSERT_TRUE(net().consent(c.consent));
        boot();
        runFor(1);
        EXPECT_EQ(net().consentRequests(), 1);
        EXPECT_EQ(net().initializeCalls(), c.initialisations);
        EXPECT_EQ(countLines("Tessel Initializing."), static_cast<std::size_t>(c.initialisations));
        EXPECT_TRUE(e().log().contains(c.consentLine));
        EXPECT_EQ(AdmobManager::_isInitialized,
                  c.initialisations ? AdmobManager::InitState::done : AdmobManager::InitState::unset);
        // With consent from an earlier run the SDK starts before the consent step asks again.
        const auto lines = newLines();
        // Gives the position of a line in the log, or the number of lines when it is absent, so
        // two positions can be compared to check order.
        auto at = [&](const std::string& t) { return std::find(lines.begin(), lines.end(), t) - lines.begin(); };
        if (std::string(c.consent) == "obtained") {
            EXPECT_LT(at("Tessel Initializing."), at("Tessel gathering consent."));
        }
        if (std::string(c.consent) == "required") {
            EXPECT_GT(at("Tessel Initializing."), at("Tessel consent updated."));
        }
    }
}

TEST_F(AdmobManagerTest, AFailedInitialisationLeavesItUnsetAndLoadsNothing) {
    // Set before boot because the first attempt to initialise happens during start-up.
    net().init(InitMode::Fail);
    boot();
    runFor(8);
    // Tried at start (consent from an earlier run) and again once the consent step answered.
    EXPECT_EQ(net().initializeCalls(), 2);
    // One failure line per attempt. The state goes back to unset after each, which is what lets
    // the call further down try again.
    EXPECT_EQ(countLines("Tessel initialization failed."), 2u);
    EXPECT_EQ(AdmobManager::_isInitialized, AdmobManager::InitState::unset);
    EXPECT_EQ(net().loadRequests(), 0);
    net().init(InitMode::Ok);
    mgr().InitializeTessel();  // a later call may try again
    frames(1);
    EXPECT_EQ(AdmobManager::_isInitialized, AdmobManager::InitState::done);
}

// Counted from initialisation, the interstitial and app-open requests go out at 0 s, rewarded at 2
// s and rewarded interstitial at 4 s. The extra second at the end gives the last one time to
// arrive before readiness is checked.
TEST_F(AdmobManagerTest, FullScreenUnitsAreRequestedTwoSecondsApartAfterInitialisation) {
    boot();
    frames(1);
    EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 1);
    EXPECT_EQ(net().loadRequests(AdFormat::AppOpen), 1);
    EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), 0);
    EXPECT_EQ(net().loadRequests(AdFormat::Banner), 0);  // banners wait for their first show
    runFor(2);
    EXPECT_EQ(net().loadRequests(AdFormat::Rewarded), 1);
    EXPECT_EQ(net().loadRequests(AdFormat::RewardedInterstitial), 0);
    runFor(2);
    EXPECT_EQ(net().loadRequests(AdFormat::RewardedInterstitial), 1);
    runFor(1);
    EXPECT_TRUE(mgr().interstitialReady(0));
    EXPECT_TRUE(mgr().rewardedReady(0));
    EXPECT_TRUE(mgr().rewardedInterstitialReady(0));
    EXPECT_TRUE(mgr().appOpenHeld());
}

TEST_F(AdmobManagerTest, ABannerHiddenBeforeItLoadsStaysHidden) {
    boot();
    ads().showAdMobBannerTopRight();
    EXPECT_EQ(busline::bannerVisibility(1), BannerVisibility::hidden);  // loading
    ads().hideAdMobBannerTopRight();
    runFor(1);
    EXPECT_TRUE(mgr().bannerLoaded(1));
    EXPECT_EQ(busline::bannerVisibility(1), BannerVisibility::hidden);
    EXPECT_EQ(net().visibleBanners(), 0);
    // Index 0 was not shown in this test, so it has no view, and 9 lies past the six banners. Both
    // answer none instead of failing.
    EXPECT_EQ(busline::bannerVisibility(0), BannerVisibility::none);
    EXPECT_EQ(busline::bannerVisibility(9), BannerVisibility::none);

    // The banner is already loaded, so this show takes effect inside the call with no time
    // passing.
    ads().showAdMobBannerTopRight();
    EXPECT_EQ(busline::bannerVisibility(1), BannerVisibility::visible);
    EXPECT_TRUE(analytics().contains("GameAnalytics ad Show Banner ADMOB  _BannerAdId banner-1"));
}

TEST_F(AdmobManagerTest, BannerThatFailsToLoadIsRetriedOnlyAfterDestroy) {
    net().fill(AdFormat::Banner, false);
    boot();
    ads().showAdmobAdpativeBannerTop();
    runFor(1);
    EXPECT_TRUE(e().log().contains("_bannerViews 3 Banner ad failed to load with error: No fill."));
    net().fill(AdFormat::Banner, true);
    ads().showAdmobAdpativeBannerTop();
    runFor(1);
    EXPECT_EQ(busline::bannerVisibility(3), BannerVisibility::hidden);
    // The failed view still occupies its slot, so the second show made no new request although
    // fill was back on. Destroying the banner empties the slot, and the show after that creates a
    // view and loads it.
    EXPECT_EQ(net().loadRequests(AdFormat::Banner), 1);
    ads().DestroyBanner_Admob(3);
    EXPECT_EQ(busline::bannerVisibility(3), BannerVisibility::none);
    ads().showAdmobAdpativeBannerTop();
    runFor(1);
    EXPECT_EQ(busline::bannerVisibility(3), BannerVisibility::visible);
    EXPECT_TRUE(mgr()._bannerViews.at(3)->size().adaptive);
}

TEST_F(AdmobManagerTest, BannerChecksRefuseWithTheirLinesAndNeverReadOutsideTheLists) {
    boot();
    // Throws away the lines written during boot, so the comparisons below hold exactly what one
    // call logged.
    newLines();
    mgr().Show_BannerAd(7);
    EXPECT_EQ(newLines(), (std::vector<std::string>{"_Banner Show called", "_bannerViews 7 is Out of bound",
                                                    "_bannerShowingForAllADs is true"}));
    mgr().LoadAndShow_BannerAd(-1);
    EXPECT_EQ(newLines(), (std::vector<std::string>{"_Banner LoadAndShow called ", "Index for _bannerViews -1 is Out of Bound"}));
    // Six banners make 0 to 5 the valid indices, so 6 is the first one past the end.
    mgr().Destroy_BannerAd(6);
    EXPECT_EQ(newLines(), (std::vector<std::string>{"_Banner Destroy Called", "_bannerViews 6 is Out of bound"}));
    // One flag drives both checks in opposite directions: while a banner is marked as showing,
    // CanShowBanner refuses it and CanHideBanner accepts it.
    mgr()._bannerShowingForAllADs.at(4) = true;
    EXPECT_FALSE(mgr().CanShowBanner(4));
    EXPECT_EQ(newLines(), (std::vector<std::string>{"_Banner Show called", "_bannerShowingForAllADs Trueis true"}));
    EXPECT_TRUE(mgr().CanHideBanner(4));
    EXPECT_EQ(newLines(), (std::vector<std::string>{"_bannerViews 4 CanHideBanner is returned true"}));
    // An id made of spaces counts as missing, the same as an empty one would under a
    // null-or-whitespace test.
    mgr()._BannerAdId.at(5) = "  ";
    EXPECT_FALSE(mgr().CanShowBanner(5));
    EXPECT_EQ(newLines().back(), "_BannerAdId is IsNullOrWhiteSpace");
    mgr().ShowInterstitialAd(3);
    mgr().ShowRewardedInterstitalAd(-2, nullptr, nullptr);
    // The refusals above, including the full-screen calls with indices 3 and -2, leave no error
    // entries in the log.
    EXPECT_EQ(e().log().errorCount(), 0u);
}

TEST_F(AdmobManagerTest, EmptyRewardedListLogsAndRunsNeitherCallback) {
    manager()["_RewardedAdUnit"] = json::array();
    boot();
    // Both callbacks raise the same counter, so a zero after five seconds rules out either of
    // them, late ones included.
    int calls = 0;
    mgr().ShowRewardedAd(
        0, [&] { ++calls; }, [&] { ++calls; });
    runFor(5);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(e().log().contains("_RewardedAdUnit is Null"));
}

TEST_F(AdmobManagerTest, AShowRequestWhileAnotherAdIsOnScreenIsRefusedWithoutCallbacks) {
    // Everything is loaded first, so the refusals below come from the interstitial on screen and
    // not from a missing ad.
    bootLoaded();
    mgr().ShowInterstitialAd(0);
    int calls = 0;
    mgr().ShowRewardedAd(
        0, [&] { ++calls; }, [&] { ++calls; });
    mgr().ShowRewardedInterstitalAd(
        0, [&] { ++calls; }, [&] { ++calls; });
    mgr().ShowAppOpenAdIfAvailable();
    EXPECT_EQ(countLines("AnyFullScreenAdShowing == true"), 3u);
    // Long enough for the interstitial to close. Nothing is showing afterwards, which proves the
    // refused requests were dropped and not queued.
    runFor(4);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(net().showingName(), "none");
}

TEST_F(AdmobManagerTest, InterstitialClosesThenReloadsAndAFailureToOpenCountsAsAClose) {
    bootLoaded();
    int shown = 0, closed = 0;
    mgr().FullScreenAd_Shown.addListener([&] { ++shown; });
    mgr().FullScreenAd_Closed.addListener([&] { ++closed; });
    mgr().ShowInterstitialAd(0);
    EXPECT_TRUE(mgr().isShowingInterstitial);
    EXPECT_EQ(shown, 1);
    // The simulated ad closes by itself after about three seconds; the extra tenth is margin.
    runFor(3.1);
    EXPECT_FALSE(mgr().isShowingInterstitial);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(e().log().contains("Interstitial ad 0 full screen content closed. "));
    EXPECT_TRUE(analytics().contains("GameAnalytics ad Show Interstitial Admob <InterStitial>"));
    // One request from start-up plus one made when the ad closed.
    EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 2);

    // Gives the replacement ad time to load, so the next show fails at opening and not for want of
    // an ad.
    runFor(0.5);
    net().failOpen(AdFormat::Interstitial, true);
    mgr().ShowInterstitialAd(0);
    frames(1);
    EXPECT_FALSE(mgr().isShowingInterstitial);
    // The ad did not open, yet the closed event fires and another ad is requested. Code that waits
    // for FullScreenAd_Closed is therefore released after a failed open too.
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(e().log().contains("Interstitial ad 0 failed to open full screen content with error : "));
    EXPECT_EQ(net().loadRequests(AdFormat::Interstitial), 3);
}

TEST_F(AdmobManagerTest, RewardedSendsTheRewardReceivedEventOnEveryClose) {
    // The ad is shown and closed without a reward. That runs neither callback, since the failure
    // callback does not stand for an early close, while the analytics event is sent from the close
    // itself.
    net().reward(RewardMode::NotEarned);
    bootLoaded();
    int rewards = 0, failures = 0;
    mgr().ShowRewardedAd(
        0, [&] { ++rewards; }, [&] { ++failures; });
    runFor(3.1);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(analytics().contains("GameAnalytics ad RewardReceived RewardedVideo Admob <RewardedAd>"));
    EXPECT_TRUE(e().log().contains("Rewarded ad full screen content closed."));
}

TEST_F(AdmobManagerTest, RevenueReachesGameAnalyticsButNotFirebaseBeforeItIsReady) {
    AdValue value{"EUR", 4294967297LL, AdValue::Precision::Precise};  // the low 32 bits are 1
    net().adValue(value);
    boot();
    // Added after the boot and not yet ready: revenue goes to GameAnalytics, and Firebase receives
    // nothing until isInitialized is set by hand below.
    auto& handler = find("/AdsFacade").addComponent<busline::FirebaseAnalyticsHandler>();
    ads().showAdMobBannerTopRight();
    runFor(1);
    EXPECT_TRUE(analytics().contains("GameAnalytics business EUR 1 Banner banner-1 "));
    EXPECT_EQ(analytics().count("Firebase", "event"), 0u);

    handler.isInitialized = true;
    mgr().ShowInterstitialAd(0);
    frames(1);
    EXPECT_TRUE(analytics().contains("GameAnalytics business EUR 1 InterStitial ad id inter-0 "));
    EXPECT_TRUE(analytics().contains(
        "Firebase adValue.CurrencyCode = EUR, adValue.Value = 1, Formate = AppOpen, _AppOpenAdUnit Id = inter-0"));
}

TEST_F(AdmobManagerTest, WithDebugModeOffTheManagerIsSilent) {
    controller()["DebugMode"] = false;
    bootLoaded();
    ads().showAdMobBannerTopRight();
    mgr().ShowInterstitialAd(0);
    // Index 42 is out of range and would write a refusal line if DebugMode were on.
    mgr().Show_BannerAd(42);
    runFor(4);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(e().log().lines().empty()) << e().log().lines().front().text;
}

// Second suite on the same fixture, for the app-open ad and its ties to foreground changes.
class AppOpenTest : public ads_testing::AdsTest {};

TEST_F(AppOpenTest, ReturningToTheForegroundShowsTheHeldAdBehindTheCoverAfterAFewTenthsOfASecond) {
    bootLoaded();
    EXPECT_EQ(net().appStateSubscribers(), 1u);
    net().appForeground();
    frames(1);
    // The showing flag and the cover go up on the first frame, while the network still shows
    // nothing. The ad itself opens within the next 0.3 seconds, behind a cover that is already in
    // place.
    EXPECT_TRUE(mgr().isShowingAppopen);
    EXPECT_TRUE(find("/AdsFacade/Cover").activeSelf());
    EXPECT_EQ(net().showingName(), "none");
    runFor(0.3);
    EXPECT_EQ(net().showingName(), "app-open");
    EXPECT_TRUE(e().log().contains("App State changed to : Foreground"));
    runFor(3);
    EXPECT_FALSE(mgr().isShowingAppopen);
    EXPECT_FALSE(find("/AdsFacade/Cover").activeSelf());
    EXPECT_EQ(net().loadRequests(AdFormat::AppOpen), 2);  // reloaded after the close
}

TEST_F(AppOpenTest, NeverLoadedIsNothingHeldAndAnExpiredAdIsReplacedByANewRequest) {
    net().fill(AdFormat::AppOpen, false);
    bootLoaded();
    newLines();
    mgr().ShowAppOpenAdIfAvailable();
    // With nothing held, the show call requests an ad and reports that none is ready, in that
    // order.
    EXPECT_EQ(newLines(), (std::vector<std::string>{"Loading app open ad.", "App open ad is not ready yet."}));
    // Fill is turned on after the request was made, and an ad still arrives within the second.
    net().fill(AdFormat::AppOpen, true);
    runFor(1);
    ASSERT_TRUE(mgr().appOpenHeld());
    const int before = net().loadRequests(AdFormat::AppOpen);

    // 4 * 60 * 60 + 1 is 14401 seconds, one past the limit. Coming to the foreground then destroys
    // the old ad and requests another, and nothing is shown for that visit.
    e().runFor(4 * 60 * 60 + 1, 1.0);  // the held ad expires after four hours
    newLines();
    net().appForeground();
    frames(1);
    const auto lines = newLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Destroying app open ad."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DateTime.Now > _expireTime "), lines.end());
    EXPECT_EQ(net().loadRequests(AdFormat::AppOpen), before + 1);
    EXPECT_FALSE(mgr().isShowingAppopen);
    runFor(1);
    EXPECT_TRUE(mgr().appOpenHeld());
}

TEST_F(AppOpenTest, AnAdThatLoadsInsideTheStartUpWindowShowsOnceAtOnce) {
    manager()["CanShowAppopenAtStartup"] = true;
    boot();
    runFor(0.6);
    EXPECT_TRUE(mgr().isShowingAppopen);
    // Showing the start-up ad clears the flag, so an ad that loads later does not open by itself.
    EXPECT_FALSE(mgr().CanShowAppopenAtStartup);
    runFor(4);
    EXPECT_FALSE(mgr().isShowingAppopen);
    EXPECT_EQ(countLines("Showing app open ad."), 1u);
}

TEST_F(AppOpenTest, AnAdThatLoadsAfterTheWindowWaitsForTheForeground) {
    manager()["CanShowAppopenAtStartup"] = true;
    // A window of 0 seconds and a load that takes 1 second guarantee that the ad arrives too late.
    // It is kept for the next return to the foreground.
    manager()["SecondsLimitToShowAppOpen"] = 0;
    net().latency(1);
    boot();
    runFor(2);
    EXPECT_TRUE(mgr().appOpenHeld());
    EXPECT_FALSE(mgr().isShowingAppopen);
}

TEST_F(AppOpenTest, DestroyingTheManagerUnsubscribesFromAppStates) {
    bootLoaded();
    EXPECT_EQ(net().appStateSubscribers(), 1u);
    // The network outlives the manager here, so a subscription left behind would call into a
    // destroyed object.
    e().destroy(mgr());
    frames(1);
    EXPECT_EQ(net().appStateSubscribers(), 0u);
}

}  // namespace
