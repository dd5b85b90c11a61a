/*
 * Drives a simulated ad network through the calls a game would make: loading, showing and closing
 * ads, banners, consent, initialisation and app state changes. Requests only queue work; answers
 * and events arrive when frames run, so the tests check that nothing has happened right after a
 * call and then advance time. The network's own switches for fill, latency, rewards and failures
 * choose the outcome. A second fixture starts the engine on a temporary data directory to check
 * how settings are read from a file, and the last test calls the settings reader directly.
 */
#include "platform/services/ad_network.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ad_sdk.h"
#include "platform/services/ads_services_register.h"

#include "support/engine_fixture.h"

using namespace engine;
using namespace engine::ads;

namespace {

class AdNetworkTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The ad services are installed on the engine that is already running; a later plain
        // restart() brings up an engine without them.
        installAdServices(e());
    }
    // Dereferences the system without a check, so it may only be used while the ad services are
    // installed.
    AdNetwork& net() { return *e().system<AdNetwork>(); }

    // Loads one ad of `format`; the slot fills when the network answers.
    struct Loaded {
        std::shared_ptr<FullScreenAd> ad;
        std::optional<LoadAdError> error;
        // Counts the callback's calls, so a test can tell "not answered yet" from "answered with
        // an error" and would notice a second answer.
        int answers = 0;
    };
    std::shared_ptr<Loaded> load(AdFormat format, std::string id = "unit") {
        // The callback holds its own share of the slot, so a late answer still has somewhere to go
        // after the caller has let go of it.
        auto out = std::make_shared<Loaded>();
        // Generic because each format hands over its own ad type; they all convert to the shared
        // FullScreenAd pointer.
        auto take = [out](auto ad, std::optional<LoadAdError> err) {
            out->ad = ad;
            out->error = err;
            ++out->answers;
        };
        switch (format) {
            case AdFormat::Interstitial:
                InterstitialAd::load(id, {}, take);
                break;
            case AdFormat::Rewarded:
                RewardedAd::load(id, {}, take);
                break;
            case AdFormat::RewardedInterstitial:
                RewardedInterstitialAd::load(id, {}, take);
                break;
            case AdFormat::AppOpen:
                AppOpenAd::load(id, {}, take);
                break;
            // Fails the test but still returns a slot, which then never gets an answer.
            case AdFormat::Banner:
                ADD_FAILURE() << "banners load through BannerView";
        }
        return out;
    }
    // Shows a loaded ad; rewarded kinds count their rewards in `rewards`.
    void show(FullScreenAd& ad, int* rewards = nullptr) {
        // Null means the rewards are not counted. Otherwise the counter must outlive the showing,
        // because the reward is earned in a later frame and not inside show().
        auto earn = [rewards](const Reward&) {
            if (rewards)
                ++*rewards;
        };
        // The base type has no common show() used here, so the concrete type is found by casting;
        // only the two rewarded kinds take the reward callback.
        if (auto* i = dynamic_cast<InterstitialAd*>(&ad))
            i->show();
        else if (auto* r = dynamic_cast<RewardedAd*>(&ad))
            r->show(earn);
        else if (auto* ri = dynamic_cast<RewardedInterstitialAd*>(&ad))
            ri->show(earn);
        else if (auto* a = dynamic_cast<AppOpenAd*>(&ad))
            a->show();
    }
    // Records the order of an ad's events.
    static void listen(FullScreenAd& ad, std::vector<std::string>& events) {
        // The handlers keep a reference to `events`, so that vector must live as long as the ad
        // can still report. Assigning replaces an earlier handler, and a test that wants its own
        // must set it after this call.
        ad.onAdFullScreenContentOpened = [&events] { events.push_back("opened"); };
        ad.onAdImpressionRecorded = [&events] { events.push_back("impression"); };
        ad.onAdPaid = [&events](const AdValue& v) { events.push_back("paid " + v.currencyCode); };
        ad.onAdFullScreenContentClosed = [&events] { events.push_back("closed"); };
        ad.onAdFullScreenContentFailed = [&events](const AdError& err) { events.push_back("failed " + err.message); };
    }
};

constexpr AdFormat kFullScreen[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                                    AdFormat::AppOpen};

