/*
 * Forwards the ad calls scripts make to the AdNetwork of the running engine, which holds the
 * settings and delivers the answers. Calls look the network up afresh instead of keeping a
 * pointer, so they follow whichever engine is current. The objects here hold only their own flags:
 * banner views carry loading, shown and destroyed state, and loads of the four full-screen formats
 * share one template that builds the right ad type. Views and ads must be owned by a shared_ptr
 * before loadAd() or show(), since the network is handed an owning pointer.
 */
#include "platform/services/ad_sdk.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "platform/services/ad_network.h"

namespace engine::ads {

namespace {

// The network of the running engine; without one, one error line naming the call.
AdNetwork* network(std::string_view call) {
    // With neither a network nor an engine there is no log to write to, so the call returns null
    // silently. Callers must test the result.
    if (AdNetwork* n = AdNetwork::current())
        return n;
    if (Engine* e = Engine::currentOrNull())
        e->log().error(fmt::format("{}: no ad network installed; ignored", call));
    return nullptr;
}

}  // namespace

std::string_view formatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded-interstitial";
        case AdFormat::AppOpen:
            return "app-open";
    }
    return "unknown";
}

std::optional<AdFormat> parseFormat(std::string_view name) {
    // Searching through formatName() keeps both directions in step. The match is exact and
    // case-sensitive, so "Banner" or "all" gives nullopt.
    for (AdFormat f : kAllFormats)
        if (formatName(f) == name)
            return f;
    return std::nullopt;
}

AdSize AdSize::anchoredAdaptive(int width) {
    // Anchored adaptive banners are about a sixth as high as they are wide, within the
    // heights the network serves. Full width is taken as a phone's 411 dp.
    const int w = width == kFullWidth ? 411 : std::max(width, 1);
    // Full width gives 411 * 0.15 = 61.65, rounded to 62; 320 gives 48, raised to 50; 728 gives
    // 109, cut to 90.
    const int h = std::clamp(static_cast<int>(std::lround(w * 0.15)), 50, 90);
    // The width goes back as passed, so kFullWidth stays recognisable; 411 serves only to work out
    // the height.
    return {width, h, true};
}

std::string AdError::text() const {
    return fmt::format("Code: {}, Message: {}, Domain: {}", code, message, domain);
}

