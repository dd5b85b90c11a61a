#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/ad_sdk.h"

#include "ads/full_screen_slot.h"

namespace busline {

// Which banner size a unit asks for.
enum class BannerAdSize : std::int32_t {
    Banner,
    MediumRectangle,
    IABBanner,
    Leaderboard,
    adaptiveSize,            // anchored adaptive, current orientation, full screen width
    adaptiveCustomSize_500,  // anchored adaptive, current orientation, 500 wide
};
inline std::span<const std::string_view> enumNames(BannerAdSize) {
    static constexpr std::string_view names[] = {"Banner",      "MediumRectangle", "IABBanner",
                                                 "Leaderboard", "adaptiveSize",    "adaptiveCustomSize_500"};
    return names;
}

// ---- ad unit records, filled in the scene; the manager never changes them ----

struct _bannerAd {
    std::string ANDROID;
    std::string IOS;  // kept for the scene's sake; this build never reads it
    engine::ads::AdPosition _AdPosition = engine::ads::AdPosition::Top;
    BannerAdSize adSize = BannerAdSize::Banner;
    engine::ads::AdSize _adsize;  // the size last computed from adSize

    // Computes the size for adSize and caches it; an unknown value keeps the cached one.
    engine::ads::AdSize _AdSize();

    static void describeRecord(engine::RecordBuilder<_bannerAd>& r) {
        r.field("ANDROID", &_bannerAd::ANDROID)
            .field("IOS", &_bannerAd::IOS)
            .field("_AdPosition", &_bannerAd::_AdPosition)
            .field("adSize", &_bannerAd::adSize);
    }
};

// A full-screen unit holds only its ids; the four full-screen formats share the record.
struct FullScreenAdUnit {
    std::string ANDROID;
    std::string IOS;
    static void describeRecord(engine::RecordBuilder<FullScreenAdUnit>& r) {
        r.field("ANDROID", &FullScreenAdUnit::ANDROID).field("IOS", &FullScreenAdUnit::IOS);
    }
};
using _InterstitialAd = FullScreenAdUnit;
using _RewardedAd = FullScreenAdUnit;
using _RewardedInterstitalAd = FullScreenAdUnit;
using _appOpen = FullScreenAdUnit;

// What a banner slot shows, for tests and the scenario runner.
enum class BannerVisibility { visible, hidden, none };
std::string_view bannerVisibilityName(BannerVisibility v);

// Owns every ad of the game: the consent step, the one-time SDK initialisation, and the
// banners, interstitials, rewarded videos, rewarded interstitials and the app-open ad.
// Each full-screen format is one FullScreenSlot over the format's fields below.
// Only the facade (AdsController) calls it. Every status line goes through PrintStatus,
// so with the facade's DebugMode off the manager is silent.
class AdmobManager : public engine::Behaviour {
public:
    using Callback = FullScreenSlot::Callback;
    // The SDK's initialisation, once per process: unset, requested ("false"), done ("true").
    enum class InitState { unset, requested, done };

    // The network's published test units, used for every unit of a format in test mode.
    static constexpr std::string_view kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
    static constexpr std::string_view kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
    static constexpr std::string_view kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
    static constexpr std::string_view kTestRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
    static constexpr std::string_view kTestAppOpenId = "ca-app-pub-3940256099942544/9257395921";

    bool _TestMode = true;
    engine::EventList FullScreenAd_Shown;
    engine::EventList FullScreenAd_Closed;
    bool StopShowingAdsOnLowEndDevices = false;
    std::int32_t minRamSize_GB = 1;
    float deviceRam = 0;
    bool lowRam = false;
    float _VideoAdsSoundVolume = 0.5f;
    static inline InitState _isInitialized = InitState::unset;
    engine::Ref<engine::ads::ConsentController> _consentController;

    std::vector<std::shared_ptr<engine::ads::BannerView>> _bannerViews;
    std::vector<bool> _bannerLoaded;
    std::vector<bool> _bannerShowing;
    std::vector<bool> _bannerShowingForAllADs;
    std::vector<std::string> _BannerAdId;
    std::vector<_bannerAd> _BannerAdUnit;

    std::vector<std::string> InterstitialAdId;
    bool isShowingInterstitial = false;
    std::vector<_InterstitialAd> _InterstitialAdUnit;

    std::vector<std::string> RewardedAdId;
    bool isShowingRewarded = false;
    std::vector<_RewardedAd> _RewardedAdUnit;

    std::vector<std::string> RewardedInterstitialAdId;
    bool isShowingRewardedInterstitial = false;
    std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;

    std::string _AppOpenAdId;
    bool isShowingAppopen = false;
    bool CanShowAppOpen = true;
    bool CanShowAppopenAtStartup = false;
    std::int32_t SecondsLimitToShowAppOpen = 3;
    _appOpen _AppOpenAdUnit;

