#include "ads/admob_manager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/services/analytics.h"
#include "platform/services/device.h"

#include "ads/ads_controller.h"
#include "ads/firebase_analytics_handler.h"

namespace busline {

using engine::Ref;
using namespace engine::ads;

namespace {

bool inside(int i, std::size_t n) {
    return i >= 0 && static_cast<std::size_t>(i) < n;
}

std::string trim(const std::string& s) {
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), isSpace);
    auto e = std::find_if_not(s.rbegin(), s.rend(), isSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

template <class Unit>
std::vector<std::string> idsOf(const std::vector<Unit>& units, bool testMode, std::string_view testId) {
    std::vector<std::string> ids;
    ids.reserve(units.size());
    for (const auto& u : units) ids.push_back(testMode ? std::string(testId) : trim(u.ANDROID));
    return ids;
}

const std::string& idAt(const std::vector<std::string>& ids, int i) {
    static const std::string none;
    return inside(i, ids.size()) ? ids[static_cast<std::size_t>(i)] : none;
}

template <class T>
const std::shared_ptr<T>* slotAt(const std::vector<std::shared_ptr<T>>& slots, int i) {
    return inside(i, slots.size()) ? &slots[static_cast<std::size_t>(i)] : nullptr;
}

template <class T>
bool held(const std::vector<std::shared_ptr<T>>& slots, int i) {
    auto* s = slotAt(slots, i);
    return s && *s;
}

template <class T>
bool ready(const std::vector<std::shared_ptr<T>>& slots, int i) {
    auto* s = slotAt(slots, i);
    return s && *s && (*s)->canShowAd();
}

// Destroys and empties slot i, if it is one.
template <class T>
void clearSlot(std::vector<std::shared_ptr<T>>& slots, int i) {
    if (!inside(i, slots.size()))
        return;
    auto& s = slots[static_cast<std::size_t>(i)];
    if (s)
        s->destroy();
    s.reset();
}

bool flag(const std::vector<bool>& flags, int i) {
    return inside(i, flags.size()) && flags.at(static_cast<std::size_t>(i));
}

void setFlag(std::vector<bool>& flags, int i, bool value) {
    if (inside(i, flags.size()))
        flags.at(static_cast<std::size_t>(i)) = value;
}

bool blank(const std::string& s) {
    return trim(s).empty();
}

std::string num(int i) {
    return std::to_string(i);
}

}  // namespace

std::string_view bannerVisibilityName(BannerVisibility v) {
    switch (v) {
        case BannerVisibility::visible:
            return "visible";
        case BannerVisibility::hidden:
            return "hidden";
        case BannerVisibility::none:
            return "none";
    }
    return "none";
}

AdSize _bannerAd::_AdSize() {
    switch (adSize) {
        case BannerAdSize::Banner:
            _adsize = AdSize::banner();
            break;
        case BannerAdSize::MediumRectangle:
            _adsize = AdSize::mediumRectangle();
            break;
        case BannerAdSize::IABBanner:
            _adsize = AdSize::iabBanner();
            break;
        case BannerAdSize::Leaderboard:
            _adsize = AdSize::leaderboard();
            break;
        case BannerAdSize::adaptiveSize:
            _adsize = AdSize::anchoredAdaptive(AdSize::kFullWidth);
            break;
        case BannerAdSize::adaptiveCustomSize_500:
            _adsize = AdSize::anchoredAdaptive(500);
            break;
    }
    return _adsize;
}

// ---------------------------------------------------------------- start-up

void AdmobManager::start() {
    MobileAds::setiOSAppPauseOnBackground(true);
    MobileAds::setRaiseAdEventsOnMainThread(true);
    Start_Banner();
    Start_Interstitial();
    Start_Rewarded();
    Start_RewardedInterstitial();
    Start_AppOpen();
    startSequence(StartSecond(), "StartSecond");

    deviceRam = static_cast<float>(engine::device::systemMemorySize());
    if (StopShowingAdsOnLowEndDevices && static_cast<double>(deviceRam) < static_cast<double>(minRamSize_GB) * 1024.0) {
        // The whole ad system stays off: no consent, no SDK, no ad objects in this run.
        lowRam = true;
        return;
    }
    Start_UserConsent();
}

void AdmobManager::onDestroy() {
    if (appState_)
        AppStateEventNotifier::unsubscribe(appState_);
    appState_ = 0;
}

void AdmobManager::Start_Banner() {
    _BannerAdId = idsOf(_BannerAdUnit, _TestMode, kTestBannerId);
    const std::size_t n = _BannerAdId.size();
    _bannerViews.assign(n, nullptr);
    _bannerLoaded.assign(n, false);
    _bannerShowing.assign(n, false);
    _bannerShowingForAllADs.assign(n, false);
    bannerListsBuilt_ = true;
}

void AdmobManager::Start_Interstitial() {
    InterstitialAdId = idsOf(_InterstitialAdUnit, _TestMode, kTestInterstitialId);
    _interstitialAd.assign(InterstitialAdId.size(), nullptr);
}

void AdmobManager::Start_Rewarded() {
    RewardedAdId = idsOf(_RewardedAdUnit, _TestMode, kTestRewardedId);
    _rewardedAd.assign(RewardedAdId.size(), nullptr);
}

void AdmobManager::Start_RewardedInterstitial() {
    RewardedInterstitialAdId = idsOf(_RewardedInterstitalAdUnit, _TestMode, kTestRewardedInterstitialId);
    _rewardedInterstitialAd.assign(RewardedInterstitialAdId.size(), nullptr);
}

void AdmobManager::Start_AppOpen() {
    _AppOpenAdId = _TestMode ? std::string(kTestAppOpenId) : trim(_AppOpenAdUnit.ANDROID);
}

engine::Sequence AdmobManager::StartSecond() {
    co_await engine::seconds(SecondsLimitToShowAppOpen);
    CanShowAppopenAtStartup = false;
}

// ---------------------------------------------------------------- consent and initialisation

bool AdmobManager::canRequestAds() const {
    return _consentController && _consentController->canRequestAds();
}

void AdmobManager::Start_UserConsent() {
    if (!_consentController) {
        engine::logError("AdmobManager: _consentController is not set; consent and ad initialisation skipped");
        return;
    }
    // Consent given in an earlier run: start at once, and ask again anyway below.
    if (canRequestAds())
        InitializeTessel();
    InitializeTesselConsent();
}

void AdmobManager::InitializeTesselConsent() {
    if (!_consentController) {
        engine::logError("AdmobManager: _consentController is not set; consent skipped");
        return;
    }
    PrintStatus("Tessel gathering consent.");
    Ref<AdmobManager> self(this);
    _consentController->gatherConsent([self](std::optional<std::string> error) {
        if (auto* m = self.get())
            m->consentGathered(error);
    });
}

void AdmobManager::consentGathered(const std::optional<std::string>& error) {
    if (error)
        PrintStatus("Failed to gather consent with error: " + *error);
    else
        PrintStatus("Tessel consent updated.");
    if (canRequestAds())
        InitializeTessel();
}

void AdmobManager::InitializeTessel() {
    if (_isInitialized != InitState::unset)
        return;
    _isInitialized = InitState::requested;
    if (!_TestMode && canRequestAds()) {
        RequestConfiguration c;
        c.tagForChildDirectedTreatment = TagForChildDirectedTreatment::False;
        c.tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::False;
        c.sameAppKeyEnabled = true;
        MobileAds::setRequestConfiguration(c);
    }
    PrintStatus("Tessel Initializing.");
    Ref<AdmobManager> self(this);
    MobileAds::initialize([self](std::optional<InitializationStatus> status) {
        // The state belongs to the process, whatever became of this manager.
        _isInitialized = status ? InitState::done : InitState::unset;
        if (auto* m = self.get())
            m->initializationComplete(status.has_value());
    });
}

void AdmobManager::initializationComplete(bool ok) {
    if (!ok) {
        PrintStatus("Tessel initialization failed.");
        _isInitialized = InitState::unset;
        return;
    }
    PrintStatus("Tessel initialization complete.");
    _isInitialized = InitState::done;
    startSequence(InitiliazeAdUnits(), "InitiliazeAdUnits");
    if (appState_)
        AppStateEventNotifier::unsubscribe(appState_);
    Ref<AdmobManager> self(this);
    appState_ = AppStateEventNotifier::subscribe([self](AppState state) {
        if (auto* m = self.get())
            m->OnAppStateChanged(state);
    });
    LoadAppOpenAd();
}

engine::Sequence AdmobManager::InitiliazeAdUnits() {
    // One request every 2 s rather than all at once.
    for (int i = 0; inside(i, _InterstitialAdUnit.size()); ++i) {
        RequestAndLoadInterstitialAd(i);
        co_await engine::seconds(2);
    }
    for (int i = 0; inside(i, _RewardedAdUnit.size()); ++i) {
        RequestAndLoadRewardedAd(i);
        co_await engine::seconds(2);
    }
    for (int i = 0; inside(i, _RewardedInterstitalAdUnit.size()); ++i) {
        RequestAndLoadRewarded_InterstitalAd(i);
        co_await engine::seconds(2);
    }
    co_await engine::nextFrame();
}

// ---------------------------------------------------------------- banners

void AdmobManager::LoadAndShow_BannerAd(int index) {
    PrintStatus("_Banner LoadAndShow called ");
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_BannerAdUnit.empty())
        return PrintStatus("_BannerAdUnit " + num(index) + " is Null");
    if (!inside(index, _bannerViews.size()))
        return PrintStatus("Index for _bannerViews " + num(index) + " is Out of Bound");
    auto& slot = _bannerViews.at(static_cast<std::size_t>(index));
    if (slot)
        return PrintStatus("returning Because _bannerViews[index] " + slot->text() + "is not null");
    if (!inside(index, _BannerAdUnit.size()))
        return PrintStatus("_BannerAdUnit " + num(index) + " is Null");

