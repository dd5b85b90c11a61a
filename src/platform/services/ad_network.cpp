// The simulated ad network, by section: reading ad_network.json; the settings a test or
// scenario changes (fill, latency, consent, init, reward, auto-close, failures, app
// state, ad value); the queries; the calls the ad SDK makes (initialise, consent, load,
// present, finish); the service step that fires what is due.
#include "platform/services/ad_network.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "platform/core/file_read.h"

namespace engine::ads {

namespace {

// Slack for comparing times held as doubles. A load asked at 0.1 with latency 0.2 is due at
// 0.30000000000000004; with the clock at 0.3 it still fires in that step.
constexpr double kEpsilon = 1e-9;

// The enumerator's value is the index into the per-format arrays, so the formats must stay
// numbered from 0 and within the arrays' size; the callers index with at(), which throws beyond
// it.
std::size_t slot(AdFormat f) {
    return static_cast<std::size_t>(f);
}

// An empty string counts as blank, because all_of is true for an empty range. The character is
// taken as unsigned since isspace is undefined for negative values.
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The words must match exactly, case included. An unknown word gives nullopt, which lets the file
// reader report a problem and the string setters return false.
std::optional<ConsentMode> parseConsent(std::string_view s) {
    if (s == "obtained")
        return ConsentMode::Obtained;
    if (s == "required")
        return ConsentMode::Required;
    if (s == "error")
        return ConsentMode::Error;
    return std::nullopt;
}

std::optional<InitMode> parseInit(std::string_view s) {
    if (s == "ok")
        return InitMode::Ok;
    if (s == "fail")
        return InitMode::Fail;
    return std::nullopt;
}

std::optional<RewardMode> parseReward(std::string_view s) {
    if (s == "earned")
        return RewardMode::Earned;
    if (s == "not-earned")
        return RewardMode::NotEarned;
    return std::nullopt;
}

std::optional<AdValue::Precision> parsePrecision(std::string_view s) {
    if (s == "unknown")
        return AdValue::Precision::Unknown;
    if (s == "estimated")
        return AdValue::Precision::Estimated;
    if (s == "publisher-provided")
        return AdValue::Precision::PublisherProvided;
    if (s == "precise")
        return AdValue::Precision::Precise;
    return std::nullopt;
}

// "fill" and "failOpen": a bool for every format, or an object of format names.
void readFormatFlags(const Json& j, std::array<bool, 5>& flags, const char* key, std::vector<std::string>& problems) {
    if (j.is_boolean()) {
        flags.fill(j.get<bool>());
        return;
    }
    if (!j.is_object()) {
        problems.push_back(fmt::format("'{}': expected true, false or an object of formats", key));
        return;
    }
    // Entries apply in iteration order: "all" overwrites what earlier keys set, and later keys can
    // change single formats again. A bad entry is reported and skipped while the others still
    // count.
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto f = parseFormat(it.key());
        if (!f && it.key() != "all") {
            problems.push_back(fmt::format("'{}.{}': unknown ad format", key, it.key()));
            continue;
        }
        if (!it.value().is_boolean()) {
            problems.push_back(fmt::format("'{}.{}': expected true or false", key, it.key()));
            continue;
        }
        if (f)
            flags.at(slot(*f)) = it.value().get<bool>();
        else
            flags.fill(it.value().get<bool>());
    }
}

template <class T, class Parse>
void readWord(const Json& j, T& out, const char* key, Parse parse, const char* expected, std::vector<std::string>& problems) {
    // A value that is not a string and a word that parse rejects both end at the same message, and
    // out keeps what it held.
    if (j.is_string())
        if (auto v = parse(j.get<std::string>())) {
            out = *v;
            return;
        }
    problems.push_back(fmt::format("'{}': expected {}", key, expected));
}

}  // namespace

