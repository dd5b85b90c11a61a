// The ad manager, in this order: small helpers; the four full-screen formats' tables
// (kInterstitial, kRewarded, kRewardedInterstitial, kAppOpen), which FullScreenSlot runs;
// start-up and the id lists; consent and the SDK's initialisation; banners; the app-open
// ad's delayed show and app-state changes; revenue and Firebase reports; checked reads;
// the registry's fields and operations.
#include "ads/admob_manager.h"

#include <algorithm>
#include <array>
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

// An empty list has no valid index, and the end itself is refused: with n = 3, indexes 0 to 2 pass
// while 3 and -1 fail. The sign is tested before the cast because a negative int would turn into a
// huge unsigned number.
bool inside(int i, std::size_t n) {
    return i >= 0 && static_cast<std::size_t>(i) < n;
}

std::string trim(const std::string& s) {
    // std::isspace is undefined for a negative value other than EOF, so the lambda takes unsigned
    // char and keeps bytes above 127 in range.
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), isSpace);
    // base() turns the reverse iterator into the position just past the last non-space character.
    // For "  ab " b is at 2 and e at 4, which gives "ab". For a string of spaces alone b is the
    // end and e the beginning, so the b < e test below yields an empty string instead of an
    // inverted range.
    auto e = std::find_if_not(s.rbegin(), s.rend(), isSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

// The result has one entry per unit, in the same order, so index i means the same unit in both
// lists. A blank id is kept as an empty string rather than skipped, since skipping it would shift
// the indexes after it. Test mode replaces the ids but keeps their number.
template <class Unit>
std::vector<std::string> idsOf(const std::vector<Unit>& units, bool testMode, std::string_view testId) {
    std::vector<std::string> ids;
    ids.reserve(units.size());
    for (const auto& u : units) ids.push_back(testMode ? std::string(testId) : trim(u.ANDROID));
    return ids;
}

// Returns a reference, so the fallback for a bad index has to be a static string that outlives the
// call. A reference into the list stays good only until that list is rebuilt.
const std::string& idAt(const std::vector<std::string>& ids, int i) {
    static const std::string none;
    return inside(i, ids.size()) ? ids[static_cast<std::size_t>(i)] : none;
}

// Points at the shared_ptr itself, so a caller can tell a bad index (nullptr) from a valid slot
// that holds nothing (a pointer to an empty shared_ptr).
template <class T>
const std::shared_ptr<T>* slotAt(const std::vector<std::shared_ptr<T>>& slots, int i) {
    return inside(i, slots.size()) ? &slots[static_cast<std::size_t>(i)] : nullptr;
}

// A bad index reads as false, the same answer as a flag that is not set, so callers that must tell
// the two apart check the range themselves.
bool flag(const std::vector<bool>& flags, int i) {
    return inside(i, flags.size()) && flags.at(static_cast<std::size_t>(i));
}

// A write outside the list is dropped without a word. Ad callbacks arrive later with a stored
// index and rely on this if the list has since become shorter.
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

// ---- the four full-screen formats: their fields, lines and analytics words ----

const FullScreenFormat kInterstitial{
    .kind = fullScreenKind<InterstitialAd>(),
    .showing = &AdmobManager::isShowingInterstitial,
    .ids = [](const AdmobManager& m) { return std::span<const std::string>(m.InterstitialAdId); },
    .units = [](const AdmobManager& m) { return m._InterstitialAdUnit.size(); },
    .badIndexOnLoad = "_interstitialAd {i} is Out of bound",
    .loadFailed = "Interstitial ad {i} failed to load an ad with error : {error}",
    .loadedNothing = "Unexpected error: Interstitial ad  {i} load event fired with null ad and null error.",
    .clicked = "Interstitial ad {i}was clicked.",
    .closed = "Interstitial ad {i} full screen content closed. ",
    .openFailed = "Interstitial ad {i} failed to open full screen content with error : {error}",
    .noUnits = "_InterstitialAdUnit is Null",
    .badIndexOnShow = "Interstitial Ad {i} is Out of bound",
    .notReady = "Interstitial ad {i} is not ready yet.",
    .revenueItem = "InterStitial ad id",
    .revenueFirebase = ", Formate = AppOpen, _AppOpenAdUnit Id = ",
    .adType = engine::GAAdType::Interstitial,
    .adWord = "<InterStitial>",
    .reportsCloseFirst = true,
};

// The ids function hands out a span over the manager's own vector, not a copy, so a span must not
// be kept across Start_Rewarded, which replaces that vector. The units function counts the scene's
// records instead; the two numbers agree once Start_Rewarded has run.
const FullScreenFormat kRewarded{
    .kind = fullScreenKind<RewardedAd>(),
    .showing = &AdmobManager::isShowingRewarded,
    .ids = [](const AdmobManager& m) { return std::span<const std::string>(m.RewardedAdId); },
    .units = [](const AdmobManager& m) { return m._RewardedAdUnit.size(); },
    .noUnitsOnLoad = "_RewardedAdUnit is Null",
    .badIndexOnLoad = "Rewarded Ad {i} is Out of bound",
    .loadFailed = "Rewarded ad failed to load an ad with error : {error}",
    .loadedNothing = "Unexpected error: Rewarded load event fired with null ad and null error.",
    .clicked = "Rewarded ad was clicked.",
    .opened = "Rewarded ad full screen content opened.",
    .closed = "Rewarded ad full screen content closed.",
    .openFailed = "Rewarded ad failed to open full screen content with error : {error}",
    .noUnits = "_RewardedAdUnit is Null",
    .revenueItem = "Rewarded",
    .revenueFirebase = ", Formate = Rewarded video, Rewarded Ad Id = ",
    .adType = engine::GAAdType::RewardedVideo,
    .adWord = "<RewardedAd>",
    .rewardOnClose = true,
};

// Reports under GAAdType::RewardedVideo, the same type as kRewarded, so in the analytics the two
// formats are told apart by their words and not by the type.
const FullScreenFormat kRewardedInterstitial{
    .kind = fullScreenKind<RewardedInterstitialAd>(),
    .showing = &AdmobManager::isShowingRewardedInterstitial,
    .ids = [](const AdmobManager& m) { return std::span<const std::string>(m.RewardedInterstitialAdId); },
    .units = [](const AdmobManager& m) { return m._RewardedInterstitalAdUnit.size(); },
    .noUnitsOnLoad = "_RewardedInterstitalAdUnit is Null",
    .loadFailed = "RewardedInterstital ad failed to load with error: {message}",
    .loadedNothing = "RewardedInterstital ad failed to load.",
    .clicked = "Rewarded interstitial ad was clicked.",
    .opened = "Rewarded interstitial ad full screen content opened.",
    .closed = "Rewarded interstitial ad full screen content closed.",
    .openFailed = "Rewarded interstitial ad failed to open full screen content with error : {error}",
    .noUnits = "_RewardedInterstitalAdUnit is Null",
    .badIndexOnShow = "Rewarded_Interstitalad is not ready yet, failed.",
    .revenueItem = "RewardedInterstital ",
    .revenueFirebase = ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = ",
    .adType = engine::GAAdType::RewardedVideo,
    .adWord = "<Rewarded_InterstitialAd>",
    .rewardOnClose = true,
    .shownWord = " RewardedInterstitialAdId ",
    .shownFirebase = ", RewardedInterstitial Ad Id = ",
};

// One unit, no index: its place is 0.
const FullScreenFormat kAppOpen{
    .kind = fullScreenKind<AppOpenAd>(),
    .showing = &AdmobManager::isShowingAppopen,
    .ids = [](const AdmobManager& m) { return std::span<const std::string>(&m._AppOpenAdId, 1); },
    .units = [](const AdmobManager&) -> std::size_t { return 1; },
    .enabled = &AdmobManager::CanShowAppOpen,
    .loading = "Loading app open ad.",
    .disabled = "CanShowAppOpen =false",
    .loadFailed = "App open ad failed to load an ad with error : {error}",
    .loadedNothing = "Unexpected error: App open ad load event fired with  null ad and null error.",
    .loaded = "App open ad loaded ",
    .impression = "App open ad recorded an impression.",
    .clicked = "App open ad was clicked.",
    .opened = "App open ad full screen content opened.",
    .closed = "App open ad full screen content closed.",
    .openFailed = "App open ad failed to open full screen content with error : {error}",
    .notReady = "App open ad is not ready yet.",
    .expired = "DateTime.Now > _expireTime ",
    .started = "Showing app open ad.",
    .destroying = "Destroying app open ad.",
    .revenueItem = "AppOpen ",
    .revenueFirebase = ", Formate = AppOpen, _AppOpen AdId = ",
    .keepsHeldAdWhileLoading = true,
    .covers = true,
    // Four hours of the engine's real-time clock: the game never reads the wall clock.
    .lifetime = 4 * 60 * 60,
    // An ad that loads inside the start-up window shows at once, and only once.
    .afterLoad =
        [](AdmobManager& m) {
            // The flag is cleared whatever the show achieved, so an ad loaded later in the run
            // waits for an explicit show or a return to the foreground. StartSecond clears the
            // same flag when the time is up, so whichever comes first closes the window.
            if (m.CanShowAppopenAtStartup) {
                m.ShowAppOpenAdIfAvailable();
                m.CanShowAppopenAtStartup = false;
            }
        },
    // Behind the cover, a few tenths of a second later.
    .presentLater = [](AdmobManager& m) { m.startSequence(m.AppOpenAdShow_Co(), "AppOpenAdShow_Co"); },
};

}  // namespace