TEST_F(AdNetworkTest, LoadsAnswerAfterHalfASecondOfRealTimeAndNeverInsideTheCall) {
    e().time().timeScale = 0;  // a paused game still gets its ads
    for (AdFormat f : kFullScreen) {
        auto got = load(f);
        EXPECT_EQ(got->answers, 0) << formatName(f);
        // 0.45 s falls just short of the default latency of 0.5 s, and the further 0.05 s below
        // completes it.
        runFor(0.45);
        EXPECT_EQ(got->answers, 0) << formatName(f);
        runFor(0.05);
        ASSERT_EQ(got->answers, 1) << formatName(f);
        ASSERT_TRUE(got->ad) << formatName(f);
        EXPECT_FALSE(got->error);
        EXPECT_EQ(got->ad->format(), f);
        EXPECT_TRUE(got->ad->canShowAd());
        // Requests are counted per format: each stays at 1 although the loop makes four loads in
        // all.
        EXPECT_EQ(net().loadRequests(f), 1);
    }
}

TEST_F(AdNetworkTest, FillAndLatencyAreSetPerFormatOrForAll) {
    ASSERT_TRUE(net().fill("rewarded", false));
    // Even with no latency the answer waits for the next frame.
    ASSERT_TRUE(net().latency(0));
    // An unknown format name and a negative latency are refused with false.
    EXPECT_FALSE(net().fill("video", false));
    EXPECT_FALSE(net().latency(-1));

    auto rewarded = load(AdFormat::Rewarded);
    auto inter = load(AdFormat::Interstitial);
    // A blank id is an invalid request in its own right: interstitials still have fill at this
    // point, as `inter` shows.
    auto noId = load(AdFormat::Interstitial, "  ");
    frames(1);
    EXPECT_FALSE(rewarded->ad);
    ASSERT_TRUE(rewarded->error);
    EXPECT_EQ(rewarded->error->code, kErrorNoFill);
    EXPECT_EQ(rewarded->error->message, "No fill.");
    EXPECT_TRUE(inter->ad);
    ASSERT_TRUE(noId->error);
    EXPECT_EQ(noId->error->code, kErrorInvalidRequest);

    ASSERT_TRUE(net().fill("all", false));
    auto appOpen = load(AdFormat::AppOpen);
    // The answer is decided when it is delivered: turning fill back on in time counts.
    auto late = load(AdFormat::Interstitial);
    // Only interstitials are switched back on, so the app open request made before it still fails.
    net().fill(AdFormat::Interstitial, true);
    frames(1);
    EXPECT_TRUE(appOpen->error);
    EXPECT_TRUE(late->ad);
}

TEST_F(AdNetworkTest, AShownAdOpensAtTheServiceStepAndClosesItselfAfterThreeRealSeconds) {
    struct Case {
        AdFormat format;
        // Matters only for the rewarded kinds; the interstitial and app open cases expect no
        // reward even in Earned mode.
        RewardMode reward;
        int rewards;
    };
    const Case cases[] = {{AdFormat::Interstitial, RewardMode::Earned, 0},
                          {AdFormat::Rewarded, RewardMode::Earned, 1},
                          {AdFormat::Rewarded, RewardMode::NotEarned, 0},
                          {AdFormat::RewardedInterstitial, RewardMode::Earned, 1},
                          {AdFormat::AppOpen, RewardMode::Earned, 0}};
    e().time().timeScale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(formatName(c.format)));
        net().reward(c.reward);
        auto got = load(c.format);
        runFor(0.5);
        ASSERT_TRUE(got->ad);
        std::vector<std::string> events;
        listen(*got->ad, events);
        int rewards = 0;
        // Starts at a value no case expects, so a close event that never came would fail the last
        // check.
        int rewardsAtClose = -1;
        // Replaces the handler set by listen(), so it has to record "closed" itself.
        got->ad->onAdFullScreenContentClosed = [&] {
            events.push_back("closed");
            rewardsAtClose = rewards;
        };
        show(*got->ad, &rewards);
        // show() claims the screen at once, so the ad can no longer be shown and showing() names
        // it, but no event is sent before the next frame.
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(got->ad->canShowAd());
        EXPECT_EQ(net().showing(), c.format);
        frames(1);
        EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid USD"}));
        // After 2.9 s the ad is still up; the following 0.1 s takes it past three seconds.
        runFor(2.9);
        EXPECT_EQ(net().showingName(), formatName(c.format));
        runFor(0.1);
        EXPECT_EQ(net().showingName(), "none");
        EXPECT_EQ(events.back(), "closed");
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(rewardsAtClose, c.rewards);  // the reward comes before the close
    }
}