    _bannerAd& unit = _BannerAdUnit.at(static_cast<std::size_t>(index));
    auto view = BannerView::create(idAt(_BannerAdId, index), unit._AdSize(), unit._AdPosition);
    slot = view;
    Ref<AdmobManager> self(this);
    const int i = index;
    view->onBannerAdLoaded = [self, i] {
        if (auto* m = self.get())
            m->bannerLoadedEvent(i);
    };
    view->onBannerAdLoadFailed = [self, i](const LoadAdError& error) {
        if (auto* m = self.get()) {
            setFlag(m->_bannerLoaded, i, false);
            m->PrintStatus("_bannerViews " + num(i) + " Banner ad failed to load with error: " + error.message);
        }
    };
    view->onAdPaid = [self, i](const AdValue& value) {
        if (auto* m = self.get()) {
            const std::string& id = idAt(m->_BannerAdId, i);
            m->revenue(value, "Banner", id, ", Formate = Banner, Banner Ad Id = " + id);
        }
    };
    view->onAdImpressionRecorded = [] {};
    view->onAdClicked = [self, i] {
        if (auto* m = self.get())
            m->PrintStatus("_bannerViews " + num(i) + " Banner ad recorded a click.");
    };
    view->onAdFullScreenContentOpened = [self, i] {
        if (auto* m = self.get())
            m->PrintStatus("_bannerViews " + num(i) + " Banner view full screen content opened.");
    };
    view->onAdFullScreenContentClosed = [self, i] {
        if (auto* m = self.get())
            m->PrintStatus("_bannerViews " + num(i) + " Banner view full screen content closed.");
    };
    view->loadAd(AdRequest{});
}