// Lays the keys that are present over s, so absent ones keep their value. A bad value adds a
// problem without stopping the rest: latency -1 beside reward "earned" reports the latency, keeps
// the old one and still sets the reward.
void readAdNetworkSettings(const Json& json, AdNetworkSettings& s, std::vector<std::string>& problems) {
    if (!json.is_object()) {
        problems.push_back("expected an object of settings");
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "fill") {
            readFormatFlags(v, s.fill, "fill", problems);
        } else if (key == "failOpen") {
            readFormatFlags(v, s.failOpen, "failOpen", problems);
        } else if (key == "latency") {
            if (v.is_number() && v.get<double>() >= 0)
                s.latency = v.get<double>();
            else
                problems.push_back("'latency': expected seconds (0 or more)");
        } else if (key == "consent") {
            readWord(v, s.consent, "consent", parseConsent, "\"obtained\", \"required\" or \"error\"", problems);
        } else if (key == "init") {
            readWord(v, s.init, "init", parseInit, "\"ok\" or \"fail\"", problems);
        } else if (key == "reward") {
            readWord(v, s.reward, "reward", parseReward, "\"earned\" or \"not-earned\"", problems);
        } else if (key == "autoClose") {
            // Zero is a valid time and is not the same as off: null or "off" empties the optional,
            // and then no timeout applies.
            if (v.is_number() && v.get<double>() >= 0)
                s.autoClose = v.get<double>();
            else if (v.is_null() || (v.is_string() && v.get<std::string>() == "off"))
                s.autoClose.reset();
            else
                problems.push_back("'autoClose': expected seconds (0 or more) or \"off\"");
        } else if (key == "adValue") {
            if (!v.is_object()) {
                problems.push_back("'adValue': expected an object");
                continue;
            }
            for (auto a = v.begin(); a != v.end(); ++a) {
                // Each key is tested together with its value, so a known key with a wrong value
                // falls through to the same message as an unknown key.
                if (a.key() == "currency" && a.value().is_string() && !a.value().get<std::string>().empty())
                    s.adValue.currencyCode = a.value().get<std::string>();
                else if (a.key() == "micros" && detail::integerIn(a.value(), INT64_MIN, INT64_MAX))
                    s.adValue.valueMicros = a.value().get<std::int64_t>();
                else if (a.key() == "precision" && a.value().is_string() && parsePrecision(a.value().get<std::string>()))
                    s.adValue.precision = *parsePrecision(a.value().get<std::string>());
                else
                    problems.push_back(fmt::format("'adValue.{}': unknown key or wrong value", a.key()));
            }
        } else {
            problems.push_back(fmt::format("'{}': unknown setting", key));
        }
    }
}

bool readAdNetworkText(std::string_view text, AdNetworkSettings& settings, std::vector<std::string>& problems) {
    // Exceptions are turned off, so malformed text comes back as a discarded value. False
    // therefore means that nothing was read and settings is unchanged; true can still come with
    // problems.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return false;
    readAdNetworkSettings(json, settings, problems);
    return true;
}

// The other constructor runs first and sets the defaults, so each early return below leaves a
// usable network. The file is optional and can only change settings on top of those defaults.
AdNetwork::AdNetwork(Engine& engine) : AdNetwork(engine, AdNetworkSettings{}) {
    if (!engine.config().dataDir)
        return;
    const auto path = *engine.config().dataDir / std::string(kConfigFile);
    const FileRead file = readRegularFile(path);
    std::error_code ec;
    if (file.missing || (!file.ok && !std::filesystem::is_directory(*engine.config().dataDir, ec)))
        return;  // nothing there (a data directory that cannot be used is the store's to report)
    if (!file.ok) {
        engine.log().error(fmt::format("{}: cannot be read ({}); the ad network keeps its defaults", path.string(), file.error));
        return;
    }
    std::vector<std::string> problems;
    // Read into a copy that starts from the defaults, so a file may name just the settings it
    // changes.
    AdNetworkSettings read = settings_;
    if (!readAdNetworkText(file.text, read, problems)) {
        engine.log().error(fmt::format("{}: not valid JSON; the ad network keeps its defaults", path.string()));
        return;
    }
    for (const auto& p : problems) engine.log().error(fmt::format("{}: {}", path.string(), p));
    settings_ = read;
    // Must be worked out again, as the delegated constructor derived it from the default consent
    // mode.
    consentGiven_ = settings_.consent == ConsentMode::Obtained;
}

AdNetwork::AdNetwork(Engine& engine, AdNetworkSettings settings) : engine_(engine), settings_(std::move(settings)) {
    // Looks at the member, because the parameter has been moved from.
    consentGiven_ = settings_.consent == ConsentMode::Obtained;
}

// Null when there is no current engine, so callers have to check.
AdNetwork* AdNetwork::current() {
    Engine* e = Engine::currentOrNull();
    return e ? e->system<AdNetwork>() : nullptr;
}

// The one clock for due times and for the moment an ad opened, which keeps them comparable.
double AdNetwork::now() const {
    return engine_.time().unscaledTime;
}

