/*
 * Runs one table-driven test over the four full-screen ad formats, each once with a normal close
 * and once with a failure to open. Every case starts a new engine, loads all ads, attaches marker
 * listeners, clears what start-up recorded, and then shows one ad. The complete log and the
 * complete list of analytics events are compared with the table, so an added, missing or reordered
 * line fails the case.
 */
#include <functional>
#include <string>
#include <vector>

#include "ads/admob_manager.h"
#include "ads/firebase_analytics_handler.h"
#include "ads_fixture.h"

using namespace engine::ads;
using busline::AdmobManager;

namespace {

class FullScreenFormatsTest : public ads_testing::AdsTest {};

// One show of each full-screen format, to its close or to its failure to open, with every
// line it logs and every analytics event it sends, in order. The markers show where the
// manager's FullScreenAd_Shown and FullScreenAd_Closed listeners run: the interstitial
// reports its close before its listeners hear of it, the other formats after.
TEST_F(FullScreenFormatsTest, EachFormatShowsClosesAndReloadsWithItsOwnLinesInItsOwnOrder) {
    using Lines = std::vector<std::string>;
    // The name only labels failures, and format says which ad failOpen applies to, so it must
    // agree with the ad that show opens. Both lists are matched character by character, including
    // trailing and doubled spaces and the odd spellings in the expected texts.
    struct Case {
        const char* name;
        AdFormat format;
        bool failOpen;
        std::function<void(AdmobManager&)> show;
        Lines lines;
        Lines events;
    };
    // The simulated network gives the same error for every format, so the failing cases share this
    // tail after their own prefix.
    const std::string failed =
        "Code: 20, Message: The ad failed to show full screen content (simulated)., Domain: com.busline.ads";
    // The markers are written to the same log as the manager's own lines, which is what lets one
    // list prove the order between listeners and messages.
    const std::string shown = "-- shown listeners --";
    const std::string closed = "-- closed listeners --";
    // The manager comes in as an argument because each case has a new one. Passing null for both
    // callbacks of the rewarded formats is accepted, and the reward event is still sent.
    const auto interstitial = [](AdmobManager& m) { m.ShowInterstitialAd(0); };
    const auto rewarded = [](AdmobManager& m) { m.ShowRewardedAd(0, nullptr, nullptr); };
    const auto rewardedInterstitial = [](AdmobManager& m) { m.ShowRewardedInterstitalAd(0, nullptr, nullptr); };
    const auto appOpen = [](AdmobManager& m) { m.ShowAppOpenAdIfAvailable(); };
    // The rewarded interstitial sends these two events when the show is requested, before it is
    // known to open. Its failing case therefore still expects them, while the other failing
    // formats expect no events at all.
    const Lines riShown = {"GameAnalytics ad Show RewardedVideo ADMOB  RewardedInterstitialAdId rinter-0",
                           "Firebase Ad Action = Show, Ad Type = Banner , RewardedInterstitial Ad Id = rinter-0"};
    // HideActiveBanners comes first in every case, even when the ad then fails to open. The
    // app-open ad also logs its reload: "Loading app open ad." falls between the closed listeners
    // and the close or failure message, and "App open ad loaded " follows once the new ad arrives.
    const Case cases[] = {
        {"interstitial",
         AdFormat::Interstitial,
         false,
         interstitial,
         {"HideActiveBanners", shown, "Interstitial ad 0 full screen content closed. ", closed},
         {"GameAnalytics ad Show Interstitial Admob <InterStitial>",
          "GameAnalytics business USD 12500 InterStitial ad id inter-0 ",
          "Firebase adValue.CurrencyCode = USD, adValue.Value = 12500, Formate = AppOpen, _AppOpenAdUnit Id = inter-0"}},
        {"interstitial fails to open",
         AdFormat::Interstitial,
         true,
         interstitial,
         {"HideActiveBanners", shown, "Interstitial ad 0 failed to open full screen content with error : " + failed, closed},
         {}},
        {"rewarded",
         AdFormat::Rewarded,
         false,
         rewarded,
         {"HideActiveBanners", shown, "Rewarded ad full screen content opened.", closed,
          "Rewarded ad full screen content closed."},
         {"GameAnalytics ad Show RewardedVideo Admob <RewardedAd>", "GameAnalytics business USD 12500 Rewarded rewarded-0 ",
          "Firebase adValue.CurrencyCode = USD, adValue.Value = 12500, Formate = Rewarded video, Rewarded Ad Id = rewarded-0",
          "GameAnalytics ad RewardReceived RewardedVideo Admob <RewardedAd>"}},
        {"rewarded fails to open",
         AdFormat::Rewarded,
         true,
         rewarded,
         {"HideActiveBanners", shown, closed, "Rewarded ad failed to open full screen content with error : " + failed},
         {}},
        {"rewarded interstitial",
         AdFormat::RewardedInterstitial,
         false,
         rewardedInterstitial,
         {"HideActiveBanners", shown, "Rewarded interstitial ad full screen content opened.", closed,
          "Rewarded interstitial ad full screen content closed."},
         {riShown[0], riShown[1], "GameAnalytics ad Show RewardedVideo Admob <Rewarded_InterstitialAd>",
          "GameAnalytics business USD 12500 RewardedInterstital  rinter-0 ",
          "Firebase adValue.CurrencyCode = USD, adValue.Value = 12500, Formate = RewardedInterstitial, RewardedInterstitial Ad "
          "Id "
          "= rinter-0",
          "GameAnalytics ad RewardReceived RewardedVideo Admob <Rewarded_InterstitialAd>"}},
        {"rewarded interstitial fails to open",
         AdFormat::RewardedInterstitial,
         true,
         rewardedInterstitial,
         {"HideActiveBanners", shown, closed,
          "Rewarded interstitial ad failed to open full screen content with error : " + failed},
         riShown},
        {"app open",
         AdFormat::AppOpen,
         false,
         appOpen,
         {"HideActiveBanners", shown, "Showing app open ad.", "App open ad full screen content opened.",
          "App open ad recorded an impression.", closed, "Loading app open ad.", "App open ad full screen content closed.",
          "App open ad loaded "},
         {"GameAnalytics business USD 12500 AppOpen  appopen ",
          "Firebase adValue.CurrencyCode = USD, adValue.Value = 12500, Formate = AppOpen, _AppOpen AdId = appopen"}},
        {"app open fails to open",
         AdFormat::AppOpen,
         true,
         appOpen,
         {"HideActiveBanners", shown, "Showing app open ad.", closed, "Loading app open ad.",
          "App open ad failed to open full screen content with error : " + failed, "App open ad loaded "},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        bootLoaded();
        // The fixture's scene has no analytics handler, so one is added and marked ready by hand,
        // skipping the dependency check. Without it the Firebase lines in the table would be
        // missing.
        find("/AdsFacade").addComponent<busline::FirebaseAnalyticsHandler>().isInitialized = true;
        mgr().FullScreenAd_Shown.addListener([&shown] { engine::debugLog(shown); });
        mgr().FullScreenAd_Closed.addListener([&closed] { engine::debugLog(closed); });
        // Set after the ads have loaded, so loading succeeds and only the opening fails.
        net().failOpen(c.format, c.failOpen);
        analytics().clear();
        // Drops the start-up lines, as clear() does for the events, so both comparisons begin at
        // the show call.
        newLines();
        c.show(mgr());
        // Long enough for the ad to open and close and for the app-open ad to load again, which
        // its expected lines include.
        runFor(4);
        EXPECT_EQ(newLines(), c.lines);
        Lines events;
        for (const auto& event : analytics().events()) events.push_back(event.text);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(mgr().AnyFullScreenAdShowing());
    }
}

}  // namespace