void AdmobManager::bannerLoadedEvent(int index) {
    setFlag(_bannerLoaded, index, true);
    // The game hid the banner while it loaded: it stays hidden.
    if (!flag(_bannerShowing, index))
        Hide_BannerAd(index);
}

bool AdmobManager::CanShowBanner(int index) {
    PrintStatus("_Banner Show called");
    if (lowRam) {
        PrintStatus("LowRAM");
        return false;
    }
    if (_BannerAdUnit.empty()) {
        PrintStatus("_BannerAdUnit is Null");
        return false;
    }
    if (!inside(index, _bannerViews.size())) {
        PrintStatus("_bannerViews " + num(index) + " is Out of bound");
        return false;
    }
    if (blank(idAt(_BannerAdId, index))) {
        PrintStatus("_BannerAdId is IsNullOrWhiteSpace");
        return false;
    }
    if (flag(_bannerShowingForAllADs, index)) {
        PrintStatus("_bannerShowingForAllADs Trueis true");
        return false;
    }
    PrintStatus("_bannerViews " + num(index) + " CanShowBanner is returned true");
    return true;
}

bool AdmobManager::CanHideBanner(int index) {
    if (lowRam) {
        PrintStatus("LowRAM");
        return false;
    }
    if (_BannerAdUnit.empty()) {
        PrintStatus("_BannerAdUnit is Null");
        return false;
    }
    if (!inside(index, _bannerViews.size())) {
        PrintStatus("_bannerViews " + num(index) + " is Out of bound");
        return false;
    }
    if (blank(idAt(_BannerAdId, index))) {
        PrintStatus("_BannerAdId is IsNullOrWhiteSpace");
        return false;
    }
    PrintStatus("_bannerViews " + num(index) + " CanHideBanner is returned true");
    return true;
}

void AdmobManager::Show_BannerAd(int index) {
    if (!CanShowBanner(index))
        return PrintStatus("_bannerShowingForAllADs is true");
    const auto& view = _bannerViews.at(static_cast<std::size_t>(index));
    if (view && flag(_bannerLoaded, index)) {
        view->show();
        setFlag(_bannerShowing, index, true);
        const std::string& id = idAt(_BannerAdId, index);
        engine::gameanalytics::newAdEvent(engine::GAAdAction::Show, engine::GAAdType::Banner, "ADMOB", " _BannerAdId " + id);
        logFirebase("Ad Action = Show", ", Ad Type = Banner ", ", Formate = Banner, Banner Ad Id = " + id);
        return;
    }
    // Not loaded yet: the banner puts itself up when it loads; one still loading is left to finish.
    setFlag(_bannerShowing, index, true);
    LoadAndShow_BannerAd(index);
}

void AdmobManager::Hide_BannerAd(int index) {
    PrintStatus("_Banner Hide called");
    if (!CanHideBanner(index))
        return;
    if (const auto& view = _bannerViews.at(static_cast<std::size_t>(index)))
        view->hide();
    setFlag(_bannerShowing, index, false);
    setFlag(_bannerShowingForAllADs, index, false);
}

void AdmobManager::Hide_BannerAdForADs(int index) {
    PrintStatus("_Banner Hide called");
    if (!CanHideBanner(index))
        return;
    if (const auto& view = _bannerViews.at(static_cast<std::size_t>(index)))
        view->hide();
    setFlag(_bannerShowing, index, false);
}

void AdmobManager::Destroy_BannerAd(int index) {
    PrintStatus("_Banner Destroy Called");
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_BannerAdUnit.empty())
        return PrintStatus("_BannerAdUnit " + num(index) + " is Null");
    if (!inside(index, _bannerViews.size()))
        return PrintStatus("_bannerViews " + num(index) + " is Out of bound");
    auto& view = _bannerViews.at(static_cast<std::size_t>(index));
    if (view)
        view->destroy();
    view.reset();
    setFlag(_bannerLoaded, index, false);
    setFlag(_bannerShowing, index, false);
    setFlag(_bannerShowingForAllADs, index, false);
}