// The slots are the last members declared, so the fields their tables point to already exist when
// they are built. The app-open slot gets its single place here because Start_AppOpen does no
// reset; the other three are sized by their own Start_ methods.
AdmobManager::AdmobManager()
    : interstitial_(*this, kInterstitial),
      rewarded_(*this, kRewarded),
      rewardedInterstitial_(*this, kRewardedInterstitial),
      appOpen_(*this, kAppOpen, 1) {}

// The switch has no default, which lets a compiler warn when a new enumerator is not handled. The
// return after it covers a value outside the enum.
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

// LoadAndShow_BannerAd calls this as it creates a view, so a changed adSize takes effect with the
// next view and not on one already up. With no default case, an unknown value falls through to the
// return and leaves _adsize untouched.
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
    // Both switches are set before anything below can initialise the SDK. The second one matters
    // for the callbacks in this class: they write plain fields without a lock, which relies on ad
    // events arriving on the main thread.
    MobileAds::setiOSAppPauseOnBackground(true);
    MobileAds::setRaiseAdEventsOnMainThread(true);
    // The id lists are built before the memory check below, so they have their full size even in a
    // run where lowRam stops everything else.
    Start_Banner();
    Start_Interstitial();
    Start_Rewarded();
    Start_RewardedInterstitial();
    Start_AppOpen();
    // The start-up window begins counting here, before consent is asked for, so time the player
    // spends on a consent form is taken from it.
    startSequence(StartSecond(), "StartSecond");

    deviceRam = static_cast<float>(engine::device::systemMemorySize());
    // The limit is given in gigabytes and compared in megabytes: minRamSize_GB = 2 makes it 2048,
    // so a device reporting 1900 is refused and one reporting exactly 2048 passes. With
    // StopShowingAdsOnLowEndDevices off, the size is still recorded in deviceRam but refuses
    // nobody.
    if (StopShowingAdsOnLowEndDevices && static_cast<double>(deviceRam) < static_cast<double>(minRamSize_GB) * 1024.0) {
        // The whole ad system stays off: no consent, no SDK, no ad objects in this run.
        lowRam = true;
        return;
    }
    Start_UserConsent();
}