// Nothing fires from here: even a delay of 0 waits for serviceStep(), so a caller gets control
// back before its callback runs. Negative delays count as 0, and the growing order number keeps
// entries with the same due time in the order they were asked for.
void AdNetwork::schedule(double delay, std::function<void()> fire) {
    pending_.push_back({now() + std::max(0.0, delay), order_++, std::move(fire)});
}

// ---- settings ----

void AdNetwork::fill(AdFormat format, bool on) {
    settings_.fill.at(slot(format)) = on;
}

// An unknown name returns false and changes nothing.
bool AdNetwork::fill(std::string_view format, bool on) {
    if (format == "all") {
        settings_.fill.fill(on);
        return true;
    }
    auto f = parseFormat(format);
    if (!f)
        return false;
    fill(*f, on);
    return true;
}

bool AdNetwork::latency(double seconds) {
    // Written as a negation so that NaN is refused as well. A new latency applies to later loads
    // only; those already waiting keep their due time.
    if (!(seconds >= 0))
        return false;
    settings_.latency = seconds;
    return true;
}

void AdNetwork::consent(ConsentMode mode) {
    settings_.consent = mode;
    // The answer stored on the device follows the mode: only "obtained" means given before.
    consentGiven_ = mode == ConsentMode::Obtained;
}

bool AdNetwork::consent(std::string_view mode) {
    auto m = parseConsent(mode);
    if (m)
        consent(*m);
    return m.has_value();
}

void AdNetwork::init(InitMode mode) {
    settings_.init = mode;
}

bool AdNetwork::init(std::string_view mode) {
    auto m = parseInit(mode);
    if (m)
        init(*m);
    return m.has_value();
}

void AdNetwork::reward(RewardMode mode) {
    settings_.reward = mode;
}

bool AdNetwork::reward(std::string_view mode) {
    auto m = parseReward(mode);
    if (m)
        reward(*m);
    return m.has_value();
}

// An empty optional turns the timeout off. serviceStep() reads the setting at each step, so a
// change also affects the ad now on screen.
bool AdNetwork::autoClose(std::optional<double> seconds) {
    if (seconds && !(*seconds >= 0))
        return false;
    settings_.autoClose = seconds;
    return true;
}

void AdNetwork::failOpen(AdFormat format, bool on) {
    settings_.failOpen.at(slot(format)) = on;
}

bool AdNetwork::failOpen(std::string_view format, bool on) {
    if (format == "all") {
        settings_.failOpen.fill(on);
        return true;
    }
    auto f = parseFormat(format);
    if (!f)
        return false;
    failOpen(*f, on);
    return true;
}

// Only leaves a request; serviceStep() does the closing after it has fired what is due. False
// means there was nothing to close.
bool AdNetwork::closeShowing() {
    if (!onScreen_)
        return false;
    closeRequested_ = true;
    return true;
}

void AdNetwork::appBackground() {
    schedule(0, [this] {
        // The loop runs over a copy because a handler may subscribe or unsubscribe, which would
        // invalidate iterators into the member. A handler removed during the loop is thus still
        // called this once.
        auto handlers = appStateHandlers_;
        for (auto& [id, h] : handlers) call(h, "app-state callback", AppState::Background);
    });
}

void AdNetwork::appForeground() {
    schedule(0, [this] {
        auto handlers = appStateHandlers_;
        for (auto& [id, h] : handlers) call(h, "app-state callback", AppState::Foreground);
    });
}

void AdNetwork::adValue(AdValue value) {
    settings_.adValue = std::move(value);
}

// ---- queries ----

std::optional<AdFormat> AdNetwork::showing() const {
    if (!onScreen_)
        return std::nullopt;
    return onScreen_->ad->format();
}

std::string AdNetwork::showingName() const {
    auto f = showing();
    return f ? std::string(formatName(*f)) : std::string("none");
}

int AdNetwork::loadRequests() const {
    int n = 0;
    for (int c : loadRequests_) n += c;
    return n;
}

// Views are held weakly, so those already freed or destroyed drop out here. The returned pointers
// keep the others alive for as long as the caller holds them.
std::vector<std::shared_ptr<BannerView>> AdNetwork::banners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (const auto& w : banners_)
        if (auto v = w.lock(); v && !v->isDestroyed())
            out.push_back(std::move(v));
    return out;
}