void AdmobManager::HideActiveBanners() {
    PrintStatus("HideActiveBanners");
    for (auto id : showBanners_) stopSequence(id);
    showBanners_.clear();
    if (!bannerListsBuilt_)
        return PrintStatus("_BannerAdId is null");
    for (int i = 0; inside(i, _bannerShowing.size()); ++i) {
        if (!flag(_bannerShowing, i))
            continue;
        setFlag(_bannerShowingForAllADs, i, true);
        Hide_BannerAdForADs(i);
    }
}

void AdmobManager::ShowActiveBanners() {
    std::erase_if(showBanners_, [](const engine::SequenceId& id) { return !id; });
    if (auto id = startSequence(ShowActiveBanners_Co(), "ShowActiveBanners_Co"))
        showBanners_.push_back(id);
}

engine::Sequence AdmobManager::ShowActiveBanners_Co() {
    // Real time: banners come back even while the game is paused at time scale 0.
    co_await engine::realSeconds(0.5);
    if (AnyFullScreenAdShowing()) {
        PrintStatus("AnyFullScreenAdShowing returned False, means Full Screen Already Active");
        co_return;
    }
    for (int i = 0; inside(i, _bannerShowingForAllADs.size()); ++i) {
        if (!flag(_bannerShowingForAllADs, i))
            continue;
        setFlag(_bannerShowingForAllADs, i, false);
        Show_BannerAd(i);
    }
}

// ---------------------------------------------------------------- interstitials

void AdmobManager::RequestAndLoadInterstitialAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_InterstitialAdUnit.empty())
        return;
    if (!inside(index, InterstitialAdId.size()))
        return PrintStatus("_interstitialAd " + num(index) + " is Out of bound");
    clearSlot(_interstitialAd, index);
    Ref<AdmobManager> self(this);
    const int i = index;
    InterstitialAd::load(
        idAt(InterstitialAdId, index), AdRequest{},
        [self, i](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error) {
            auto* m = self.get();
            if (!m)
                return;
            if (error)
                return m->PrintStatus("Interstitial ad " + num(i) + " failed to load an ad with error : " + error->text());
            if (!ad)
                return m->PrintStatus("Unexpected error: Interstitial ad  " + num(i) +
                                      " load event fired with null ad and null error.");
            m->interstitialLoaded(i, std::move(ad));
        });
}

void AdmobManager::interstitialLoaded(int i, std::shared_ptr<InterstitialAd> ad) {
    if (!inside(i, _interstitialAd.size()))
        return;
    _interstitialAd.at(static_cast<std::size_t>(i)) = ad;
    Ref<AdmobManager> self(this);
    ad->onAdPaid = [self, i](const AdValue& value) {
        if (auto* m = self.get()) {
            const std::string& id = idAt(m->InterstitialAdId, i);
            m->revenue(value, "InterStitial ad id", id, ", Formate = AppOpen, _AppOpenAdUnit Id = " + id);
        }
    };
    ad->onAdClicked = [self, i] {
        if (auto* m = self.get())
            m->PrintStatus("Interstitial ad " + num(i) + "was clicked.");
    };
    ad->onAdFullScreenContentOpened = [self] {
        if (auto* m = self.get()) {
            m->isShowingInterstitial = true;
            engine::gameanalytics::newAdEvent(engine::GAAdAction::Show, engine::GAAdType::Interstitial, "Admob",
                                              "<InterStitial>");
        }
    };
    ad->onAdFullScreenContentClosed = [self, i] {
        if (auto* m = self.get()) {
            m->RequestAndLoadInterstitialAd(i);
            m->PrintStatus("Interstitial ad " + num(i) + " full screen content closed. ");
            m->isShowingInterstitial = false;
            m->FullScreenAd_Closed.invoke();
        }
    };
    ad->onAdFullScreenContentFailed = [self, i](const AdError& error) {
        if (auto* m = self.get()) {
            m->RequestAndLoadInterstitialAd(i);
            m->PrintStatus("Interstitial ad " + num(i) + " failed to open full screen content with error : " + error.text());
            m->isShowingInterstitial = false;
            m->FullScreenAd_Closed.invoke();
        }
    };
}

void AdmobManager::ShowInterstitialAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_InterstitialAdUnit.empty())
        return PrintStatus("_InterstitialAdUnit is Null");
    if (AnyFullScreenAdShowing())
        return PrintStatus("AnyFullScreenAdShowing == true");
    if (!inside(index, _interstitialAd.size()))
        return PrintStatus("Interstitial Ad " + num(index) + " is Out of bound");
    if (ready(_interstitialAd, index)) {
        _interstitialAd.at(static_cast<std::size_t>(index))->show();
        isShowingInterstitial = true;
        FullScreenAd_Shown.invoke();
        return;
    }
    RequestAndLoadInterstitialAd(index);
    PrintStatus("Interstitial ad " + num(index) + " is not ready yet.");
}

void AdmobManager::DestroyInterstitialAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_InterstitialAdUnit.empty())
        return PrintStatus("_InterstitialAdUnit is Null");
    clearSlot(_interstitialAd, index);
}

// ---------------------------------------------------------------- rewarded videos

void AdmobManager::RequestAndLoadRewardedAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_RewardedAdUnit.empty())
        return PrintStatus("_RewardedAdUnit is Null");
    if (!inside(index, RewardedAdId.size()))
        return PrintStatus("Rewarded Ad " + num(index) + " is Out of bound");
    clearSlot(_rewardedAd, index);
    Ref<AdmobManager> self(this);
    const int i = index;
    RewardedAd::load(idAt(RewardedAdId, index), AdRequest{},
                     [self, i](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error) {
                         auto* m = self.get();
                         if (!m)
                             return;
                         if (error)
                             return m->PrintStatus("Rewarded ad failed to load an ad with error : " + error->text());
                         if (!ad)
                             return m->PrintStatus("Unexpected error: Rewarded load event fired with null ad and null error.");
                         m->rewardedLoaded(i, std::move(ad));
                     });
}

void AdmobManager::rewardedLoaded(int i, std::shared_ptr<RewardedAd> ad) {
    if (!inside(i, _rewardedAd.size()))
        return;
    _rewardedAd.at(static_cast<std::size_t>(i)) = ad;
    Ref<AdmobManager> self(this);
    ad->onAdPaid = [self, i](const AdValue& value) {
        if (auto* m = self.get()) {
            const std::string& id = idAt(m->RewardedAdId, i);
            m->revenue(value, "Rewarded", id, ", Formate = Rewarded video, Rewarded Ad Id = " + id);
        }
    };
    ad->onAdClicked = [self] {
        if (auto* m = self.get())
            m->PrintStatus("Rewarded ad was clicked.");
    };
    ad->onAdFullScreenContentOpened = [self] {
        if (auto* m = self.get()) {
            m->isShowingRewarded = true;
            m->PrintStatus("Rewarded ad full screen content opened.");
            engine::gameanalytics::newAdEvent(engine::GAAdAction::Show, engine::GAAdType::RewardedVideo, "Admob", "<RewardedAd>");
        }
    };
    ad->onAdFullScreenContentClosed = [self, i] {
        if (auto* m = self.get()) {
            m->isShowingRewarded = false;
            m->FullScreenAd_Closed.invoke();
            m->RequestAndLoadRewardedAd(i);
            m->PrintStatus("Rewarded ad full screen content closed.");
            // Sent on every close, whether or not the reward was earned.
            engine::gameanalytics::newAdEvent(engine::GAAdAction::RewardReceived, engine::GAAdType::RewardedVideo, "Admob",
                                              "<RewardedAd>");
        }
    };
    ad->onAdFullScreenContentFailed = [self, i](const AdError& error) {
        if (auto* m = self.get()) {
            m->isShowingRewarded = false;
            m->FullScreenAd_Closed.invoke();
            m->RequestAndLoadRewardedAd(i);
            m->PrintStatus("Rewarded ad failed to open full screen content with error : " + error.text());
        }
    };
}

void AdmobManager::ShowRewardedAd(int index, Callback _reward, Callback _failed) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_RewardedAdUnit.empty())
        return PrintStatus("_RewardedAdUnit is Null");
    if (AnyFullScreenAdShowing())
        return PrintStatus("AnyFullScreenAdShowing == true");
    if (!inside(index, _rewardedAd.size())) {
        if (_failed)
            _failed();
        return;
    }
    if (ready(_rewardedAd, index)) {
        _rewardedAd.at(static_cast<std::size_t>(index))->show([_reward](const Reward&) {
            if (_reward)
                _reward();
        });
        isShowingRewarded = true;
        FullScreenAd_Shown.invoke();
        return;
    }
    if (_failed)
        _failed();
    RequestAndLoadRewardedAd(index);
}

void AdmobManager::DestroyRewardedlAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_RewardedAdUnit.empty())
        return PrintStatus("_RewardedAdUnit is Null");
    clearSlot(_rewardedAd, index);
}

// ---------------------------------------------------------------- rewarded interstitials

void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_RewardedInterstitalAdUnit.empty())
        return PrintStatus("_RewardedInterstitalAdUnit is Null");
    if (!inside(index, RewardedInterstitialAdId.size()))
        return;
    clearSlot(_rewardedInterstitialAd, index);
    Ref<AdmobManager> self(this);
    const int i = index;
    RewardedInterstitialAd::load(
        idAt(RewardedInterstitialAdId, index), AdRequest{},
        [self, i](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<LoadAdError> error) {
            auto* m = self.get();
            if (!m)
                return;
            if (error)
                return m->PrintStatus("RewardedInterstital ad failed to load with error: " + error->message);
            if (!ad)
                return m->PrintStatus("RewardedInterstital ad failed to load.");
            m->rewardedInterstitialLoaded(i, std::move(ad));
        });
}