// Zero means no subscription, which is the case when initialisation never completed. The ad,
// consent and initialisation callbacks need no such step, since they hold a Ref and test it before
// touching the manager.
void AdmobManager::onDestroy() {
    if (appState_)
        AppStateEventNotifier::unsubscribe(appState_);
    appState_ = 0;
}

// The id list, the views and the three flag lists are parallel and must keep the same length,
// because one index is used for all of them. Running this again clears the flags and lets go of
// the views, so it belongs before any banner is loaded.
void AdmobManager::Start_Banner() {
    _BannerAdId = idsOf(_BannerAdUnit, _TestMode, kTestBannerId);
    const std::size_t n = _BannerAdId.size();
    _bannerViews.assign(n, nullptr);
    _bannerLoaded.assign(n, false);
    _bannerShowing.assign(n, false);
    _bannerShowingForAllADs.assign(n, false);
    // Lets HideActiveBanners tell lists that were never built from lists built for zero units;
    // both are empty vectors.
    bannerListsBuilt_ = true;
}

// The slot is sized from the finished id list, so the list has to be built first for slot i and id
// i to belong together.
void AdmobManager::Start_Interstitial() {
    InterstitialAdId = idsOf(_InterstitialAdUnit, _TestMode, kTestInterstitialId);
    interstitial_.reset(InterstitialAdId.size());
}