int AdNetwork::visibleBanners() const {
    int n = 0;
    for (const auto& v : banners())
        if (v->isVisible())
            ++n;
    return n;
}

// ---- the SDK's calls ----

void AdNetwork::initialize(std::function<void(std::optional<InitializationStatus>)> onComplete) {
    ++initializeCalls_;
    schedule(0, [this, onComplete = std::move(onComplete)] {
        // The mode is read when the callback fires, so a change made after the call but before the
        // step decides the outcome.
        if (settings_.init == InitMode::Ok) {
            // Set before the callback so that code run from it already sees the SDK as
            // initialised. The failing branch does not clear a flag set by an earlier success.
            initialized_ = true;
            call(onComplete, "ad SDK initialisation callback", std::optional<InitializationStatus>(InitializationStatus{}));
        } else {
            call(onComplete, "ad SDK initialisation callback", std::optional<InitializationStatus>());
        }
    });
}

void AdNetwork::gatherConsent(std::function<void(std::optional<std::string>)> onComplete) {
    ++consentRequests_;
    schedule(0, [this, onComplete = std::move(onComplete)] {
        std::optional<std::string> error;
        switch (settings_.consent) {
            case ConsentMode::Obtained:
                consentGiven_ = true;
                break;
            case ConsentMode::Required:
                // The form is shown and the player agrees.
                consentGiven_ = true;
                break;
            // consentGiven_ is left alone, so an answer given earlier survives a failed request.
            case ConsentMode::Error:
                error = "Consent form could not be loaded (simulated network error).";
                break;
        }
        call(onComplete, "consent callback", error);
    });
}

