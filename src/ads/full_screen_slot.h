#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ad_sdk.h"
#include "platform/services/analytics.h"

namespace busline {

class AdmobManager;

// How a format reaches the ad SDK: each format has its own ad type with its own load and show.
struct FullScreenKind {
    using Loaded = std::function<void(std::shared_ptr<engine::ads::FullScreenAd>, std::optional<engine::ads::LoadAdError>)>;
    void (*load)(const std::string& adUnitId, Loaded onLoaded) = nullptr;
    // Puts the ad on screen; `reward` runs on the earned reward of the formats that pay one.
    void (*show)(engine::ads::FullScreenAd& ad, std::function<void()> reward) = nullptr;
};

template <class Ad>
FullScreenKind fullScreenKind() {
    FullScreenKind kind{};
    kind.load = [](const std::string& adUnitId, FullScreenKind::Loaded onLoaded) {
        Ad::load(adUnitId, engine::ads::AdRequest{},
                 [onLoaded = std::move(onLoaded)](std::shared_ptr<Ad> ad, std::optional<engine::ads::LoadAdError> error) {
                     onLoaded(std::move(ad), std::move(error));
                 });
    };
    kind.show = [](engine::ads::FullScreenAd& ad, std::function<void()> reward) {
        auto& typed = static_cast<Ad&>(ad);
        if constexpr (requires { typed.show(); }) {
            typed.show();
        } else {
            typed.show([reward = std::move(reward)](const engine::ads::Reward&) {
                if (reward)
                    reward();
            });
        }
    };
    return kind;
}

// What makes one full-screen format of the ad manager itself: where its scene-visible state
// lives in the manager, its log lines and analytics words, and the few steps only it takes.
// A line "" is not logged; in a line "{i}" is the unit index, "{error}" an error's full text
// and "{message}" an error's message.
struct FullScreenFormat {
    FullScreenKind kind{};
    bool AdmobManager::*showing = nullptr;                               // the format's ad is on screen
    std::span<const std::string> (*ids)(const AdmobManager&) = nullptr;  // unit ids, by index
    std::size_t (*units)(const AdmobManager&) = nullptr;                 // how many units the scene lists
    bool AdmobManager::*enabled = nullptr;                               // a master switch, where the format has one

    // Loading.
    std::string_view loading{};        // before anything else
    std::string_view disabled{};       // the switch is off (load and show)
    std::string_view noUnitsOnLoad{};  // the unit list is empty
    std::string_view badIndexOnLoad{};
    std::string_view loadFailed{};
    std::string_view loadedNothing{};  // neither an ad nor an error
    std::string_view loaded{};
    // The held ad's events.
    std::string_view impression{};
    std::string_view clicked{};
    std::string_view opened{};
    std::string_view closed{};
    std::string_view openFailed{};
    // Showing and destroying.
    std::string_view noUnits{};  // the unit list is empty
    std::string_view badIndexOnShow{};
    std::string_view notReady{};
    std::string_view expired{};
    std::string_view started{};  // a show has started
    std::string_view destroying{};

    // Analytics: revenue goes out as (revenueItem, id) and, to Firebase, revenueFirebase + id.
    std::string_view revenueItem{};
    std::string_view revenueFirebase{};
    // A GameAnalytics show event (adType, "Admob", adWord) when the ad opens, and a
    // reward-received one when it closes for the rewarded kinds.
    std::optional<engine::GAAdType> adType{};
    std::string_view adWord{};
    bool rewardOnClose = false;
    // Show events sent as soon as the show starts: (adType, "ADMOB", shownWord + id) and,
    // to Firebase, shownFirebase + id; none where shownWord is "".
    std::string_view shownWord{};
    std::string_view shownFirebase{};

    // The format's own steps.
    bool keepsHeldAdWhileLoading = false;                       // a new load replaces the held ad only when it arrives
    bool reportsCloseFirst = false;                             // reload and log before listeners hear of the close
    bool covers = false;                                        // the facade's black cover goes up with the ad
    double lifetime = std::numeric_limits<double>::infinity();  // seconds a held ad stays usable
    void (*afterLoad)(AdmobManager&) = nullptr;                 // once a loaded ad is held
    void (*presentLater)(AdmobManager&) = nullptr;              // the ad is put on screen by a step of its own
};

// One full-screen format's ads, one place per unit, and its whole flow: load, the held ad's
// events, show, the close (or failure to open) that reloads, and destroy. The manager holds
// one slot per format; the slot reads and sets the format's scene-visible fields in it.
class FullScreenSlot {
public:
    using Callback = std::function<void()>;

    FullScreenSlot(AdmobManager& owner, const FullScreenFormat& format, std::size_t places = 0);

    // n empty places; ads held so far are let go.
    void reset(std::size_t n) { places_.assign(n, Place{}); }
    void load(int i);
    // A rewarded format pays `reward` when the user earns it; `failed` runs at once when there
    // is no ad to show for unit i.
    void show(int i, const Callback& reward = {}, const Callback& failed = {});
    void destroy(int i);

    // Shows held ad i if it can show; false when there is none.
    bool present(int i, const Callback& reward = {});
    // Ad i went (closed or failed to open), `line` being the report: the showing flag is
    // cleared, the manager's FullScreenAd_Closed runs and a new ad is requested.
    void end(int i, const std::string& line);

    bool held(int i) const { return inside(i) && places_[static_cast<std::size_t>(i)].ad; }
    // Held and not yet shown.
    bool ready(int i) const { return held(i) && places_[static_cast<std::size_t>(i)].ad->canShowAd(); }
    std::size_t units() const { return format_.units(owner_); }

private:
    struct Place {
        std::shared_ptr<engine::ads::FullScreenAd> ad;
        double expires = 0;
    };

    bool inside(int i) const { return i >= 0 && static_cast<std::size_t>(i) < places_.size(); }
    const std::string& id(int i) const;
    bool& showing() const { return owner_.*format_.showing; }
    bool enabled() const { return !format_.enabled || owner_.*format_.enabled; }
    void say(std::string_view line, int i = 0, const engine::ads::AdError* error = nullptr) const;
    void note(const std::string& line) const;
    bool refused(std::string_view noUnits) const;
    void clear(int i);
    void loaded(int i, std::shared_ptr<engine::ads::FullScreenAd> ad);
    void attach(int i, engine::ads::FullScreenAd& ad);
    void adEvent(engine::GAAdAction action) const;

    AdmobManager& owner_;
    const FullScreenFormat& format_;
    std::vector<Place> places_;
};

}  // namespace busline