void AdmobManager::Start_Rewarded() {
    RewardedAdId = idsOf(_RewardedAdUnit, _TestMode, kTestRewardedId);
    rewarded_.reset(RewardedAdId.size());
}

void AdmobManager::Start_RewardedInterstitial() {
    RewardedInterstitialAdId = idsOf(_RewardedInterstitalAdUnit, _TestMode, kTestRewardedInterstitialId);
    rewardedInterstitial_.reset(RewardedInterstitialAdId.size());
}

// A single string instead of a list; the ids function of kAppOpen presents it as a span of length
// 1, so the shared slot code can still ask for index 0.
void AdmobManager::Start_AppOpen() {
    _AppOpenAdId = _TestMode ? std::string(kTestAppOpenId) : trim(_AppOpenAdUnit.ANDROID);
}

// With the default of 3, an app-open ad that finishes loading after three seconds is no longer
// shown by the afterLoad step of kAppOpen.
engine::Sequence AdmobManager::StartSecond() {
    co_await engine::seconds(SecondsLimitToShowAppOpen);
    CanShowAppopenAtStartup = false;
}

// ---------------------------------------------------------------- consent and initialisation

bool AdmobManager::canRequestAds() const {
    // Without a controller the answer is no, so callers may ask before checking that one is set.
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
    // This leads to consentGathered, which may ask for initialisation a second time;
    // InitializeTessel refuses unless the state is unset, so the two routes cannot start it twice.
    InitializeTesselConsent();
}

// Also registered by name and so callable on its own, which is why it repeats the controller check
// made by Start_UserConsent.
void AdmobManager::InitializeTesselConsent() {
    if (!_consentController) {
        engine::logError("AdmobManager: _consentController is not set; consent skipped");
        return;
    }
    PrintStatus("Tessel gathering consent.");
    // The answer can come after the scene has gone, so the callback holds a Ref instead of a bare
    // this and does nothing when the manager no longer exists.
    Ref<AdmobManager> self(this);
    _consentController->gatherConsent([self](std::optional<std::string> error) {
        if (auto* m = self.get())
            m->consentGathered(error);
    });
}

// An error does not end the matter: consent stored from an earlier run may still permit requests,
// so canRequestAds decides and the error is merely logged.
void AdmobManager::consentGathered(const std::optional<std::string>& error) {
    if (error)
        PrintStatus("Failed to gather consent with error: " + *error);
    else
        PrintStatus("Tessel consent updated.");
    if (canRequestAds())
        InitializeTessel();
}

// The state is static, so it outlives the manager. A second manager in the same process finds it
// requested or done and returns here, which means initializationComplete runs on the manager that
// made the request.
void AdmobManager::InitializeTessel() {
    if (_isInitialized != InitState::unset)
        return;
    // Set before the SDK is called, so another call made while the answer is pending returns at
    // the check above.
    _isInitialized = InitState::requested;
    // The request settings are handed over before initialize, so they are in place for the first
    // ad request. In test mode this block is skipped and the SDK keeps its own settings.
    if (!_TestMode && canRequestAds()) {
        RequestConfiguration c;
        c.tagForChildDirectedTreatment = TagForChildDirectedTreatment::False;
        c.tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::False;
        c.sameAppKeyEnabled = true;
        MobileAds::setRequestConfiguration(c);
    }
    PrintStatus("Tessel Initializing.");
    Ref<AdmobManager> self(this);
    // An empty status means failure and puts the state back to unset, so a later call to
    // InitializeTessel can try again.
    MobileAds::initialize([self](std::optional<InitializationStatus> status) {
        // The state belongs to the process, whatever became of this manager.
        _isInitialized = status ? InitState::done : InitState::unset;
        if (auto* m = self.get())
            m->initializationComplete(status.has_value());
    });
}