TEST_F(AdNetworkTest, WithAutoCloseOffAnAdStaysUntilClosedAndFailuresToShowAreReported) {
    // An empty value switches automatic closing off.
    ASSERT_TRUE(net().autoClose(std::nullopt));
    auto a = load(AdFormat::Interstitial);
    // Several ads may be loaded side by side; only showing them is exclusive.
    auto b = load(AdFormat::Interstitial);
    runFor(0.5);
    std::vector<std::string> first, second;
    listen(*a->ad, first);
    listen(*b->ad, second);
    // Nothing is on the screen yet, so there is nothing to close.
    EXPECT_FALSE(net().closeShowing());
    show(*a->ad);
    show(*b->ad);  // one screen: the second is refused
    // Far beyond the usual three seconds, to show that no timer closes the ad.
    runFor(60);
    EXPECT_EQ(net().showing(), AdFormat::Interstitial);
    // The refused ad reports its failure and nothing else: no opened, impression or paid event.
    EXPECT_EQ(second, (std::vector<std::string>{"failed Another full screen ad is already showing."}));

    EXPECT_TRUE(net().closeShowing());
    EXPECT_EQ(first.back(), "paid USD");  // closes at the service step, not in the call
    frames(1);
    EXPECT_EQ(first.back(), "closed");
    EXPECT_FALSE(net().showing());

    show(*a->ad);  // an ad shows once
    frames(1);
    EXPECT_EQ(first.back(), "failed The ad has already been shown.");

    // The ad still loads normally with this switch on; only showing it fails.
    ASSERT_TRUE(net().failOpen("rewarded", true));
    auto r = load(AdFormat::Rewarded);
    runFor(0.5);
    std::vector<std::string> events;
    listen(*r->ad, events);
    int rewards = 0;
    show(*r->ad, &rewards);
    // A failing ad never takes the screen, although its failure event is not sent until the next
    // frame.
    EXPECT_FALSE(net().showing());
    frames(1);
    ASSERT_EQ(events.size(), 1u);
    // Searching backwards from position 0 tests for the prefix alone, so the wording of the reason
    // stays free.
    EXPECT_EQ(events[0].rfind("failed ", 0), 0u);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdNetworkTest, BannerBecomesVisibleByItselfWhenItLoadsAndADestroyedOneHearsNothing) {
    auto view = BannerView::create("banner-unit", AdSize::banner(), AdPosition::TopRight);
    std::vector<std::string> events;
    view->onBannerAdLoaded = [&] { events.push_back("loaded"); };
    view->onAdPaid = [&](const AdValue& v) { events.push_back("paid " + std::to_string(v.valueMicros)); };
    view->hide();  // hidden while loading: the SDK still puts it up when it loads
    view->loadAd({});
    EXPECT_TRUE(view->isLoading());
    EXPECT_FALSE(view->isVisible());
    runFor(0.5);
    // The value is in millionths of the currency unit: 12500 is 0.0125.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "paid 12500"}));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(net().visibleBanners(), 1);
    view->hide();
    EXPECT_FALSE(view->isVisible());
    view->show();
    EXPECT_TRUE(view->isVisible());

    auto gone = BannerView::create("banner-unit", AdSize::anchoredAdaptive(AdSize::kFullWidth), AdPosition::Top);
    bool heard = false;
    gone->onBannerAdLoaded = [&] { heard = true; };
    gone->loadAd({});
    // Destroyed while its load is still pending, so the answer falls due with nobody to hear it.
    gone->destroy();
    runFor(1);
    EXPECT_FALSE(heard);
    // The list of banners holds only live views, while the counts of created views and load
    // requests keep the destroyed one.
    EXPECT_EQ(net().banners().size(), 1u);
    EXPECT_EQ(net().bannerViewsCreated(), 2);
    EXPECT_EQ(net().loadRequests(AdFormat::Banner), 2);

    // Affects loads answered from now on; the view already showing is left alone.
    net().fill(AdFormat::Banner, false);
    auto empty = BannerView::create("banner-unit", AdSize::mediumRectangle(), AdPosition::BottomLeft);
    std::string error;
    empty->onBannerAdLoadFailed = [&](const LoadAdError& err) { error = err.message; };
    empty->loadAd({});
    runFor(0.5);
    EXPECT_EQ(error, "No fill.");
    EXPECT_FALSE(empty->isVisible());
}

