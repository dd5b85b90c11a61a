#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

#include "ads/admob_manager.h"
#include "ads/max_mediation.h"

namespace busline {

// The countdown panel that the "loading" variants put up before an ad.
struct _loadingAdStuff {
    engine::Ref<engine::GameObject> Canvas;
    engine::Ref<engine::GameObject> _Timer_Panel;
    engine::Ref<engine::GameObject> _BackGround;
    engine::Ref<engine::Text> _CountdownDisplay;
    std::int32_t _CountdownTime = 5;
    bool ShowWhenLoaded = false;
    bool ShowBackground = true;
    bool PauseTimeScale = true;

    static void describeRecord(engine::RecordBuilder<_loadingAdStuff>& r) {
        r.field("Canvas", &_loadingAdStuff::Canvas)
            .field("_Timer_Panel", &_loadingAdStuff::_Timer_Panel)
            .field("_BackGround", &_loadingAdStuff::_BackGround)
            .field("_CountdownDisplay", &_loadingAdStuff::_CountdownDisplay)
            .field("_CountdownTime", &_loadingAdStuff::_CountdownTime)
            .field("ShowWhenLoaded", &_loadingAdStuff::ShowWhenLoaded)
            .field("ShowBackground", &_loadingAdStuff::ShowBackground)
            .field("PauseTimeScale", &_loadingAdStuff::PauseTimeScale);
    }
};

// The one door through which game code asks for ads: named banner positions, full-screen
// ads with an optional countdown, the rewarded-to-rewarded-interstitial fallback and the
// black cover under full-screen ads. It survives scene loads; a later copy removes itself.
// Menu and loading code checks that Instance is live before each request.
//
// Reward and failure callbacks may run frames later (or never, see the manager's refusals);
// capture engine::Ref handles in them, never raw pointers to objects.
class AdsController : public engine::Behaviour {
public:
    using Callback = std::function<void()>;

    static inline engine::Ref<AdsController> Instance;

    bool TestMode = true;
    bool DebugMode = false;
    engine::Ref<AdmobManager> _admobManager;
    engine::Ref<MaxMediation> _maxMediation;
    _loadingAdStuff _LoadingAdStuff;
    engine::Ref<engine::GameObject> BlackBackgroundImage;

    void awake() override;
    void onEnable() override;
    void start() override;

    // ---- banners ----
    void ShowBanner_Admob(int index);
    void ShowBannerAd_Admob(int index) { ShowBanner_Admob(index); }
    void HideBanner_Admob(int index);
    void HideBannerAd_Admob(int index) { HideBanner_Admob(index); }
    void DestroyBanner_Admob(int index);
    void HideAllBanners_Admob();
    void showAdMobBannerTopRight() { ShowBanner_Admob(1); }
    void hideAdMobBannerTopRight() { HideBanner_Admob(1); }
    void showAdMobRectangleBannerBottomLeft() { ShowBanner_Admob(2); }
    void hideAdMobRectangleBannerBottomLeft() { HideBanner_Admob(2); }
    void showAdmobAdpativeBannerTop() { ShowBanner_Admob(3); }
    void hideAdmobAdpativeBannerTop() { HideBanner_Admob(3); }
    void showAdMobBannerBottomLeft() { ShowBanner_Admob(4); }
    void hideAdMobBannerBottomLeft() { HideBanner_Admob(4); }
    void showAdMobBannerBottomRight() { ShowBanner_Admob(5); }
    void hideAdMobBannerBottomRight() { HideBanner_Admob(5); }

    // ---- interstitials ----
    void ShowInterstitial_Admob(int index);
    void ShowInterstitialAd_Admob() { ShowInterstitial_Admob(0); }
    void ShowInterstitial_Loading_Admob(int index);
    void ShowInterstitialAd_Loading_Admob() { ShowInterstitial_Loading_Admob(0); }

    // ---- rewarded videos, falling back to a rewarded interstitial ----
    void ShowRewardedAd_Admob(int index, Callback _reward, Callback _failed);
    void ShowRewardedAd_Admob(Callback _reward) { ShowRewardedAd_Admob(0, std::move(_reward), nullptr); }
    void ShowRewardedAd_Admob(Callback _reward, Callback _failed) {
        ShowRewardedAd_Admob(0, std::move(_reward), std::move(_failed));
    }
    // `_ended`, when given, runs once when the request is over, however it ends: after
    // the reward or failure callback, when the player closes the video before the reward,
    // when it fails to open, and when the facade or the manager refuses the request. A
    // screen that puts up a waiting panel for the video takes it down there.
    void ShowRewarded_Loading_Admob(int index, Callback _reward, Callback _failed, Callback _ended = nullptr);
    void ShowRewardedAd_Loading_Admob(Callback _reward) { ShowRewarded_Loading_Admob(0, std::move(_reward), nullptr); }
    void ShowRewardedAd_Loading_Admob(Callback _reward, Callback _failed, Callback _ended = nullptr) {
        ShowRewarded_Loading_Admob(0, std::move(_reward), std::move(_failed), std::move(_ended));
    }