std::string_view appStateName(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

// ---- MobileAds ----

void MobileAds::setiOSAppPauseOnBackground(bool pause) {
    if (AdNetwork* n = network("MobileAds.setiOSAppPauseOnBackground"))
        n->setPauseOnBackground(pause);
}

void MobileAds::setRaiseAdEventsOnMainThread(bool mainThread) {
    if (AdNetwork* n = network("MobileAds.setRaiseAdEventsOnMainThread"))
        n->setEventsOnMainThread(mainThread);
}

void MobileAds::setRequestConfiguration(const RequestConfiguration& configuration) {
    if (AdNetwork* n = network("MobileAds.setRequestConfiguration"))
        n->setRequestConfiguration(configuration);
}

void MobileAds::initialize(std::function<void(std::optional<InitializationStatus>)> onComplete) {
    // Without a network onComplete is dropped, not called with nullopt, so code waiting for it
    // gets no answer.
    if (AdNetwork* n = network("MobileAds.initialize"))
        n->initialize(std::move(onComplete));
}

AppStateEventNotifier::Subscription AppStateEventNotifier::subscribe(std::function<void(AppState)> handler) {
    if (AdNetwork* n = network("AppStateEventNotifier.subscribe"))
        return n->subscribe(std::move(handler));
    // 0 is the "none" subscription.
    return 0;
}

void AppStateEventNotifier::unsubscribe(Subscription subscription) {
    // Quiet: objects unsubscribe while an engine shuts down, after its systems are gone.
    if (AdNetwork* n = AdNetwork::current())
        n->unsubscribe(subscription);
}

// ---- consent ----

bool ConsentController::canRequestAds() const {
    AdNetwork* n = network("ConsentController.canRequestAds");
    // A missing network counts as no consent.
    return n && n->canRequestAds();
}

void ConsentController::gatherConsent(std::function<void(std::optional<std::string>)> onComplete) {
    if (AdNetwork* n = network("ConsentController.gatherConsent"))
        n->gatherConsent(std::move(onComplete));
}

// ---- banners ----

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {
    // Looked up without the error line, so a view can be built with no network; loadAd() is what
    // reports the lack.
    if (AdNetwork* n = AdNetwork::current())
        n->noteBannerCreated();
}

void BannerView::loadAd(const AdRequest&) {
    if (destroyed_)
        return;
    AdNetwork* n = network("BannerView.loadAd");
    if (!n)
        return;
    // Events find the view through its owner; a view on the stack could never hear them.
    if (auto self = weak_from_this().lock())
        n->loadBanner(self);
    else
        Engine::current().log().error("BannerView.loadAd: the view is not owned by a shared_ptr; ignored");
}

std::string_view bannerState(const BannerView* view) {
    // A view still loading, or whose load failed, reads "hidden", because isVisible() also needs
    // loaded_.
    if (!view || view->isDestroyed())
        return "none";
    return view->isVisible() ? "visible" : "hidden";
}

void BannerView::show() {
    // May be called before the ad has loaded: shown_ is kept apart from loaded_, and isVisible()
    // needs both.
    if (!destroyed_)
        shown_ = true;
}

void BannerView::hide() {
    if (!destroyed_)
        shown_ = false;
}

void BannerView::destroy() {
    // Nothing here clears destroyed_ again, so later loadAd(), show() and hide() calls do nothing.
    // loaded_ keeps its value; isVisible() is false through destroyed_.
    destroyed_ = true;
    loading_ = false;
    shown_ = false;
}

// ---- full-screen formats ----

void FullScreenAd::present(std::function<void(const Reward&)> onUserEarnedReward) {
    // Messages say "show" because that is the public call; present() is protected and reached
    // through each format's show().
    AdNetwork* n = network("FullScreenAd.show");
    if (!n)
        return;
    if (auto self = weak_from_this().lock())
        n->present(self, std::move(onUserEarnedReward));
    else
        Engine::current().log().error("FullScreenAd.show: the ad is not owned by a shared_ptr; ignored");
}

namespace {
// T must be the class that belongs to the format: the factory builds a T, which is what makes the
// unchecked static_pointer_cast back to T valid. A null ad stays null through the cast.
template <class T>
void loadFormat(AdFormat format, std::string adUnitId, LoadCallback<T> onLoaded, std::string_view call) {
    AdNetwork* n = network(call);
    if (!n)
        return;
    // The factory needs its own copy because adUnitId is moved away in the same call, where
    // argument order is not fixed.
    std::string id = adUnitId;
    n->loadFullScreen(
        format, std::move(adUnitId), [id] { return std::make_shared<T>(id); },
        [onLoaded = std::move(onLoaded)](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
            if (onLoaded)
                onLoaded(std::static_pointer_cast<T>(std::move(ad)), std::move(error));
        });
}
}  // namespace

void InterstitialAd::load(std::string adUnitId, const AdRequest&, LoadCallback<InterstitialAd> onLoaded) {
    loadFormat<InterstitialAd>(AdFormat::Interstitial, std::move(adUnitId), std::move(onLoaded), "InterstitialAd.load");
}

void RewardedAd::load(std::string adUnitId, const AdRequest&, LoadCallback<RewardedAd> onLoaded) {
    loadFormat<RewardedAd>(AdFormat::Rewarded, std::move(adUnitId), std::move(onLoaded), "RewardedAd.load");
}

void RewardedInterstitialAd::load(std::string adUnitId, const AdRequest&, LoadCallback<RewardedInterstitialAd> onLoaded) {
    loadFormat<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, std::move(adUnitId), std::move(onLoaded),
                                       "RewardedInterstitialAd.load");
}

void AppOpenAd::load(std::string adUnitId, const AdRequest&, LoadCallback<AppOpenAd> onLoaded) {
    loadFormat<AppOpenAd>(AdFormat::AppOpen, std::move(adUnitId), std::move(onLoaded), "AppOpenAd.load");
}

}  // namespace engine::ads