// What a view shows, in the words the scenario runner's banner check uses: a view still
// loading, hidden or never filled is hidden; no view, or a destroyed one, is none.
TEST_F(AdNetworkTest, BannerStateNamesWhatAViewShows) {
    EXPECT_EQ(bannerState(nullptr), "none");
    auto loading = BannerView::create("banner-unit", AdSize::banner(), AdPosition::Top);
    loading->loadAd({});
    EXPECT_EQ(bannerState(loading.get()), "hidden");
    runFor(0.5);
    EXPECT_EQ(bannerState(loading.get()), "visible");
    loading->hide();
    EXPECT_EQ(bannerState(loading.get()), "hidden");
    // Made visible again first, so that "none" can only come from destroying the view and not from
    // hiding it.
    loading->show();
    loading->destroy();
    EXPECT_EQ(bannerState(loading.get()), "none");
    net().fill(AdFormat::Banner, false);
    auto empty = BannerView::create("banner-unit", AdSize::banner(), AdPosition::Bottom);
    empty->loadAd({});
    runFor(0.5);
    EXPECT_EQ(bannerState(empty.get()), "hidden");
}

TEST_F(AdNetworkTest, ConsentAnswersFollowTheMode) {
    // `before` and `after` are what canRequestAds() says on either side of the consent answer;
    // `error` tells whether that answer carries a message.
    struct Case {
        const char* mode;
        bool before;
        bool after;
        bool error;
    };
    const Case cases[] = {{"obtained", true, true, false}, {"required", false, true, false}, {"error", false, false, true}};
    auto& consent = object("consent").addComponent<ConsentController>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Setting the mode also starts consent afresh: "required" expects false at first although
        // "obtained" has just allowed requests.
        ASSERT_TRUE(net().consent(c.mode));
        EXPECT_EQ(consent.canRequestAds(), c.before);
        int answers = 0;
        std::optional<std::string> error;
        consent.gatherConsent([&](std::optional<std::string> err) {
            ++answers;
            error = err;
        });
        // Gathering consent never answers inside the call.
        EXPECT_EQ(answers, 0);
        frames(1);
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(error.has_value(), c.error);
        EXPECT_EQ(consent.canRequestAds(), c.after);
    }
    EXPECT_FALSE(net().consent("maybe"));
}

TEST_F(AdNetworkTest, InitialisationAnswersWithAStatusOrNothing) {
    std::vector<bool> answers;
    auto onDone = [&](std::optional<InitializationStatus> s) { answers.push_back(s.has_value()); };
    ASSERT_TRUE(net().init("fail"));
    MobileAds::initialize(onDone);
    // Lets the failed answer out before the mode is changed, so each request is answered under its
    // own mode.
    frames(1);
    ASSERT_TRUE(net().init("ok"));
    MobileAds::initialize(onDone);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    frames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(net().initialized());
    // Counts calls and not successes: the failed one is included.
    EXPECT_EQ(net().initializeCalls(), 2);

    MobileAds::setiOSAppPauseOnBackground(true);
    MobileAds::setRaiseAdEventsOnMainThread(true);
    EXPECT_TRUE(net().pauseOnBackground());
    EXPECT_TRUE(net().eventsOnMainThread());
    // No configuration is held until one has been set, so the accessor has to be tested before it
    // is dereferenced.
    EXPECT_FALSE(net().requestConfiguration());
    MobileAds::setRequestConfiguration({TagForChildDirectedTreatment::False, TagForUnderAgeOfConsent::False, true});
    ASSERT_TRUE(net().requestConfiguration());
    EXPECT_TRUE(net().requestConfiguration()->sameAppKeyEnabled);
}

