// The game's ad facade, by section: lifecycle; banners; interstitials; rewarded videos
// (with and without the loading panel) and rewarded interstitials; network-neutral calls;
// the full-screen hooks that hide and bring back banners; the countdowns before an ad;
// the developer panel's test buttons; the registry description.
#include "ads/ads_controller.h"

#include <utility>

#include "platform/core/scene_manager.h"

namespace busline {

using engine::Ref;

namespace {
// Indexes arrive as signed ints and list sizes are unsigned, so the sign is tested before the cast
// and no negative value is ever converted. With n = 6 the range is 0 to 5; with n = 0 nothing is
// inside.
bool inside(int i, std::size_t n) {
    return i >= 0 && static_cast<std::size_t>(i) < n;
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void AdsController::awake() {
    // An awake on the object that already is Instance does not count as a copy, because the
    // pointers are compared as well. An empty Instance is simply claimed.
    const bool laterCopy = Instance && Instance.get() != this;
    if (!laterCopy) {
        Instance = this;
        engine::Engine::current().dontDestroyOnLoad(gameObject());
    }
    // Before the manager's own start-up, which builds its id lists from it.
    if (auto* m = _admobManager.get())
        m->_TestMode = TestMode;
    // By this point the copy has also passed its own TestMode to whichever manager it refers to.
    // Instance still points at the first controller.
    if (laterCopy) {
        // Gone at the end of the frame; switched off now so that nothing on it starts an
        // ad start-up of its own in the meantime.
        engine::destroy(gameObject());
        gameObject().setActive(false);
    }
}

void AdsController::onEnable() {
    auto* m = _admobManager.get();
    if (!m)
        return;
    // The listeners hold a Ref instead of a raw this, because the manager keeps them and may raise
    // its events after this controller is gone. get() then yields null and the listener does
    // nothing.
    Ref<AdsController> self(this);
    m->FullScreenAd_Shown.addListener([self] {
        if (auto* ads = self.get())
            ads->HideActiveBanners_All();
    });
    m->FullScreenAd_Closed.addListener([self] {
        if (auto* ads = self.get())
            ads->ShowActiveBanners_All();
    });
}

// Puts the panel into its idle state whatever the scene was saved with; openCountdown switches
// both objects on again.
void AdsController::start() {
    setActive(_LoadingAdStuff.Canvas, false, "_LoadingAdStuff.Canvas");
    setActive(_LoadingAdStuff._Timer_Panel, false, "_LoadingAdStuff._Timer_Panel");
}

// Used where a request cannot go on without the manager, so a missing one is logged as an error
// once per request. Code that can do without it, such as the full-screen hooks and the waiting
// loops, reads _admobManager directly and stays quiet.
AdmobManager* AdsController::manager() const {
    if (auto* m = _admobManager.get())
        return m;
    engine::logError("AdsController: _admobManager is not set; the ad request is ignored");
    return nullptr;
}

// The name serves only the warning. An unset object costs just its own part of the panel, and the
// caller carries on with the rest.
void AdsController::setActive(const Ref<engine::GameObject>& object, bool active, const char* name) const {
    if (auto* o = object.get())
        o->setActive(active);
    else
        engine::logWarning(std::string("AdsController: ") + name + " is not set");
}

// Silent unless DebugMode is set, so the refusals reported through it leave no trace in a normal
// run, unlike the error from manager(). The second argument has no effect.
void AdsController::PrintStatus(const std::string& _string, bool /*errorLog*/) const {
    if (DebugMode)
        engine::debugLog(_string);
}

// ---------------------------------------------------------------- banners

void AdsController::ShowBanner_Admob(int index) {
    auto* m = manager();
    if (!m)
        return;
    // PrintStatus returns void, so returning its call logs the reason and leaves in one statement.
    // The other requests refuse an empty unit list in the same way.
    if (m->_BannerAdUnit.empty())
        return PrintStatus("Simple_BannerAdUnit is Null");
    // The range test stands first so that short-circuiting keeps the two manager queries to valid
    // positions.
    if (inside(index, m->_BannerAdUnit.size()) && m->bannerLoaded(index) && !m->bannerShowing(index)) {
        m->Show_BannerAd(index);
        return;
    }
    // Also taken when the banner is loaded and already wanted: the manager finds the slot
    // occupied and changes nothing.
    PrintStatus("No Admob Banner Ad Loaded so loading LoadAndShow_BannerAd");
    // The wish to see the banner is recorded before the load is requested, so it is already in
    // place however soon the load finishes.
    m->setBannerShowing(index, true);
    m->LoadAndShow_BannerAd(index);
}

void AdsController::HideBanner_Admob(int index) {
    auto* m = manager();
    if (!m)
        return;
    if (m->_BannerAdUnit.empty())
        return PrintStatus("Simple_BannerAdUnit is Null");
    // An index past the list is dropped without a message; only an empty list is reported.
    if (!inside(index, m->_BannerAdUnit.size()))
        return;
    m->Hide_BannerAd(index);
    PrintStatus("Hide_BannerAd is called ad Index = " + std::to_string(index));
}

void AdsController::DestroyBanner_Admob(int index) {
    auto* m = manager();
    if (!m)
        return;
    if (m->_BannerAdUnit.empty())
        return PrintStatus("Simple_BannerAdUnit is Null");
    if (!inside(index, m->_BannerAdUnit.size()))
        return;
    m->Destroy_BannerAd(index);
    PrintStatus("Destroy Banner called at Index " + std::to_string(index));
}

void AdsController::HideAllBanners_Admob() {
    auto* m = manager();
    if (!m)
        return;
    // Each position goes through HideBanner_Admob and its checks again. An empty list means no
    // turns at all, so here it is not even reported.
    for (int i = 0; inside(i, m->_BannerAdUnit.size()); ++i) HideBanner_Admob(i);
}

// ---------------------------------------------------------------- interstitials

void AdsController::ShowInterstitial_Admob(int index) {
    auto* m = manager();
    if (!m)
        return;
    if (m->_InterstitialAdUnit.empty())
        return PrintStatus("_InterstitialAdUnit is Null");
    // Not ready: ask for one and let the game go on without an ad.
    if (m->interstitialReady(index))
        m->ShowInterstitialAd(index);
    else
        m->RequestAndLoadInterstitialAd(index);
}

// The refusals come before the countdown, so the player never waits for an ad unit that is not
// configured. Whether an ad is ready is not asked here; Countdown_Admob decides that when the time
// is up.
void AdsController::ShowInterstitial_Loading_Admob(int index) {
    auto* m = manager();
    if (!m)
        return;
    if (m->_InterstitialAdUnit.empty())
        return PrintStatus("_InterstitialAdUnit is Null");
    startSequence(Countdown_Admob(index), "Countdown_Admob");
}

// ---------------------------------------------------------------- rewarded

void AdsController::ShowRewardedAd_Admob(int index, Callback _reward, Callback _failed) {
    auto* m = manager();
    if (!m)
        return;
    // This refusal, like the one for a missing manager, runs neither callback. Below it, _failed
    // is called only when units exist but nothing is ready to show.
    if (m->_RewardedAdUnit.empty())
        return PrintStatus("_RewardedAdUnit is Null");
    // The choice falls in a fixed order: the rewarded video, then a rewarded interstitial at the
    // same index, then failure. The callbacks are moved into whichever ad is shown, so only one
    // branch may use them.
    if (m->rewardedReady(index))
        return m->ShowRewardedAd(index, std::move(_reward), std::move(_failed));
    if (!m->_RewardedInterstitalAdUnit.empty() && m->rewardedInterstitialReady(index)) {
        // The missing video is requested before its substitute goes up, so that a later request
        // may find the video itself.
        m->RequestAndLoadRewardedAd(index);
        m->ShowRewardedInterstitalAd(index, std::move(_reward), std::move(_failed));
        return;
    }
    // Several overloads and the test buttons pass nullptr, and calling an empty std::function
    // throws, hence the test. The caller hears of the failure before the new load is requested and
    // does not wait for it.
    if (_failed)
        _failed();
    m->RequestAndLoadRewarded_InterstitalAd(index);
}

void AdsController::ShowRewarded_Loading_Admob(int index, Callback _reward, Callback _failed, Callback _ended) {
    auto* m = manager();
    // manager() has already logged a missing manager, so only the empty list needs a message here.
    // Both cases then share the refusal below.
    if (m && m->_RewardedAdUnit.empty())
        PrintStatus("_RewardedAdUnit is Null");
    if (!m || m->_RewardedAdUnit.empty()) {
        // Refused before the countdown: over at once, with neither callback.
        if (_ended)
            _ended();
        return;
    }
    // The callbacks become by-value parameters of the coroutine and live in its frame, so they
    // outlast this call and the seconds of waiting.
    startSequence(Countdown_Admob(index, std::move(_reward), std::move(_failed), std::move(_ended)), "Countdown_Admob");
}

void AdsController::ShowRewardedInterstitialAd_Admob(int index, Callback _reward, Callback _failed) {
    auto* m = manager();
    if (!m)
        return;
    if (m->_RewardedInterstitalAdUnit.empty())
        return PrintStatus("_RewardedInterstitialAdUnit is Null");
    // There is no further substitute on this path: it shows a rewarded interstitial or reports
    // failure and requests one for later.
    if (m->rewardedInterstitialReady(index))
        return m->ShowRewardedInterstitalAd(index, std::move(_reward), std::move(_failed));
    if (_failed)
        _failed();
    m->RequestAndLoadRewarded_InterstitalAd(index);
}

// ---------------------------------------------------------------- network-neutral

void AdsController::HideAllBanners_ALL() {
    // The reference is tested first so that a missing manager passes quietly; going straight to
    // HideAllBanners_Admob would log an error.
    if (_admobManager)
        HideAllBanners_Admob();
}

void AdsController::ShowInterstitialAd_All() {
    auto* m = manager();
    if (!m)
        return;
    // Only position 0 is tried. If it cannot be shown, the game goes on at once and the load
    // serves a later call.
    if (!m->_InterstitialAdUnit.empty() && m->interstitialReady(0)) {
        m->ShowInterstitialAd(0);
        return;
    }
    m->RequestAndLoadInterstitialAd(0);
    PrintStatus("Admob Interstitial Ad Not Ready ");
}

// ---------------------------------------------------------------- full-screen hooks

void AdsController::HideActiveBanners_All() {
    // The cover goes up even when there is no manager; ShowActiveBanners_All is the counterpart
    // that takes it down.
    if (auto* m = _admobManager.get())
        m->HideActiveBanners();
    setActive(BlackBackgroundImage, true, "BlackBackgroundImage");
}

void AdsController::ShowActiveBanners_All() {
    if (auto* m = _admobManager.get())
        m->ShowActiveBanners();
    setActive(BlackBackgroundImage, false, "BlackBackgroundImage");
}

// ---------------------------------------------------------------- countdowns

void AdsController::openCountdown() {
    // Both countdowns begin here, and each must undo it: the timer panel and the clock when the
    // counting ends, the canvas once no ad is up.
    setActive(_LoadingAdStuff.Canvas, true, "_LoadingAdStuff.Canvas");
    setActive(_LoadingAdStuff._Timer_Panel, true, "_LoadingAdStuff._Timer_Panel");
    setActive(_LoadingAdStuff._BackGround, _LoadingAdStuff.ShowBackground, "_LoadingAdStuff._BackGround");
    // The scale is written in either case, to 0 or to 1; a different value from before is not
    // remembered.
    engine::time().timeScale = _LoadingAdStuff.PauseTimeScale ? 0.0 : 1.0;
}

void AdsController::writeCountdown(int seconds) {
    // The label is optional: without one the countdown runs its full course, only unseen.
    if (auto* label = _LoadingAdStuff._CountdownDisplay.get())
        label->text = std::to_string(seconds);
}

// The ad must have been requested before this runs. The test comes before the first wait, so with
// no ad up the canvas closes without losing a frame.
engine::Sequence AdsController::closeCanvasAfterAd() {
    // The panel (and its opaque background) stays behind the ad and goes once it has closed.
    while (true) {
        // Fetched anew on each turn, since the manager may be destroyed between frames; its
        // absence ends the wait, so the canvas cannot stay up because of it.
        auto* m = _admobManager.get();
        if (!m || !m->AnyFullScreenAdShowing())
            break;
        co_await engine::nextFrame();
    }
    setActive(_LoadingAdStuff.Canvas, false, "_LoadingAdStuff.Canvas");
}

engine::Sequence AdsController::Countdown_Admob(int index) {
    openCountdown();
    int remaining = _LoadingAdStuff._CountdownTime;
    // With _CountdownTime at 3 the label reads 3, 2, 1 for a second each and then 0. A time of
    // zero or less skips the loop and goes straight to the ad.
    while (remaining > 0) {
        writeCountdown(remaining);
        // Real time: the countdown has just stopped the game's clock.
        co_await engine::realSeconds(1);
        auto* m = _admobManager.get();
        // The early exit is tested only after a full second. With a time of 5 and an ad already
        // held, the label goes from 5 to 0 and the wait is one second.
        if (_LoadingAdStuff.ShowWhenLoaded && m && m->interstitialHeld(index))
            remaining = 0;
        else
            --remaining;
    }
    writeCountdown(0);
    setActive(_LoadingAdStuff._Timer_Panel, false, "_LoadingAdStuff._Timer_Panel");
    // Restored before the ad is tried, so the clock runs again whichever branch follows.
    engine::time().timeScale = 1;
    auto* m = manager();
    // Readiness is asked again at the end, because the loop may simply have run out of time.
    // Without an ad the canvas is closed at once.
    if (m && m->interstitialReady(index)) {
        m->ShowInterstitialAd(index);
        co_await closeCanvasAfterAd();
    } else {
        setActive(_LoadingAdStuff.Canvas, false, "_LoadingAdStuff.Canvas");
    }
}

engine::Sequence AdsController::Countdown_Admob(int index, Callback _reward, Callback _failed, Callback _ended) {
    openCountdown();
    if (auto* m = _admobManager.get()) {
        // At most one load is requested per countdown: the video if it is missing, otherwise the
        // rewarded interstitial if that one is missing. With both held nothing is requested.
        if (!m->rewardedHeld(index))
            m->RequestAndLoadRewardedAd(index);
        else if (!m->rewardedInterstitialHeld(index))
            m->RequestAndLoadRewarded_InterstitalAd(index);
    }
    int remaining = _LoadingAdStuff._CountdownTime;
    while (remaining > 0) {
        writeCountdown(remaining);
        co_await engine::realSeconds(1);
        auto* m = _admobManager.get();
        // Either kind ends the wait, because ShowRewardedAd_Admob can fall back from one to the
        // other.
        if (_LoadingAdStuff.ShowWhenLoaded && m && (m->rewardedHeld(index) || m->rewardedInterstitialHeld(index)))
            remaining = 0;
        else
            --remaining;
    }
    writeCountdown(0);
    setActive(_LoadingAdStuff._Timer_Panel, false, "_LoadingAdStuff._Timer_Panel");
    engine::time().timeScale = 1;
    // If nothing is ready, _failed runs inside this call, while the canvas is still up.
    ShowRewardedAd_Admob(index, std::move(_reward), std::move(_failed));
    // Shown, failed to open, refused or never filled: the request is over once no
    // full-screen ad is up any more.
    co_await closeCanvasAfterAd();
    // Runs last, after the canvas has been switched off, so a screen reacting to it no longer has
    // the countdown panel in front.
    if (_ended)
        _ended();
}

// ---------------------------------------------------------------- developer panel

// The reward of a developer-panel video: the test hook, unless the controller is gone.
AdsController::Callback AdsController::testReward(void (AdsController::*hook)()) {
    // Taking the hook as a member pointer lets one helper serve both test rewards. The Ref is
    // needed because the reward may come long after the button press.
    Ref<AdsController> self(this);
    return [self, hook] {
        if (auto* ads = self.get())
            (ads->*hook)();
    };
}

void AdsController::Test_ShowReward_Admob() {
    ShowRewardedAd_Admob(0, testReward(&AdsController::Test_Reward), nullptr);
}

void AdsController::Test_ShowRewardLoading_Admob() {
    // The omitted last argument defaults to an empty _ended, which the countdown tests before
    // calling.
    ShowRewarded_Loading_Admob(0, testReward(&AdsController::Test_Reward), nullptr);
}

void AdsController::Test_ShowRewardInter_Admob() {
    ShowRewardedInterstitialAd_Admob(0, testReward(&AdsController::Test_Reward), nullptr);
}

void AdsController::Test_ShowReward_All() {
    // Takes the same route as Test_ShowReward_Admob; only the text logged by the reward differs.
    ShowRewardedAd_Admob(0, testReward(&AdsController::Test_Reward_All), nullptr);
}

void AdsController::Test_ShowRewardedInsterstitialAd_All() {
    ShowRewardedInterstitialAd_Admob(0, testReward(&AdsController::Test_Reward_All), nullptr);
}

void AdsController::scenechange() {
    // This controller outlives the load, because awake asked the engine to keep its object.
    engine::Engine::current().scenes().loadScene(1);
}

// ---------------------------------------------------------------- registry

void AdsController::describe(engine::TypeBuilder<AdsController>& t) {
    using A = AdsController;
    // The strings are separate from the C++ names, so renaming a member does not change its
    // registered name. ShowInterstitialAd_Max and its loading variant each have an int overload as
    // well, and the casts pick the one without arguments. The requests that take callbacks are not
    // listed.
    t.staticField("Instance", &A::Instance)
        .field("TestMode", &A::TestMode)
        .field("DebugMode", &A::DebugMode)
        .field("_admobManager", &A::_admobManager)
        .field("_maxMediation", &A::_maxMediation)
        .field("_LoadingAdStuff", &A::_LoadingAdStuff)
        .field("BlackBackgroundImage", &A::BlackBackgroundImage)
        .method("ShowBanner_Admob", &A::ShowBanner_Admob)
        .method("ShowBannerAd_Admob", &A::ShowBannerAd_Admob)
        .method("HideBanner_Admob", &A::HideBanner_Admob)
        .method("HideBannerAd_Admob", &A::HideBannerAd_Admob)
        .method("DestroyBanner_Admob", &A::DestroyBanner_Admob)
        .method("HideAllBanners_Admob", &A::HideAllBanners_Admob)
        .method("showAdMobBannerTopRight", &A::showAdMobBannerTopRight)
        .method("hideAdMobBannerTopRight", &A::hideAdMobBannerTopRight)
        .method("showAdMobRectangleBannerBottomLeft", &A::showAdMobRectangleBannerBottomLeft)
        .method("hideAdMobRectangleBannerBottomLeft", &A::hideAdMobRectangleBannerBottomLeft)
        .method("showAdmobAdpativeBannerTop", &A::showAdmobAdpativeBannerTop)
        .method("hideAdmobAdpativeBannerTop", &A::hideAdmobAdpativeBannerTop)
        .method("showAdMobBannerBottomLeft", &A::showAdMobBannerBottomLeft)
        .method("hideAdMobBannerBottomLeft", &A::hideAdMobBannerBottomLeft)
        .method("showAdMobBannerBottomRight", &A::showAdMobBannerBottomRight)
        .method("hideAdMobBannerBottomRight", &A::hideAdMobBannerBottomRight)
        .method("ShowInterstitial_Admob", &A::ShowInterstitial_Admob)
        .method("ShowInterstitialAd_Admob", &A::ShowInterstitialAd_Admob)
        .method("ShowInterstitial_Loading_Admob", &A::ShowInterstitial_Loading_Admob)
        .method("ShowInterstitialAd_Loading_Admob", &A::ShowInterstitialAd_Loading_Admob)
        .method("HideAllBanners_ALL", &A::HideAllBanners_ALL)
        .method("ShowInterstitialAd_All", &A::ShowInterstitialAd_All)
        .method("ShowInterstitialAd_Loading_All", &A::ShowInterstitialAd_Loading_All)
        .method("ShowBanner_Max", &A::ShowBanner_Max)
        .method("HideBanner_Max", &A::HideBanner_Max)
        .method("DestroyBanner_Max", &A::DestroyBanner_Max)
        .method("ShowBannerAd_Max", &A::ShowBannerAd_Max)
        .method("HideBannerAd_Max", &A::HideBannerAd_Max)
        .method("HideAllBanners_Max", &A::HideAllBanners_Max)
        .method("ShowInterstitialAd_Max", static_cast<void (A::*)()>(&A::ShowInterstitialAd_Max))
        .method("ShowInterstitialAd_Loading_Max", static_cast<void (A::*)()>(&A::ShowInterstitialAd_Loading_Max))
        .method("HideActiveBanners_All", &A::HideActiveBanners_All)
        .method("ShowActiveBanners_All", &A::ShowActiveBanners_All)
        .method("Test_ShowReward_Admob", &A::Test_ShowReward_Admob)
        .method("Test_ShowRewardLoading_Admob", &A::Test_ShowRewardLoading_Admob)
        .method("Test_ShowRewardInter_Admob", &A::Test_ShowRewardInter_Admob)
        .method("Test_Reward", &A::Test_Reward)
        .method("Test_ShowReward_All", &A::Test_ShowReward_All)
        .method("Test_ShowRewardedAd_Loading_All", &A::Test_ShowRewardedAd_Loading_All)
        .method("Test_ShowRewardedInsterstitialAd_All", &A::Test_ShowRewardedInsterstitialAd_All)
        .method("Test_Reward_All", &A::Test_Reward_All)
        .method("Test_ShowReward_Max", &A::Test_ShowReward_Max)
        .method("Test_ShowRewardedAd_Loading_Max", &A::Test_ShowRewardedAd_Loading_Max)
        .method("Test_ShowRewardedInsterstitialAd_Max", &A::Test_ShowRewardedInsterstitialAd_Max)
        .method("Test_Reward_Max", &A::Test_Reward_Max)
        .method("scenechange", &A::scenechange);
}

}  // namespace busline