void AdmobManager::rewardedInterstitialLoaded(int i, std::shared_ptr<RewardedInterstitialAd> ad) {
    if (!inside(i, _rewardedInterstitialAd.size()))
        return;
    _rewardedInterstitialAd.at(static_cast<std::size_t>(i)) = ad;
    Ref<AdmobManager> self(this);
    ad->onAdPaid = [self, i](const AdValue& value) {
        if (auto* m = self.get()) {
            const std::string& id = idAt(m->RewardedInterstitialAdId, i);
            m->revenue(value, "RewardedInterstital ", id, ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = " + id);
        }
    };
    ad->onAdClicked = [self] {
        if (auto* m = self.get())
            m->PrintStatus("Rewarded interstitial ad was clicked.");
    };
    ad->onAdFullScreenContentOpened = [self] {
        if (auto* m = self.get()) {
            m->isShowingRewardedInterstitial = true;
            m->PrintStatus("Rewarded interstitial ad full screen content opened.");
            engine::gameanalytics::newAdEvent(engine::GAAdAction::Show, engine::GAAdType::RewardedVideo, "Admob",
                                              "<Rewarded_InterstitialAd>");
        }
    };
    ad->onAdFullScreenContentClosed = [self, i] {
        if (auto* m = self.get()) {
            m->isShowingRewardedInterstitial = false;
            m->FullScreenAd_Closed.invoke();
            m->RequestAndLoadRewarded_InterstitalAd(i);
            m->PrintStatus("Rewarded interstitial ad full screen content closed.");
            engine::gameanalytics::newAdEvent(engine::GAAdAction::RewardReceived, engine::GAAdType::RewardedVideo, "Admob",
                                              "<Rewarded_InterstitialAd>");
        }
    };
    ad->onAdFullScreenContentFailed = [self, i](const AdError& error) {
        if (auto* m = self.get()) {
            m->isShowingRewardedInterstitial = false;
            m->FullScreenAd_Closed.invoke();
            m->RequestAndLoadRewarded_InterstitalAd(i);
            m->PrintStatus("Rewarded interstitial ad failed to open full screen content with error : " + error.text());
        }
    };
}

void AdmobManager::ShowRewardedInterstitalAd(int index, Callback _reward, Callback _failed) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_RewardedInterstitalAdUnit.empty())
        return PrintStatus("_RewardedInterstitalAdUnit is Null");
    if (AnyFullScreenAdShowing())
        return PrintStatus("AnyFullScreenAdShowing == true");
    if (!inside(index, _rewardedInterstitialAd.size())) {
        if (_failed)
            _failed();
        RequestAndLoadRewarded_InterstitalAd(index);
        return PrintStatus("Rewarded_Interstitalad is not ready yet, failed.");
    }
    if (ready(_rewardedInterstitialAd, index)) {
        _rewardedInterstitialAd.at(static_cast<std::size_t>(index))->show([_reward](const Reward&) {
            if (_reward)
                _reward();
        });
        isShowingRewardedInterstitial = true;
        FullScreenAd_Shown.invoke();
        const std::string& id = idAt(RewardedInterstitialAdId, index);
        engine::gameanalytics::newAdEvent(engine::GAAdAction::Show, engine::GAAdType::RewardedVideo, "ADMOB",
                                          " RewardedInterstitialAdId " + id);
        logFirebase("Ad Action = Show", ", Ad Type = Banner ", ", RewardedInterstitial Ad Id = " + id);
        return;
    }
    if (_failed)
        _failed();
    RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::DestroyRewarded_InterstitalAd(int index) {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_RewardedInterstitalAdUnit.empty())
        return PrintStatus("_RewardedInterstitalAdUnit is Null");
    clearSlot(_rewardedInterstitialAd, index);
}

// ---------------------------------------------------------------- app-open ad

double AdmobManager::now() const {
    return engine::time().unscaledTime;
}

void AdmobManager::setCover(bool on) const {
    if (auto* facade = AdsController::Instance.get())
        if (auto* cover = facade->BlackBackgroundImage.get())
            cover->setActive(on);
}

void AdmobManager::LoadAppOpenAd() {
    PrintStatus("Loading app open ad.");
    if (lowRam)
        return PrintStatus("LowRAM");
    if (!CanShowAppOpen)
        return PrintStatus("CanShowAppOpen =false");
    Ref<AdmobManager> self(this);
    AppOpenAd::load(_AppOpenAdId, AdRequest{}, [self](std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error) {
        auto* m = self.get();
        if (!m)
            return;
        if (error)
            return m->PrintStatus("App open ad failed to load an ad with error : " + error->text());
        if (!ad)
            return m->PrintStatus("Unexpected error: App open ad load event fired with  null ad and null error.");
        m->appOpenLoaded(std::move(ad));
    });
}

void AdmobManager::appOpenLoaded(std::shared_ptr<AppOpenAd> ad) {
    PrintStatus("App open ad loaded ");
    _appOpenAd = ad;  // a held one is simply replaced
    _expireTime = now() + TIMEOUT;
    RegisterEventHandlers(ad);
    if (CanShowAppopenAtStartup) {
        ShowAppOpenAdIfAvailable();
        CanShowAppopenAtStartup = false;
    }
}

void AdmobManager::appOpenGone() {
    isShowingAppopen = false;
    FullScreenAd_Closed.invoke();
    LoadAppOpenAd();
}

void AdmobManager::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad) {
    if (!ad)
        return;
    Ref<AdmobManager> self(this);
    ad->onAdPaid = [self](const AdValue& value) {
        if (auto* m = self.get())
            m->revenue(value, "AppOpen ", m->_AppOpenAdId, ", Formate = AppOpen, _AppOpen AdId = " + m->_AppOpenAdId);
    };
    ad->onAdImpressionRecorded = [self] {
        if (auto* m = self.get())
            m->PrintStatus("App open ad recorded an impression.");
    };
    ad->onAdClicked = [self] {
        if (auto* m = self.get())
            m->PrintStatus("App open ad was clicked.");
    };
    ad->onAdFullScreenContentOpened = [self] {
        if (auto* m = self.get()) {
            m->isShowingAppopen = true;
            m->setCover(true);
            m->PrintStatus("App open ad full screen content opened.");
        }
    };
    ad->onAdFullScreenContentClosed = [self] {
        if (auto* m = self.get()) {
            m->appOpenGone();
            m->PrintStatus("App open ad full screen content closed.");
        }
    };
    ad->onAdFullScreenContentFailed = [self](const AdError& error) {
        if (auto* m = self.get()) {
            m->appOpenGone();
            m->PrintStatus("App open ad failed to open full screen content with error : " + error.text());
        }
    };
}