AppStateEventNotifier::Subscription AdNetwork::subscribe(std::function<void(AppState)> handler) {
    // Each call gets its own number, so a handler subscribed twice runs twice and each entry is
    // removed separately.
    const auto id = nextSubscription_++;
    appStateHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void AdNetwork::unsubscribe(AppStateEventNotifier::Subscription subscription) {
    std::erase_if(appStateHandlers_, [&](const auto& p) { return p.first == subscription; });
}

std::optional<LoadAdError> AdNetwork::loadError(AdFormat format, const std::string& adUnitId) const {
    // Tested before fill: a blank id is an invalid request even for a format that has no fill.
    if (blank(adUnitId))
        return LoadAdError{kErrorInvalidRequest, "Invalid request: the ad unit id is empty."};
    if (!settings_.fill.at(slot(format)))
        return LoadAdError{kErrorNoFill, "No fill."};
    return std::nullopt;
}

void AdNetwork::loadBanner(const std::shared_ptr<BannerView>& view) {
    ++loadRequests_.at(slot(AdFormat::Banner));
    // A view that loads again must not be listed twice, or banners() and visibleBanners() would
    // count it double.
    const bool known = std::any_of(banners_.begin(), banners_.end(), [&](const auto& w) { return w.lock() == view; });
    if (!known)
        banners_.push_back(view);
    std::erase_if(banners_, [](const auto& w) { return w.expired(); });
    view->loading_ = true;
    // The waiting load must not keep the view alive. If its owners let go of it or it is destroyed
    // during the latency, the load ends without a callback.
    std::weak_ptr<BannerView> weak = view;
    schedule(settings_.latency, [this, weak] {
        auto v = weak.lock();
        if (!v || v->destroyed_)
            return;
        v->loading_ = false;
        // Judged when the latency has passed, so turning fill off while a load waits makes that
        // load fail.
        if (auto error = loadError(AdFormat::Banner, v->adUnitId_)) {
            // A failed reload also takes back the loaded state of an earlier success.
            v->loaded_ = false;
            call(v->onBannerAdLoadFailed, "banner callback", *error);
            return;
        }
        // Both flags are set before the handler runs, so the handler sees the new state and what
        // it changes holds for the visibility test after it.
        v->loaded_ = true;
        v->shown_ = true;
        call(v->onBannerAdLoaded, "banner callback");
        // Only a banner still on screen after its loaded handler earns an impression.
        if (v->isVisible()) {
            call(v->onAdImpressionRecorded, "banner callback");
            call(v->onAdPaid, "banner callback", settings_.adValue);
        }
    });
}

void AdNetwork::loadFullScreen(AdFormat format, std::string adUnitId, std::function<std::shared_ptr<FullScreenAd>()> make,
                               FullScreenLoaded onLoaded) {
    ++loadRequests_.at(slot(format));
    // The outcome is decided when the latency is over. make runs only on success, so a failed load
    // creates no ad, and onLoaded gets either an ad or an error, not both.
    schedule(settings_.latency, [this, format, id = std::move(adUnitId), make = std::move(make), onLoaded = std::move(onLoaded)] {
        if (auto error = loadError(format, id))
            call(onLoaded, "ad load callback", std::shared_ptr<FullScreenAd>(), error);
        else
            call(onLoaded, "ad load callback", make(), std::optional<LoadAdError>());
    });
}

void AdNetwork::failToShow(const std::shared_ptr<FullScreenAd>& ad, AdError error) {
    // Holds the ad by shared pointer, so it lives until its callback has run, and reports from a
    // later service step rather than from inside the caller's show call.
    schedule(0, [this, ad, error = std::move(error)] { call(ad->onAdFullScreenContentFailed, "ad callback", error); });
}

void AdNetwork::present(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onUserEarnedReward) {
    // The order of the tests picks the error: an ad that is both destroyed and used reports that
    // it was destroyed.
    if (ad->destroyed_)
        return failToShow(ad, {kErrorInternal, "The ad was destroyed."});
    if (ad->used_)
        return failToShow(ad, {kErrorAlreadyShown, "The ad has already been shown."});
    // Marked before the next two tests, so a refused show uses up the ad too. If it is turned away
    // because another ad is showing, a second try reports that it has already been shown, and a
    // new ad must be loaded.
    ad->used_ = true;
    if (onScreen_)
        return failToShow(ad, {kErrorShowFailed, "Another full screen ad is already showing."});
    if (settings_.failOpen.at(slot(ad->format())))
        return failToShow(ad, {kErrorShowFailed, "The ad failed to show full screen content (simulated)."});
    // The auto-close time runs from this moment, not from the opened callback, which waits for a
    // service step.
    onScreen_ = Presentation{ad, std::move(onUserEarnedReward), now()};
    closeRequested_ = false;
    schedule(0, [this, ad] {
        call(ad->onAdFullScreenContentOpened, "ad callback");
        call(ad->onAdImpressionRecorded, "ad callback");
        call(ad->onAdPaid, "ad callback", settings_.adValue);
    });
}

void AdNetwork::finishPresentation() {
    // Needs an ad on screen. The presentation is moved out and the state cleared before any
    // callback runs, so the reward or closed handler can present the next ad without being told
    // that one is already showing, and its state is not wiped afterwards.
    Presentation p = std::move(*onScreen_);
    onScreen_.reset();
    closeRequested_ = false;
    const bool rewarded = p.ad->format() == AdFormat::Rewarded || p.ad->format() == AdFormat::RewardedInterstitial;
    // Read at closing, so the mode may still change while the ad is up. The reward goes out before
    // the closed callback.
    if (rewarded && settings_.reward == RewardMode::Earned)
        call(p.onReward, "reward callback", Reward{});
    call(p.ad->onAdFullScreenContentClosed, "ad callback");
}

// The only place where scheduled work fires and an ad leaves the screen, so nothing moves on
// unless it is called regularly. Due callbacks come first, then the check for closing.
void AdNetwork::serviceStep() {
    const double t = now();
    std::vector<Pending> due;
    // Entries still waiting go to the front and due ones to the back: at t = 2, due times 1, 3 and
    // 2 leave 3 in pending_ and move 1 and 2 out. They must leave the list before firing, since a
    // callback that schedules more appends to pending_ and could invalidate a loop over it.
    auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > t + kEpsilon; });
    std::move(split, pending_.end(), std::back_inserter(due));
    pending_.erase(split, pending_.end());
    // Sorted by due time, as the list is in order of asking: a load asked at 0 with latency 5 is
    // due at 5, while one asked at 1 with latency 1 is due at 2 and goes first.
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // Callbacks may ask for more; those wait for the next step.
    for (auto& p : due) engine_.guard(nullptr, "ad network callback", p.fire);

    if (onScreen_) {
        // Opened at 10 with autoClose 5, the ad closes in the first step at 15 or later. Without
        // autoClose it stays until closeShowing() asks.
        const bool timedOut = settings_.autoClose && t + kEpsilon >= onScreen_->openedAt + *settings_.autoClose;
        if (closeRequested_ || timedOut)
            finishPresentation();
    }
}

}  // namespace engine::ads