// Runs once the SDK has answered, and is the point from which ads are loaded: the three indexed
// formats through a spaced sequence, the app-open ad directly. Banners are left out, as they load
// when Show_BannerAd or LoadAndShow_BannerAd asks for them.
void AdmobManager::initializationComplete(bool ok) {
    if (!ok) {
        PrintStatus("Tessel initialization failed.");
        _isInitialized = InitState::unset;
        return;
    }
    PrintStatus("Tessel initialization complete.");
    _isInitialized = InitState::done;
    startSequence(InitiliazeAdUnits(), "InitiliazeAdUnits");
    // An older subscription is dropped first; otherwise one return to the foreground would reach
    // OnAppStateChanged twice.
    if (appState_)
        AppStateEventNotifier::unsubscribe(appState_);
    Ref<AdmobManager> self(this);
    appState_ = AppStateEventNotifier::subscribe([self](AppState state) {
        if (auto* m = self.get())
            m->OnAppStateChanged(state);
    });
    // Requested outside the spaced sequence, so it does not queue behind the other formats while
    // the short start-up window is running.
    LoadAppOpenAd();
}

// With two interstitials, one rewarded and one rewarded interstitial unit, the requests go out at
// about 0, 2, 4 and 6 seconds and the sequence ends just after 8. A format without units costs no
// time, because the wait sits inside the inner loop.
engine::Sequence AdmobManager::InitiliazeAdUnits() {
    // One request every 2 s rather than all at once.
    const std::array<FullScreenSlot*, 3> slots{&interstitial_, &rewarded_, &rewardedInterstitial_};
    for (FullScreenSlot* slot : slots) {
        for (int i = 0; inside(i, slot->units()); ++i) {
            slot->load(i);
            co_await engine::seconds(2);
        }
    }
    co_await engine::nextFrame();
}

// ---------------------------------------------------------------- banners

void AdmobManager::LoadAndShow_BannerAd(int index) {
    // The checks run from the general to the particular, and each refusal logs its own line. No
    // view is created until all of them have passed.
    PrintStatus("_Banner LoadAndShow called ");
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_BannerAdUnit.empty())
        return PrintStatus("_BannerAdUnit " + num(index) + " is Null");
    if (!inside(index, _bannerViews.size()))
        return PrintStatus("Index for _bannerViews " + num(index) + " is Out of Bound");
    // A reference to the place in the list, so that assigning to it below stores the new view
    // there.
    auto& slot = _bannerViews.at(static_cast<std::size_t>(index));
    // An occupied slot is left alone whatever the state of its view: loading, shown, hidden or
    // failed. Destroy_BannerAd is what empties a slot for a new load.
    if (slot)
        return PrintStatus("returning Because _bannerViews[index] " + slot->text() + "is not null");
    // The views were counted when Start_Banner ran, while the unit list is a public field that may
    // have changed since, so the index is checked against both.
    if (!inside(index, _BannerAdUnit.size()))
        return PrintStatus("_BannerAdUnit " + num(index) + " is Null");

    // Taken by non-const reference because _AdSize stores the size it computes in the record.
    _bannerAd& unit = _BannerAdUnit.at(static_cast<std::size_t>(index));
    auto view = BannerView::create(idAt(_BannerAdId, index), unit._AdSize(), unit._AdPosition);
    // Stored before loadAd, so a second call during loading stops at the occupied slot, and a load
    // event finds the view in its place when bannerLoadedEvent has to hide it.
    slot = view;
    Ref<AdmobManager> self(this);
    const int i = index;
    // The handlers capture the manager's Ref and the index, not the view. A shared_ptr to the view
    // inside its own handler would keep it alive for good.
    view->onBannerAdLoaded = [self, i] {
        if (auto* m = self.get())
            m->bannerLoadedEvent(i);
    };
    // Clears the loaded mark but leaves the view in its slot and the wish to show it in
    // _bannerShowing.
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
    // Builds three handlers that differ in their text alone. Keeping the bare pointer is fine
    // because the callers pass string literals, which live as long as the program.
    auto report = [self, i](const char* what) {
        return [self, i, what] {
            if (auto* m = self.get())
                m->PrintStatus("_bannerViews " + num(i) + what);
        };
    };
    view->onAdClicked = report(" Banner ad recorded a click.");
    view->onAdFullScreenContentOpened = report(" Banner view full screen content opened.");
    view->onAdFullScreenContentClosed = report(" Banner view full screen content closed.");
    // Comes last, once the handlers are attached, so no event of this load can be missed.
    view->loadAd(AdRequest{});
}