void AdmobManager::ShowAppOpenAdIfAvailable() {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (!CanShowAppOpen)
        return PrintStatus("CanShowAppOpen =false");
    if (AnyFullScreenAdShowing())
        return PrintStatus("AnyFullScreenAdShowing == true");
    // Only a held ad can expire; before the first load there is simply nothing to show.
    if (_appOpenAd && now() > _expireTime) {
        DestroyAppOpenAd();
        PrintStatus("DateTime.Now > _expireTime ");
        LoadAppOpenAd();
        return;
    }
    if (_appOpenAd && _appOpenAd->canShowAd() && now() < _expireTime) {
        setCover(true);
        isShowingAppopen = true;
        FullScreenAd_Shown.invoke();
        startSequence(AppOpenAdShow_Co(), "AppOpenAdShow_Co");
        PrintStatus("Showing app open ad.");
        return;
    }
    isShowingAppopen = false;
    LoadAppOpenAd();
    PrintStatus("App open ad is not ready yet.");
}

engine::Sequence AdmobManager::AppOpenAdShow_Co() {
    co_await engine::realSeconds(0.3);
    if (_appOpenAd && _appOpenAd->canShowAd()) {
        _appOpenAd->show();
        co_return;
    }
    // The ad went while the cover was up: treat it as a failed show so nothing stays blocked.
    appOpenGone();
}

void AdmobManager::DestroyAppOpenAd() {
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_appOpenAd) {
        PrintStatus("Destroying app open ad.");
        _appOpenAd->destroy();
        _appOpenAd.reset();
    }
}

void AdmobManager::OnAppStateChanged(AppState state) {
    if (lowRam)
        return PrintStatus("LowRAM");
    PrintStatus("App State changed to : " + std::string(appStateName(state)));
    if (state == AppState::Foreground)
        ShowAppOpenAdIfAvailable();
}

// ---------------------------------------------------------------- shared

bool AdmobManager::AnyFullScreenAdShowing() const {
    return isShowingAppopen || isShowingInterstitial || isShowingRewarded || isShowingRewardedInterstitial;
}

void AdmobManager::PrintStatus(const std::string& _string, bool /*errorLog*/) const {
    if (auto* facade = AdsController::Instance.get(); facade && facade->DebugMode)
        engine::debugLog(_string);
}

void AdmobManager::logFirebase(const std::string& name, const std::string& parameter, const std::string& value) const {
    // Without a handler the event goes nowhere, as it does before Firebase is ready.
    if (auto* handler = FirebaseAnalyticsHandler::Instance.get())
        handler->LogFirebaseEvent(name, parameter, value);
}

void AdmobManager::revenue(const AdValue& value, const char* itemType, const std::string& itemId,
                           const std::string& firebaseValue) const {
    // The low 32 bits of the micro-units, read as a signed number.
    const auto amount = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.valueMicros)));
    engine::gameanalytics::newBusinessEvent(value.currencyCode, amount, itemType, itemId, "");
    logFirebase("adValue.CurrencyCode = " + value.currencyCode, ", adValue.Value = " + std::to_string(amount), firebaseValue);
}

// ---------------------------------------------------------------- checked reads

bool AdmobManager::bannerLoaded(int index) const {
    return flag(_bannerLoaded, index);
}
bool AdmobManager::bannerShowing(int index) const {
    return flag(_bannerShowing, index);
}
void AdmobManager::setBannerShowing(int index, bool showing) {
    setFlag(_bannerShowing, index, showing);
}
bool AdmobManager::interstitialHeld(int index) const {
    return held(_interstitialAd, index);
}
bool AdmobManager::interstitialReady(int index) const {
    return ready(_interstitialAd, index);
}
bool AdmobManager::rewardedHeld(int index) const {
    return held(_rewardedAd, index);
}
bool AdmobManager::rewardedReady(int index) const {
    return ready(_rewardedAd, index);
}
bool AdmobManager::rewardedInterstitialHeld(int index) const {
    return held(_rewardedInterstitialAd, index);
}
bool AdmobManager::rewardedInterstitialReady(int index) const {
    return ready(_rewardedInterstitialAd, index);
}

BannerVisibility AdmobManager::bannerVisibility(int index) const {
    auto* slot = slotAt(_bannerViews, index);
    if (!slot || !*slot)
        return BannerVisibility::none;
    return (*slot)->isVisible() ? BannerVisibility::visible : BannerVisibility::hidden;
}

BannerVisibility bannerVisibility(int index) {
    auto* facade = AdsController::Instance.get();
    auto* manager = facade ? facade->_admobManager.get() : nullptr;
    return manager ? manager->bannerVisibility(index) : BannerVisibility::none;
}

// ---------------------------------------------------------------- registry

