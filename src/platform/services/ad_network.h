#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/ad_sdk.h"

// The simulated ad network behind the ad SDK. It is set up from <data dir>/ad_network.json
// and, during a run, by the scenario runner through the operations below. Without a file
// every format fills after 0.5 s of real time, consent is already given, initialisation
// succeeds, rewards are earned and a full-screen ad closes by itself after 3 s of real time.
//
//   { "fill": { "banner": true, "interstitial": false },   // or "fill": false for all
//     "latency": 0.5, "consent": "obtained", "init": "ok", "reward": "earned",
//     "autoClose": 3,                                      // or "off"
//     "failOpen": { "rewarded": true },
//     "adValue": { "currency": "USD", "micros": 12500, "precision": "estimated" } }
//
// Answers (fill, consent, init, reward, failures) are decided when they are delivered, so a
// setting changed right after a request still applies to it; the latency is taken when the
// request is made.
namespace engine::ads {

enum class ConsentMode { Obtained, Required, Error };
enum class InitMode { Ok, Fail };
enum class RewardMode { Earned, NotEarned };

struct AdNetworkSettings {
    std::array<bool, 5> fill{true, true, true, true, true};  // by AdFormat
    double latency = 0.5;                                    // real seconds from request to answer
    ConsentMode consent = ConsentMode::Obtained;
    InitMode init = InitMode::Ok;
    RewardMode reward = RewardMode::Earned;
    std::optional<double> autoClose = 3.0;  // real seconds on screen; none: stays until closed
    std::array<bool, 5> failOpen{};         // by AdFormat
    AdValue adValue{"USD", 12500, AdValue::Precision::Estimated};
};

// Applies the keys of a settings document; each mistake adds one line to `problems` and
// leaves that setting as it was.
void readAdNetworkSettings(const Json& json, AdNetworkSettings& settings, std::vector<std::string>& problems);
// The text of an ad_network.json, read as the network reads its file: false when it is not
// JSON (the settings untouched); otherwise its settings applied as above.
bool readAdNetworkText(std::string_view text, AdNetworkSettings& settings, std::vector<std::string>& problems);

class AdNetwork : public System {
public:
    static constexpr std::string_view kConfigFile = "ad_network.json";

    // Reads <data dir>/ad_network.json when the engine has a data directory and the file exists.
    explicit AdNetwork(Engine& engine);
    AdNetwork(Engine& engine, AdNetworkSettings settings);

    // The network of the running engine, or null.
    static AdNetwork* current();

    // ---- set by the scenario runner (names follow its commands) ----
    void fill(AdFormat format, bool on);
    // "banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open" or "all";
    // false for anything else.
    bool fill(std::string_view format, bool on);
    // Seconds of real time from a request to its answer; a negative value is refused.
    bool latency(double seconds);
    void consent(ConsentMode mode);
    bool consent(std::string_view mode);  // "obtained", "required", "error"
    void init(InitMode mode);
    bool init(std::string_view mode);  // "ok", "fail"
    void reward(RewardMode mode);
    bool reward(std::string_view mode);  // "earned", "not-earned"
    // Seconds a full-screen ad stays on screen before it closes by itself; nullopt: until
    // closeShowing(). A negative value is refused.
    bool autoClose(std::optional<double> seconds);
    void failOpen(AdFormat format, bool on);
    bool failOpen(std::string_view format, bool on);  // the same names as fill, "all" too
    // The full-screen ad on screen closes at the next service step (its reward first, when
    // earned). False when nothing is on screen.
    bool closeShowing();
    void appBackground();
    void appForeground();
    void adValue(AdValue value);
    const AdNetworkSettings& settings() const { return settings_; }

    // ---- read by tests and the scenario runner ----
    // The full-screen format on screen, or nothing.
    std::optional<AdFormat> showing() const;
    // The same as a word: a format name or "none".
    std::string showingName() const;
    int loadRequests(AdFormat format) const { return loadRequests_.at(static_cast<std::size_t>(format)); }
    int loadRequests() const;
    int bannerViewsCreated() const { return bannerViewsCreated_; }
    // Banner views that asked for an ad and are not destroyed, in order of their first load.
    std::vector<std::shared_ptr<BannerView>> banners() const;
    int visibleBanners() const;
    int initializeCalls() const { return initializeCalls_; }
    bool initialized() const { return initialized_; }
    int consentRequests() const { return consentRequests_; }
    bool canRequestAds() const { return consentGiven_; }
    const std::optional<RequestConfiguration>& requestConfiguration() const { return requestConfiguration_; }
    bool pauseOnBackground() const { return pauseOnBackground_; }
    bool eventsOnMainThread() const { return eventsOnMainThread_; }
    std::size_t appStateSubscribers() const { return appStateHandlers_.size(); }
    std::size_t pendingCallbacks() const { return pending_.size(); }

    // ---- used by the SDK calls ----
    void setPauseOnBackground(bool on) { pauseOnBackground_ = on; }
    void setEventsOnMainThread(bool on) { eventsOnMainThread_ = on; }
    void setRequestConfiguration(const RequestConfiguration& c) { requestConfiguration_ = c; }
    void initialize(std::function<void(std::optional<InitializationStatus>)> onComplete);
    void gatherConsent(std::function<void(std::optional<std::string>)> onComplete);
    AppStateEventNotifier::Subscription subscribe(std::function<void(AppState)> handler);
    void unsubscribe(AppStateEventNotifier::Subscription subscription);
    void noteBannerCreated() { ++bannerViewsCreated_; }
    void loadBanner(const std::shared_ptr<BannerView>& view);
    using FullScreenLoaded = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<LoadAdError>)>;
    void loadFullScreen(AdFormat format, std::string adUnitId, std::function<std::shared_ptr<FullScreenAd>()> make,
                        FullScreenLoaded onLoaded);
    void present(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onUserEarnedReward);

    void serviceStep() override;

private:
    struct Pending {
        double due;
        std::uint64_t order;
        std::function<void()> fire;
    };
    struct Presentation {
        std::shared_ptr<FullScreenAd> ad;
        std::function<void(const Reward&)> onReward;
        double openedAt = 0;
    };

    double now() const;
    void schedule(double delay, std::function<void()> fire);
    std::optional<LoadAdError> loadError(AdFormat format, const std::string& adUnitId) const;
    void failToShow(const std::shared_ptr<FullScreenAd>& ad, AdError error);
    void finishPresentation();
    // Runs a script's handler under the fault guard.
    template <class F, class... A>
    void call(const F& handler, const char* what, A&&... args) {
        if (handler)
            engine_.guard(nullptr, what, [&] { handler(std::forward<A>(args)...); });
    }

    Engine& engine_;
    AdNetworkSettings settings_;
    std::vector<Pending> pending_;
    std::uint64_t order_ = 0;
    std::optional<Presentation> onScreen_;
    bool closeRequested_ = false;
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::vector<std::pair<AppStateEventNotifier::Subscription, std::function<void(AppState)>>> appStateHandlers_;
    AppStateEventNotifier::Subscription nextSubscription_ = 1;
    std::array<int, 5> loadRequests_{};
    int bannerViewsCreated_ = 0;
    int initializeCalls_ = 0;
    int consentRequests_ = 0;
    bool initialized_ = false;
    bool consentGiven_ = true;
    bool pauseOnBackground_ = false;
    bool eventsOnMainThread_ = false;
    std::optional<RequestConfiguration> requestConfiguration_;
};

}  // namespace engine::ads