// _bannerShowing holds what the game wants, and Show_BannerAd sets it before asking for a load.
// After a bare LoadAndShow_BannerAd it may still be false, and then the banner is hidden as soon
// as it arrives.
void AdmobManager::bannerLoadedEvent(int index) {
    setFlag(_bannerLoaded, index, true);
    // The game hid the banner while it loaded: it stays hidden.
    if (!flag(_bannerShowing, index))
        Hide_BannerAd(index);
}

// The checks that showing and hiding banner `index` share.
bool AdmobManager::bannerUsable(int index) const {
    // A true result promises that the index is valid for _bannerViews, so callers can use at()
    // without a further check. It does not promise a view: the slot may still be empty.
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
    return true;
}

// Answers whether showing is allowed, not whether an ad is loaded. While a full-screen ad has put
// the banner aside, the answer is no, so a show request from the game cannot bring it up over that
// ad.
bool AdmobManager::CanShowBanner(int index) {
    PrintStatus("_Banner Show called");
    if (!bannerUsable(index))
        return false;
    if (flag(_bannerShowingForAllADs, index)) {
        PrintStatus("_bannerShowingForAllADs Trueis true");
        return false;
    }
    PrintStatus("_bannerViews " + num(index) + " CanShowBanner is returned true");
    return true;
}

bool AdmobManager::CanHideBanner(int index) {
    if (!bannerUsable(index))
        return false;
    PrintStatus("_bannerViews " + num(index) + " CanHideBanner is returned true");
    return true;
}

void AdmobManager::Show_BannerAd(int index) {
    if (!CanShowBanner(index))
        return PrintStatus("_bannerShowingForAllADs is true");
    const auto& view = _bannerViews.at(static_cast<std::size_t>(index));
    // A view that exists but has not loaded takes the lower path, which records the wish and waits
    // for the load event.
    if (view && flag(_bannerLoaded, index)) {
        view->show();
        setFlag(_bannerShowing, index, true);
        // The show is reported on this path, where a loaded view really goes up. The waiting path
        // below sends no report.
        const std::string& id = idAt(_BannerAdId, index);
        reportShow(engine::GAAdType::Banner, " _BannerAdId " + id, ", Formate = Banner, Banner Ad Id = " + id);
        return;
    }
    // Not loaded yet: the banner puts itself up when it loads; one still loading is left to finish.
    setFlag(_bannerShowing, index, true);
    // The flag has to be set before this call, because bannerLoadedEvent reads it to decide
    // whether the banner stays up. If a view is already loading, the call returns at the occupied
    // slot.
    LoadAndShow_BannerAd(index);
}

void AdmobManager::Hide_BannerAd(int index) {
    // The game's own hide: the banner does not come back when a full-screen ad closes.
    if (hideBanner(index))
        setFlag(_bannerShowingForAllADs, index, false);
}

// Leaves _bannerShowingForAllADs as it is, since ShowActiveBanners_Co reads that mark to know
// which banners to bring back.
void AdmobManager::Hide_BannerAdForADs(int index) {
    hideBanner(index);
}

