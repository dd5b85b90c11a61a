/*
 * Checks the shipped "AdsFacade" resource against the simulated ad network instead of the
 * hand-written scene the other tests load. Each test calls bootResource first, because ads() and
 * mgr() reach everything through the controller's static instance. One test ties the named banner
 * calls to a slot, position and size; the other covers the ad units, the overlay objects that
 * start hidden, and one countdown that ends in an interstitial.
 */
#include <string>
#include <vector>

#include "ads/firebase_analytics_handler.h"
#include "ads_fixture.h"

using namespace engine::ads;
using busline::AdsController;
using busline::BannerVisibility;

namespace {

// The shipped facade resource, as the boot scene will hold it.
class AdsFacadeContentTest : public ads_testing::AdsTest {
protected:
    void bootResource() {
        ASSERT_NE(e().instantiateResource("AdsFacade"), nullptr);
        frames(1);
        ASSERT_TRUE(AdsController::Instance);
    }
};

TEST_F(AdsFacadeContentTest, NamedBannersHaveThePositionsAndSizesTheirNamesPromise) {
    bootResource();
    ASSERT_EQ(mgr()._BannerAdUnit.size(), 6u);
    struct Case {
        void (AdsController::*show)();
        int index;
        AdPosition position;
        AdSize size;
    };
    // The cases cover slots 1 to 5; slot 0 has no named call here. The index must match the order
    // of _BannerAdUnit in the resource, so reordering that list breaks this table.
    const Case cases[] = {
        {&AdsController::showAdMobBannerTopRight, 1, AdPosition::TopRight, AdSize::banner()},
        {&AdsController::showAdMobRectangleBannerBottomLeft, 2, AdPosition::BottomLeft, AdSize::mediumRectangle()},
        {&AdsController::showAdmobAdpativeBannerTop, 3, AdPosition::Top, AdSize::anchoredAdaptive(AdSize::kFullWidth)},
        {&AdsController::showAdMobBannerBottomLeft, 4, AdPosition::BottomLeft, AdSize::banner()},
        {&AdsController::showAdMobBannerBottomRight, 5, AdPosition::BottomRight, AdSize::banner()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        (ads().*c.show)();
        // Read straight after the call, before any load time has passed, so the view must already
        // exist with its position and size.
        const auto& view = mgr()._bannerViews.at(static_cast<std::size_t>(c.index));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->position(), c.position);
        EXPECT_EQ(view->size(), c.size);
    }
    // Showing one banner does not hide the earlier ones, so all five are visible together.
    runFor(0.5);
    EXPECT_EQ(net().visibleBanners(), 5);
}

TEST_F(AdsFacadeContentTest, EveryFullScreenFormatHasOneUnitAndTheCountdownAndCoverStartHidden) {
    bootResource();
    EXPECT_EQ(mgr()._InterstitialAdUnit.size(), 1u);
    EXPECT_EQ(mgr()._RewardedAdUnit.size(), 1u);
    EXPECT_EQ(mgr()._RewardedInterstitalAdUnit.size(), 1u);
    EXPECT_FALSE(mgr()._AppOpenAdUnit.ANDROID.empty());
    for (const auto& u : mgr()._BannerAdUnit) EXPECT_FALSE(u.ANDROID.empty());
    EXPECT_FALSE(ads()._LoadingAdStuff.Canvas->activeSelf());
    EXPECT_FALSE(ads()._LoadingAdStuff._Timer_Panel->activeSelf());
    EXPECT_FALSE(ads().BlackBackgroundImage->activeSelf());
    EXPECT_TRUE(ads()._LoadingAdStuff._CountdownDisplay);
    EXPECT_TRUE(ads().gameObject().survivesLoads());

    runFor(7);
    EXPECT_TRUE(mgr().interstitialReady(0));
    EXPECT_TRUE(mgr().rewardedReady(0));
    EXPECT_TRUE(mgr().rewardedInterstitialReady(0));
    EXPECT_TRUE(mgr().appOpenHeld());
    EXPECT_TRUE(busline::FirebaseAnalyticsHandler::Instance->isInitialized);
    EXPECT_EQ(analytics().gaInitializations(), 1);

    ads().ShowInterstitialAd_Loading_Admob();
    EXPECT_TRUE(ads()._LoadingAdStuff.Canvas->activeInHierarchy());
    // The canvas is up at once, but the interstitial itself is only expected 5.05 seconds later,
    // with the black cover active.
    runFor(5.05);
    EXPECT_EQ(net().showingName(), "interstitial");
    EXPECT_TRUE(ads().BlackBackgroundImage->activeSelf());
    EXPECT_EQ(e().log().errorCount(), 0u);
}

}  // namespace
