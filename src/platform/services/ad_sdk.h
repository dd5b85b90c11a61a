#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

// The ad SDK as the game's ad manager sees it: global settings, the consent component,
// the request configuration, initialisation, app-state notifications, banner views and
// the four full-screen formats. Everything is served by the simulated AdNetwork
// (ad_network.h); without one installed every call logs an error line and nothing loads.
//
// All callbacks run on the main thread at the frame's service step, never inside the
// call that asked for them. Callbacks outlive the frame that registered them, so a
// script must capture engine::Ref handles, never raw pointers to objects.
namespace engine::ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr AdFormat kAllFormats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                                           AdFormat::RewardedInterstitial, AdFormat::AppOpen};
// "banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open".
std::string_view formatName(AdFormat format);
std::optional<AdFormat> parseFormat(std::string_view name);

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
inline std::span<const std::string_view> enumNames(AdPosition) {
    static constexpr std::string_view names[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
    return names;
}

struct AdSize {
    static constexpr int kFullWidth = -1;  // the whole width of the screen

    int width = 320;
    int height = 50;
    bool adaptive = false;

    static AdSize banner() { return {320, 50, false}; }
    static AdSize mediumRectangle() { return {300, 250, false}; }
    static AdSize iabBanner() { return {468, 60, false}; }
    static AdSize leaderboard() { return {728, 90, false}; }
    // An anchored adaptive banner for the current orientation; the height follows the width.
    static AdSize anchoredAdaptive(int width);
    bool operator==(const AdSize&) const = default;
};

// Requests carry nothing in this game; the type keeps the SDK's shape.
struct AdRequest {};

struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    std::string currencyCode = "USD";
    std::int64_t valueMicros = 0;
    Precision precision = Precision::Estimated;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string domain = "com.busline.ads";
    // The full description the SDK prints: code, message and domain.
    std::string text() const;
};
using LoadAdError = AdError;

// Standard error codes of the network.
inline constexpr int kErrorInternal = 0;
inline constexpr int kErrorInvalidRequest = 1;
inline constexpr int kErrorNoFill = 3;
inline constexpr int kErrorAlreadyShown = 19;
inline constexpr int kErrorShowFailed = 20;

struct InitializationStatus {
    std::string adapter = "busline.simulated";
    bool ready = true;
};

enum class TagForChildDirectedTreatment { Unspecified, True, False };
enum class TagForUnderAgeOfConsent { Unspecified, True, False };
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    bool sameAppKeyEnabled = false;
};

// The SDK-wide calls.
class MobileAds {
public:
    // iOS: pause the app while an ad has sent it to the background.
    static void setiOSAppPauseOnBackground(bool pause);
    // Deliver every ad callback on the game's main thread.
    static void setRaiseAdEventsOnMainThread(bool mainThread);
    static void setRequestConfiguration(const RequestConfiguration& configuration);
    // The callback gets a status, or nothing when initialisation failed.
    static void initialize(std::function<void(std::optional<InitializationStatus>)> onComplete);
};

enum class AppState { Background, Foreground };
std::string_view appStateName(AppState state);  // "Background", "Foreground"

class AppStateEventNotifier {
public:
    using Subscription = std::uint64_t;  // 0 = none
    static Subscription subscribe(std::function<void(AppState)> handler);
    static void unsubscribe(Subscription subscription);
};

// The ad SDK's consent component: scenes place it and the ad manager refers to it.
class ConsentController : public Behaviour {
public:
    // True when consent was obtained or is not required.
    bool canRequestAds() const;
    // Shows the consent form when one is required; the callback gets an error text, or
    // nothing on success.
    void gatherConsent(std::function<void(std::optional<std::string> error)> onComplete);

    static void describe(TypeBuilder<ConsentController>&) {}
};

// A banner. It becomes visible by itself when it loads; show() and hide() toggle it.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    // Always create through make_shared (or create()): events find the view through it.
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    static std::shared_ptr<BannerView> create(std::string adUnitId, AdSize size, AdPosition position) {
        return std::make_shared<BannerView>(std::move(adUnitId), size, position);
    }

    void loadAd(const AdRequest& request);
    void show();
    void hide();
    void destroy();

    std::function<void()> onBannerAdLoaded;
    std::function<void(const LoadAdError&)> onBannerAdLoadFailed;
    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;

    const std::string& adUnitId() const { return adUnitId_; }
    const AdSize& size() const { return size_; }
    AdPosition position() const { return position_; }
    bool isLoading() const { return loading_; }
    bool isLoaded() const { return loaded_; }
    bool isDestroyed() const { return destroyed_; }
    // Loaded, not hidden and not destroyed: on screen.
    bool isVisible() const { return loaded_ && shown_ && !destroyed_; }
    // The view's text form, as log lines print it.
    std::string text() const { return "BannerView"; }

private:
    friend class AdNetwork;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    bool loading_ = false;
    bool loaded_ = false;
    bool shown_ = true;
    bool destroyed_ = false;
};

// What a banner view shows, as a word: "visible" (loaded, not hidden, not destroyed),
// "hidden" (loading, hidden or failed to load) or "none" (no view, or a destroyed one).
std::string_view bannerState(const BannerView* view);

// What the four full-screen formats share: their events, the ready test and destroy.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(AdFormat format, std::string adUnitId) : format_(format), adUnitId_(std::move(adUnitId)) {}
    virtual ~FullScreenAd() = default;

    AdFormat format() const { return format_; }
    const std::string& adUnitId() const { return adUnitId_; }
    // Loaded, never shown and not destroyed.
    bool canShowAd() const { return !used_ && !destroyed_; }
    bool isDestroyed() const { return destroyed_; }
    // An ad already on screen stays there until it closes; it only stops being usable.
    void destroy() { destroyed_ = true; }

    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdClicked;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;

protected:
    void present(std::function<void(const Reward&)> onUserEarnedReward);

private:
    friend class AdNetwork;
    AdFormat format_;
    std::string adUnitId_;
    bool used_ = false;
    bool destroyed_ = false;
};

// Load callbacks get the ad, or an error (the SDK's shape allows neither; ours never sends that).
template <class T>
using LoadCallback = std::function<void(std::shared_ptr<T> ad, std::optional<LoadAdError> error)>;

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string adUnitId) : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId)) {}
    static void load(std::string adUnitId, const AdRequest& request, LoadCallback<InterstitialAd> onLoaded);
    void show() { present(nullptr); }
};

class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(std::string adUnitId) : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId)) {}
    static void load(std::string adUnitId, const AdRequest& request, LoadCallback<RewardedAd> onLoaded);
    void show(std::function<void(const Reward&)> onUserEarnedReward) { present(std::move(onUserEarnedReward)); }
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    explicit RewardedInterstitialAd(std::string adUnitId) : FullScreenAd(AdFormat::RewardedInterstitial, std::move(adUnitId)) {}
    static void load(std::string adUnitId, const AdRequest& request, LoadCallback<RewardedInterstitialAd> onLoaded);
    void show(std::function<void(const Reward&)> onUserEarnedReward) { present(std::move(onUserEarnedReward)); }
};

class AppOpenAd : public FullScreenAd {
public:
    explicit AppOpenAd(std::string adUnitId) : FullScreenAd(AdFormat::AppOpen, std::move(adUnitId)) {}
    static void load(std::string adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> onLoaded);
    void show() { present(nullptr); }
};

}  // namespace engine::ads