// Succeeds for an empty slot too, since there is nothing to take down and the wish is still
// cleared. For a banner that is loading, the cleared flag makes bannerLoadedEvent hide it when it
// arrives.
bool AdmobManager::hideBanner(int index) {
    PrintStatus("_Banner Hide called");
    if (!CanHideBanner(index))
        return false;
    if (const auto& view = _bannerViews.at(static_cast<std::size_t>(index)))
        view->hide();
    setFlag(_bannerShowing, index, false);
    return true;
}

// Unlike show and hide, this does not look at the ad id, so a slot can be emptied even when its id
// is blank.
void AdmobManager::Destroy_BannerAd(int index) {
    PrintStatus("_Banner Destroy Called");
    if (lowRam)
        return PrintStatus("LowRAM");
    if (_BannerAdUnit.empty())
        return PrintStatus("_BannerAdUnit " + num(index) + " is Null");
    if (!inside(index, _bannerViews.size()))
        return PrintStatus("_bannerViews " + num(index) + " is Out of bound");
    auto& view = _bannerViews.at(static_cast<std::size_t>(index));
    // The SDK view is told to go before the reference is dropped; view refers to the slot itself,
    // so the reset empties it and allows a new load. Clearing all three flags keeps a later
    // ShowActiveBanners from asking for this banner again.
    if (view)
        view->destroy();
    view.reset();
    setFlag(_bannerLoaded, index, false);
    setFlag(_bannerShowing, index, false);
    setFlag(_bannerShowingForAllADs, index, false);
}

void AdmobManager::HideActiveBanners() {
    PrintStatus("HideActiveBanners");
    // A restore still waiting from the previous ad is cancelled, or its half second could end
    // while the next ad is up.
    for (auto id : showBanners_) stopSequence(id);
    showBanners_.clear();
    if (!bannerListsBuilt_)
        return PrintStatus("_BannerAdId is null");
    for (int i = 0; inside(i, _bannerShowing.size()); ++i) {
        if (!flag(_bannerShowing, i))
            continue;
        // Marks are added here and not cleared for the others. If banners 0 and 2 are up, both get
        // marked and hidden; a second full-screen ad before the restore finds nothing showing,
        // skips them and leaves the two marks intact.
        setFlag(_bannerShowingForAllADs, i, true);
        Hide_BannerAdForADs(i);
    }
}

void AdmobManager::ShowActiveBanners() {
    // Ids of sequences that have ended test as false and are removed, so the list does not grow
    // with each closed ad.
    std::erase_if(showBanners_, [](const engine::SequenceId& id) { return !id; });
    if (auto id = startSequence(ShowActiveBanners_Co(), "ShowActiveBanners_Co"))
        showBanners_.push_back(id);
}

engine::Sequence AdmobManager::ShowActiveBanners_Co() {
    // Real time: banners come back even while the game is paused at time scale 0.
    co_await engine::realSeconds(0.5);
    // Asked after the wait, because another full-screen ad may have opened meanwhile. Leaving
    // early keeps the marks, so the next restore can still bring the banners back.
    if (AnyFullScreenAdShowing()) {
        PrintStatus("AnyFullScreenAdShowing returned False, means Full Screen Already Active");
        co_return;
    }
    for (int i = 0; inside(i, _bannerShowingForAllADs.size()); ++i) {
        if (!flag(_bannerShowingForAllADs, i))
            continue;
        // Must come before the show: CanShowBanner refuses a banner whose mark is still set, so in
        // the other order it would never return.
        setFlag(_bannerShowingForAllADs, i, false);
        Show_BannerAd(i);
    }
}

// ---------------------------------------------------------------- the app-open ad and app states

engine::Sequence AdmobManager::AppOpenAdShow_Co() {
    // Measured in real time, so the wait passes even when the game is paused. The ad can disappear
    // during it, which is why the result of present is tested afterwards.
    co_await engine::realSeconds(0.3);
    // The ad went while the cover was up: treat it as a failed show so nothing stays blocked.
    if (!appOpen_.present(0))
        appOpen_.end(0, {});
}

// Going to the background is logged and nothing more; coming back asks for the app-open ad.
void AdmobManager::OnAppStateChanged(AppState state) {
    if (lowRam)
        return PrintStatus("LowRAM");
    PrintStatus("App State changed to : " + std::string(appStateName(state)));
    if (state == AppState::Foreground)
        ShowAppOpenAdIfAvailable();
}