void AdmobManager::describe(engine::TypeBuilder<AdmobManager>& t) {
    t.field("_TestMode", &AdmobManager::_TestMode)
        .field("FullScreenAd_Shown", &AdmobManager::FullScreenAd_Shown)
        .field("FullScreenAd_Closed", &AdmobManager::FullScreenAd_Closed)
        .field("StopShowingAdsOnLowEndDevices", &AdmobManager::StopShowingAdsOnLowEndDevices)
        .field("minRamSize_GB", &AdmobManager::minRamSize_GB)
        .field("deviceRam", &AdmobManager::deviceRam)
        .field("lowRam", &AdmobManager::lowRam)
        .field("_VideoAdsSoundVolume", &AdmobManager::_VideoAdsSoundVolume)
        .staticField("_isInitialized", &AdmobManager::_isInitialized, InitState::unset)
        .field("_consentController", &AdmobManager::_consentController)
        .field("_BannerAdId", &AdmobManager::_BannerAdId)
        .field("_BannerAdUnit", &AdmobManager::_BannerAdUnit)
        .field("InterstitialAdId", &AdmobManager::InterstitialAdId)
        .field("isShowingInterstitial", &AdmobManager::isShowingInterstitial)
        .field("_InterstitialAdUnit", &AdmobManager::_InterstitialAdUnit)
        .field("RewardedAdId", &AdmobManager::RewardedAdId)
        .field("isShowingRewarded", &AdmobManager::isShowingRewarded)
        .field("_RewardedAdUnit", &AdmobManager::_RewardedAdUnit)
        .field("RewardedInterstitialAdId", &AdmobManager::RewardedInterstitialAdId)
        .field("isShowingRewardedInterstitial", &AdmobManager::isShowingRewardedInterstitial)
        .field("_RewardedInterstitalAdUnit", &AdmobManager::_RewardedInterstitalAdUnit)
        .field("_AppOpenAdId", &AdmobManager::_AppOpenAdId)
        .field("isShowingAppopen", &AdmobManager::isShowingAppopen)
        .field("CanShowAppOpen", &AdmobManager::CanShowAppOpen)
        .field("CanShowAppopenAtStartup", &AdmobManager::CanShowAppopenAtStartup)
        .field("SecondsLimitToShowAppOpen", &AdmobManager::SecondsLimitToShowAppOpen)
        .field("_AppOpenAdUnit", &AdmobManager::_AppOpenAdUnit)
        .method("Start_Banner", &AdmobManager::Start_Banner)
        .method("Start_Interstitial", &AdmobManager::Start_Interstitial)
        .method("Start_Rewarded", &AdmobManager::Start_Rewarded)
        .method("Start_RewardedInterstitial", &AdmobManager::Start_RewardedInterstitial)
        .method("Start_AppOpen", &AdmobManager::Start_AppOpen)
        .method("Start_UserConsent", &AdmobManager::Start_UserConsent)
        .method("InitializeTesselConsent", &AdmobManager::InitializeTesselConsent)
        .method("InitializeTessel", &AdmobManager::InitializeTessel)
        .method("LoadAndShow_BannerAd", &AdmobManager::LoadAndShow_BannerAd)
        .method("Show_BannerAd", &AdmobManager::Show_BannerAd)
        .method("Hide_BannerAd", &AdmobManager::Hide_BannerAd)
        .method("Hide_BannerAdForADs", &AdmobManager::Hide_BannerAdForADs)
        .method("Destroy_BannerAd", &AdmobManager::Destroy_BannerAd)
        .method("CanShowBanner", &AdmobManager::CanShowBanner)
        .method("CanHideBanner", &AdmobManager::CanHideBanner)
        .method("HideActiveBanners", &AdmobManager::HideActiveBanners)
        .method("ShowActiveBanners", &AdmobManager::ShowActiveBanners)
        .method("RequestAndLoadInterstitialAd", &AdmobManager::RequestAndLoadInterstitialAd)
        .method("ShowInterstitialAd", &AdmobManager::ShowInterstitialAd)
        .method("DestroyInterstitialAd", &AdmobManager::DestroyInterstitialAd)
        .method("RequestAndLoadRewardedAd", &AdmobManager::RequestAndLoadRewardedAd)
        .method("DestroyRewardedlAd", &AdmobManager::DestroyRewardedlAd)
        .method("RequestAndLoadRewarded_InterstitalAd", &AdmobManager::RequestAndLoadRewarded_InterstitalAd)
        .method("DestroyRewarded_InterstitalAd", &AdmobManager::DestroyRewarded_InterstitalAd)
        .method("LoadAppOpenAd", &AdmobManager::LoadAppOpenAd)
        .method("ShowAppOpenAdIfAvailable", &AdmobManager::ShowAppOpenAdIfAvailable)
        .method("DestroyAppOpenAd", &AdmobManager::DestroyAppOpenAd)
        .sequence("StartSecond", &AdmobManager::StartSecond)
        .sequence("InitiliazeAdUnits", &AdmobManager::InitiliazeAdUnits)
        .sequence("ShowActiveBanners_Co", &AdmobManager::ShowActiveBanners_Co)
        .sequence("AppOpenAdShow_Co", &AdmobManager::AppOpenAdShow_Co);
}

}  // namespace busline