TEST_F(AdNetworkTest, AppStateChangesReachSubscribersAtTheServiceStep) {
    std::vector<AppState> seen;
    auto sub = AppStateEventNotifier::subscribe([&](AppState s) { seen.push_back(s); });
    // Both changes are made before a frame runs, and both must be delivered, in the order they
    // happened.
    net().appBackground();
    net().appForeground();
    EXPECT_TRUE(seen.empty());
    frames(1);
    EXPECT_EQ(seen, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    // The handle from subscribe() is what ends the subscription; the count stays at 2 although
    // another change follows.
    AppStateEventNotifier::unsubscribe(sub);
    net().appForeground();
    frames(1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(appStateName(AppState::Foreground), "Foreground");
}

TEST_F(AdNetworkTest, AThrowingCallbackIsLoggedAndTheNextOneStillRuns) {
    int later = 0;
    // Both loads fall due after the same half second, so an exception that escaped the first
    // callback would keep the second from running.
    InterstitialAd::load("unit", {}, [](auto, auto) { throw std::runtime_error("script fault"); });
    InterstitialAd::load("unit", {}, [&](auto ad, auto) { later += ad ? 1 : 0; });
    runFor(0.5);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_TRUE(e().log().contains("script fault"));
}

TEST_F(AdNetworkTest, WithoutANetworkEachCallLogsOneLineAndNothingLoads) {
    // The new engine has no ad services, so net() must not be used in this test. Two calls are
    // made and exactly two lines are expected.
    restart();
    int answers = 0;
    InterstitialAd::load("unit", {}, [&](auto, auto) { ++answers; });
    MobileAds::initialize([&](auto) { ++answers; });
    runFor(1);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(e().log().errorCount(), 2u);
    EXPECT_TRUE(e().log().contains("no ad network installed"));
}

class AdNetworkFileTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/busline-adnet-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The engine is torn down before its data directory is deleted, so it is not left running
        // without it.
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    AdNetwork& startWith(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the engine restarts. A reference returned by an earlier call is no longer valid after
        // the restart.
        std::ofstream(dir / "ad_network.json") << text;
        auto c = quietConfig();
        c.dataDir = dir;
        restart(c);
        installAdServices(e());
        return *e().system<AdNetwork>();
    }
    std::filesystem::path dir;
};

TEST_F(AdNetworkFileTest, SettingsComeFromTheDataDirectory) {
    AdNetwork& n = startWith(R"({ "fill": { "banner": false, "app-open": false }, "latency": 2, "consent": "required",
        "init": "fail", "reward": "not-earned", "autoClose": "off", "failOpen": { "interstitial": true },
        "adValue": { "currency": "EUR", "micros": 4294967297 } })");
    const AdNetworkSettings& s = n.settings();
    // Index 0 is the banner, 1 the interstitial and 4 the app open format. Formats the file does
    // not mention keep their fill.
    EXPECT_FALSE(s.fill[0]);
    EXPECT_TRUE(s.fill[1]);
    EXPECT_FALSE(s.fill[4]);
    EXPECT_EQ(s.latency, 2);
    EXPECT_EQ(s.consent, ConsentMode::Required);
    EXPECT_FALSE(n.canRequestAds());
    EXPECT_EQ(s.init, InitMode::Fail);
    EXPECT_EQ(s.reward, RewardMode::NotEarned);
    EXPECT_FALSE(s.autoClose);
    EXPECT_TRUE(s.failOpen[1]);
    EXPECT_EQ(s.adValue.currencyCode, "EUR");
    // 4294967297 is one more than 32 bits can count and would come out as 1 if it were cut short
    // on the way.
    EXPECT_EQ(s.adValue.valueMicros, 4294967297LL);
    EXPECT_EQ(e().log().lines().size(), 0u);
}

TEST_F(AdNetworkFileTest, EachMistakeIsOneLineAndTheRestStillApplies) {
    AdNetwork& n = startWith(R"({ "latency": -3, "consent": "yes", "colour": "red", "reward": "not-earned" })");
    // The latency, the consent mode and the unknown key make one line each. The valid reward
    // setting is still applied and the bad latency leaves the default of 0.5.
    EXPECT_EQ(e().log().errorCount(), 3u);
    EXPECT_TRUE(e().log().contains("'colour': unknown setting"));
    EXPECT_EQ(n.settings().latency, 0.5);
    EXPECT_EQ(n.settings().reward, RewardMode::NotEarned);

    // Text that breaks off cannot be read at all: one line for the whole file, and the defaults
    // stay. The count is 1 and not 4 because the restart begins a new log.
    AdNetwork& broken = startWith("{ \"latency\": ");
    EXPECT_EQ(e().log().errorCount(), 1u);
    EXPECT_EQ(broken.settings().latency, 0.5);
}

// The ad value's micros are a signed 64-bit number: one past its range is a mistake, never
// a number wrapped round to a negative value, and the ends of the range are taken as written.
TEST(AdNetworkText, MicrosOutsideTheSigned64BitRangeAreAMistake) {
    struct Case {
        const char* micros;
        bool taken;
        std::int64_t value;
    };
    // The first two are the ends of the range. Wrapped round, the third would become INT64_MIN and
    // the fourth -1; instead both must leave the default of 12500.
    for (const Case& c : {Case{"9223372036854775807", true, INT64_MAX}, Case{"-9223372036854775808", true, INT64_MIN},
                          Case{"9223372036854775808", false, 12500}, Case{"18446744073709551615", false, 12500}}) {
        SCOPED_TRACE(c.micros);
        AdNetworkSettings s;
        std::vector<std::string> problems;
        // The call succeeds even when the number is refused; the mistake appears only in
        // `problems`.
        ASSERT_TRUE(readAdNetworkText(std::string(R"({"adValue": {"micros": )") + c.micros + "}}", s, problems));
        EXPECT_EQ(s.adValue.valueMicros, c.value);
        EXPECT_EQ(problems.size(), c.taken ? 0u : 1u);
    }
}

}  // namespace