// The facade and its image are looked up at each call and may both be absent; then nothing is
// covered and the ad flow goes on.
void AdmobManager::setCover(bool on) const {
    if (auto* facade = AdsController::Instance.get())
        if (auto* cover = facade->BlackBackgroundImage.get())
            cover->setActive(on);
}

// ---------------------------------------------------------------- shared

bool AdmobManager::AnyFullScreenAdShowing() const {
    // These are the four fields that the format tables name in .showing, so a further format needs
    // its flag added here as well. Otherwise banners could return while its ad is on screen.
    return isShowingAppopen || isShowingInterstitial || isShowingRewarded || isShowingRewardedInterstitial;
}

// Without a facade nothing is logged, just as with DebugMode off. Callers build their text before
// this check, so the cost of joining the strings is paid either way.
void AdmobManager::PrintStatus(const std::string& _string, bool /*errorLog*/) const {
    if (auto* facade = AdsController::Instance.get(); facade && facade->DebugMode)
        engine::debugLog(_string);
}

void AdmobManager::reportShow(engine::GAAdType type, const std::string& placement, const std::string& firebaseValue) const {
    engine::gameanalytics::newAdEvent(engine::GAAdAction::Show, type, "ADMOB", placement);
    logFirebase("Ad Action = Show", ", Ad Type = Banner ", firebaseValue);
}

void AdmobManager::logFirebase(const std::string& name, const std::string& parameter, const std::string& value) const {
    // Without a handler the event goes nowhere, as it does before Firebase is ready.
    if (auto* handler = FirebaseAnalyticsHandler::Instance.get())
        handler->LogFirebaseEvent(name, parameter, value);
}

// Sends one payment to both services with the same amount. Up to 2,147,483,647 micro-units it
// passes unchanged; beyond that it wraps: 3,000,000,000 becomes -1,294,967,296 and 5,000,000,000
// becomes 705,032,704. Going through unsigned types makes this wrap well defined.
void AdmobManager::revenue(const AdValue& value, std::string_view itemType, const std::string& itemId,
                           const std::string& firebaseValue) const {
    // The low 32 bits of the micro-units, read as a signed number.
    const auto amount = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.valueMicros)));
    engine::gameanalytics::newBusinessEvent(value.currencyCode, amount, std::string(itemType), itemId, "");
    logFirebase("adValue.CurrencyCode = " + value.currencyCode, ", adValue.Value = " + std::to_string(amount), firebaseValue);
}

// ---------------------------------------------------------------- checked reads

bool AdmobManager::bannerLoaded(int index) const {
    return flag(_bannerLoaded, index);
}
bool AdmobManager::bannerShowing(int index) const {
    return flag(_bannerShowing, index);
}
// Changes the wish alone and touches no view. A banner already up stays up; one still loading
// follows the new value when bannerLoadedEvent reads it.
void AdmobManager::setBannerShowing(int index, bool showing) {
    setFlag(_bannerShowing, index, showing);
}
BannerVisibility AdmobManager::bannerVisibility(int index) const {
    auto* slot = slotAt(_bannerViews, index);
    // The pointer is tested before it is followed: a bad index gives no slot at all, and an empty
    // slot gives one without a view.
    if (!slot || !*slot)
        return BannerVisibility::none;
    // Asks the view itself instead of _bannerShowing, because that flag can be true while the
    // banner is still loading.
    return (*slot)->isVisible() ? BannerVisibility::visible : BannerVisibility::hidden;
}

BannerVisibility bannerVisibility(int index) {
    auto* facade = AdsController::Instance.get();
    auto* manager = facade ? facade->_admobManager.get() : nullptr;
    return manager ? manager->bannerVisibility(index) : BannerVisibility::none;
}

// ---------------------------------------------------------------- registry

void AdmobManager::describe(engine::TypeBuilder<AdmobManager>& t) {
    // The names are plain strings that the compiler cannot compare with the members, so renaming a
    // member leaves its registered name as it was. The banner views and their flag lists are not
    // registered; Start_Banner rebuilds them in each run.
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