    void start() override;
    void onDestroy() override;

    // ---- id lists ----
    void Start_Banner();
    void Start_Interstitial();
    void Start_Rewarded();
    void Start_RewardedInterstitial();
    void Start_AppOpen();
    engine::Sequence StartSecond();

    // ---- consent and initialisation ----
    void Start_UserConsent();
    void InitializeTesselConsent();
    void InitializeTessel();
    engine::Sequence InitiliazeAdUnits();

    // ---- banners ----
    void LoadAndShow_BannerAd(int index);
    void Show_BannerAd(int index);
    void Hide_BannerAd(int index);
    void Hide_BannerAdForADs(int index);
    void Destroy_BannerAd(int index);
    bool CanShowBanner(int index);
    bool CanHideBanner(int index);
    void HideActiveBanners();
    void ShowActiveBanners();
    engine::Sequence ShowActiveBanners_Co();

    // ---- the full-screen formats, each one slot ----
    void RequestAndLoadInterstitialAd(int index) { interstitial_.load(index); }
    void ShowInterstitialAd(int index) { interstitial_.show(index); }
    void DestroyInterstitialAd(int index) { interstitial_.destroy(index); }
    void RequestAndLoadRewardedAd(int index) { rewarded_.load(index); }
    void ShowRewardedAd(int index, Callback _reward, Callback _failed) { rewarded_.show(index, _reward, _failed); }
    void DestroyRewardedlAd(int index) { rewarded_.destroy(index); }
    void RequestAndLoadRewarded_InterstitalAd(int index) { rewardedInterstitial_.load(index); }
    void ShowRewardedInterstitalAd(int index, Callback _reward, Callback _failed) {
        rewardedInterstitial_.show(index, _reward, _failed);
    }
    void DestroyRewarded_InterstitalAd(int index) { rewardedInterstitial_.destroy(index); }
    void LoadAppOpenAd() { appOpen_.load(0); }
    void ShowAppOpenAdIfAvailable() { appOpen_.show(0); }
    void DestroyAppOpenAd() { appOpen_.destroy(0); }
    engine::Sequence AppOpenAdShow_Co();
    void OnAppStateChanged(engine::ads::AppState state);

    bool AnyFullScreenAdShowing() const;
    bool AnyFullScreenAdShowing_Admob() const { return AnyFullScreenAdShowing(); }
    void PrintStatus(const std::string& _string, bool errorLog = false) const;

    // ---- checked reads for the facade, tests and the runner ----
    bool bannerLoaded(int index) const;
    bool bannerShowing(int index) const;
    void setBannerShowing(int index, bool showing);
    bool interstitialHeld(int index) const { return interstitial_.held(index); }
    bool interstitialReady(int index) const { return interstitial_.ready(index); }
    bool rewardedHeld(int index) const { return rewarded_.held(index); }
    bool rewardedReady(int index) const { return rewarded_.ready(index); }
    bool rewardedInterstitialHeld(int index) const { return rewardedInterstitial_.held(index); }
    bool rewardedInterstitialReady(int index) const { return rewardedInterstitial_.ready(index); }
    bool appOpenHeld() const { return appOpen_.held(0); }
    BannerVisibility bannerVisibility(int index) const;

    AdmobManager();
    static void describe(engine::TypeBuilder<AdmobManager>& t);

private:
    friend class FullScreenSlot;

    bool canRequestAds() const;
    void consentGathered(const std::optional<std::string>& error);
    void initializationComplete(bool ok);
    void bannerLoadedEvent(int index);
    bool bannerUsable(int index) const;
    bool hideBanner(int index);
    void revenue(const engine::ads::AdValue& value, std::string_view itemType, const std::string& itemId,
                 const std::string& firebaseValue) const;
    void logFirebase(const std::string& name, const std::string& parameter, const std::string& value) const;
    void reportShow(engine::GAAdType type, const std::string& placement, const std::string& firebaseValue) const;
    void setCover(bool on) const;

    bool bannerListsBuilt_ = false;
    engine::ads::AppStateEventNotifier::Subscription appState_ = 0;
    std::vector<engine::SequenceId> showBanners_;
    FullScreenSlot interstitial_;
    FullScreenSlot rewarded_;
    FullScreenSlot rewardedInterstitial_;
    FullScreenSlot appOpen_;
};

inline std::span<const std::string_view> enumNames(AdmobManager::InitState) {
    static constexpr std::string_view names[] = {"unset", "false", "true"};
    return names;
}

// The banner slot `index` of the facade's manager: visible, hidden (a view that is loading,
// hidden or failed) or none (no facade, no manager, an empty slot or a bad index).
BannerVisibility bannerVisibility(int index);

}  // namespace busline