    // ---- rewarded interstitials ----
    void ShowRewardedInterstitialAd_Admob(int index, Callback _reward, Callback _failed);
    void ShowRewardedInterstitialAd_Admob(Callback _reward) { ShowRewardedInterstitialAd_Admob(0, std::move(_reward), nullptr); }
    void ShowRewardedInterstitialAd_Admob(Callback _reward, Callback _failed) {
        ShowRewardedInterstitialAd_Admob(0, std::move(_reward), std::move(_failed));
    }

    // ---- network-neutral ----
    void HideAllBanners_ALL();
    void ShowInterstitialAd_All();
    void ShowRewardedAd_All(Callback reward, Callback failed) { ShowRewardedAd_Admob(0, std::move(reward), std::move(failed)); }
    void ShowRewardedInterstitialAd_All(Callback reward, Callback failed) {
        ShowRewardedInterstitialAd_Admob(0, std::move(reward), std::move(failed));
    }
    void ShowInterstitialAd_Loading_All() { maxRemoved(); }
    void ShowRewardedAd_Loading_All(Callback, Callback) { maxRemoved(); }
    void ShowRewardedInterstitialAd_Loading_All(int, Callback, Callback) { maxRemoved(); }

    // ---- MAX mediation: absent from this build, every operation only logs ----
    void ShowBanner_Max(int) { maxRemoved(); }
    void HideBanner_Max(int) { maxRemoved(); }
    void DestroyBanner_Max(int) { maxRemoved(); }
    void ShowInterstitialAd_Max(int) { maxRemoved(); }
    void ShowInterstitialAd_Loading_Max(int) { maxRemoved(); }
    void ShowRewardedAd_Max(int, Callback, Callback) { maxRemoved(); }
    void ShowRewardedAd_Loading_Max(int, Callback, Callback) { maxRemoved(); }
    void ShowRewardedInterstitialAd_Max(int, Callback, Callback) { maxRemoved(); }
    void ShowBannerAd_Max(int) { maxRemoved(); }
    void HideBannerAd_Max(int) { maxRemoved(); }
    void HideAllBanners_Max() { maxRemoved(); }
    void ShowInterstitialAd_Max() { maxRemoved(); }
    void ShowInterstitialAd_Loading_Max() { maxRemoved(); }
    void ShowRewardedAd_Max(Callback) { maxRemoved(); }
    void ShowRewardedAd_Max(Callback, Callback) { maxRemoved(); }
    void ShowRewardedAd_Loading_Max(Callback, Callback) { maxRemoved(); }
    void ShowRewardedInterstitialAd_Max(Callback) { maxRemoved(); }
    void ShowRewardedInterstitialAd_Max(Callback, Callback) { maxRemoved(); }

    // ---- full-screen hooks, subscribed to the manager ----
    void HideActiveBanners_All();
    void ShowActiveBanners_All();

    // ---- developer panel ----
    void Test_ShowReward_Admob();
    void Test_ShowRewardLoading_Admob();
    void Test_ShowRewardInter_Admob();
    void Test_Reward() { PrintStatus("Reward Given"); }
    void Test_ShowReward_All();
    void Test_ShowRewardedAd_Loading_All() { ShowRewardedAd_Loading_All(nullptr, nullptr); }
    void Test_ShowRewardedInsterstitialAd_All();
    void Test_Reward_All() { PrintStatus("Reward Given All"); }
    void Test_ShowReward_Max() { ShowRewardedAd_Max(0, nullptr, nullptr); }
    void Test_ShowRewardedAd_Loading_Max() { ShowRewardedAd_Loading_Max(0, nullptr, nullptr); }
    void Test_ShowRewardedInsterstitialAd_Max() { ShowRewardedInterstitialAd_Max(0, nullptr, nullptr); }
    void Test_Reward_Max() { PrintStatus("Reward Given Max"); }
    void scenechange();

    void PrintStatus(const std::string& _string, bool errorLog = false) const;

    engine::Sequence Countdown_Admob(int index);
    engine::Sequence Countdown_Admob(int index, Callback _reward, Callback _failed, Callback _ended);

    static void describe(engine::TypeBuilder<AdsController>& t);

private:
    Callback testReward(void (AdsController::*hook)());
    AdmobManager* manager() const;
    void maxRemoved() const { PrintStatus("Max SDK is removed from project, Please Add"); }
    void openCountdown();
    void writeCountdown(int seconds);
    // Sets a scene object of the panel or the cover active; a missing one is one warning.
    void setActive(const engine::Ref<engine::GameObject>& object, bool active, const char* name) const;
    engine::Sequence closeCanvasAfterAd();
};

}  // namespace busline
