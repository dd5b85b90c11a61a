/*
 * Runs the ads of one full-screen format, one place per unit index. A load asks the SDK through
 * format_.kind, and the arriving ad is stored with its expiry and wired to its events. A show
 * presents the held ad and marks the format as showing; the close or failed opening leads to end,
 * which clears the mark and loads the same index again. An ad can be held only once places exist,
 * from the constructor or reset.
 */
#include "ads/full_screen_slot.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/core/engine.h"

#include "ads/admob_manager.h"

namespace busline {

using engine::Ref;
using namespace engine::ads;

namespace {

// `line` with its "{i}", "{error}" and "{message}" filled in, in one pass: what is filled in
// is never read again.
std::string fill(std::string_view line, int i, const AdError* error) {
    const std::pair<std::string_view, std::string> tokens[] = {
        {"{i}", std::to_string(i)}, {"{error}", error ? error->text() : ""}, {"{message}", error ? error->message : ""}};
    std::string out;
    while (!line.empty()) {
        // With i = 2, "ad {i}" copies "ad " one character at a time, then adds "2" and skips three
        // characters. An unknown brace word matches no token and is copied as it stands.
        const auto* t = std::ranges::find_if(tokens, [&line](const auto& t) { return line.starts_with(t.first); });
        const bool token = t != std::end(tokens);
        out += token ? t->second : std::string(1, line.front());
        line.remove_prefix(token ? t->first.size() : 1);
    }
    return out;
}

}  // namespace

FullScreenSlot::FullScreenSlot(AdmobManager& owner, const FullScreenFormat& format, std::size_t places)
    : owner_(owner), format_(format), places_(places) {}

const std::string& FullScreenSlot::id(int i) const {
    // Static because the function returns a reference, which must outlive the call for an index
    // out of range.
    static const std::string none;
    const auto ids = format_.ids(owner_);
    return i >= 0 && static_cast<std::size_t>(i) < ids.size() ? ids[static_cast<std::size_t>(i)] : none;
}

void FullScreenSlot::say(std::string_view line, int i, const AdError* error) const {
    note(fill(line, i, error));
}

void FullScreenSlot::note(const std::string& line) const {
    if (!line.empty())
        owner_.PrintStatus(line);
}

// The checks a load and a show begin with: true, after its line, when one refuses.
bool FullScreenSlot::refused(std::string_view noUnits) const {
    // The order decides which single line is logged: low memory hides a switched-off format, and
    // that hides an empty unit list.
    if (owner_.lowRam)
        say("LowRAM");
    else if (!enabled())
        say(format_.disabled);
    else if (units() == 0)
        say(noUnits);
    else
        return false;
    return true;
}

void FullScreenSlot::clear(int i) {
    // held also checks the range, so an index outside places_ ends here.
    if (!held(i))
        return;
    auto& ad = places_[static_cast<std::size_t>(i)].ad;
    ad->destroy();
    ad.reset();
}

void FullScreenSlot::adEvent(engine::GAAdAction action) const {
    // A format without an adType sends no GameAnalytics event from here.
    if (format_.adType)
        engine::gameanalytics::newAdEvent(action, *format_.adType, "Admob", std::string(format_.adWord));
}

// ---------------------------------------------------------------- load and the held ad

void FullScreenSlot::load(int i) {
    say(format_.loading);
    if (refused(format_.noUnitsOnLoad))
        return;
    const std::size_t ids = format_.ids(owner_).size();
    if (i < 0 || static_cast<std::size_t>(i) >= ids)
        return say(format_.badIndexOnLoad, i);
    // Without keepsHeldAdWhileLoading the place is empty until the answer comes, so a show in
    // between finds nothing ready.
    if (!format_.keepsHeldAdWhileLoading)
        clear(i);
    // The answer may come after the manager is gone. The slot lives in the manager, so owner must
    // be checked before anything touches this.
    Ref<AdmobManager> owner(&owner_);
    format_.kind.load(id(i), [owner, this, i](std::shared_ptr<FullScreenAd> ad, std::optional<LoadAdError> error) {
        if (!owner.get())
            return;
        if (error)
            return say(format_.loadFailed, i, &*error);
        if (!ad)
            return say(format_.loadedNothing, i);
        loaded(i, std::move(ad));
    });
}

void FullScreenSlot::loaded(int i, std::shared_ptr<FullScreenAd> ad) {
    say(format_.loaded, i);
    // There may be an id for i but no place, for instance after a reset to fewer places; the ad is
    // then logged but not kept.
    if (!inside(i))
        return;
    auto& place = places_[static_cast<std::size_t>(i)];
    place.ad = ad;  // a held one is simply replaced
    // An ad that arrives at 100 s with a lifetime of 50 expires at 150. With the default infinite
    // lifetime it never does.
    place.expires = engine::time().unscaledTime + format_.lifetime;
    attach(i, *ad);
    // Runs after the ad is stored and wired, so this step can already present it.
    if (format_.afterLoad)
        format_.afterLoad(owner_);
}

void FullScreenSlot::attach(int i, FullScreenAd& ad) {
    // Each event runs only while the manager, and so this slot, is there.
    auto live = [owner = Ref<AdmobManager>(&owner_)](auto step) {
        return [owner, step](const auto&... event) {
            if (owner.get())
                step(event...);
        };
    };
    ad.onAdPaid = live([this, i](const AdValue& value) {
        owner_.revenue(value, format_.revenueItem, id(i), std::string(format_.revenueFirebase) + id(i));
    });
    ad.onAdImpressionRecorded = live([this, i] { say(format_.impression, i); });
    ad.onAdClicked = live([this, i] { say(format_.clicked, i); });
    ad.onAdFullScreenContentOpened = live([this, i] {
        showing() = true;
        if (format_.covers)
            owner_.setCover(true);
        say(format_.opened, i);
        adEvent(engine::GAAdAction::Show);
    });
    ad.onAdFullScreenContentClosed = live([this, i] {
        // The report is filled in here because end also serves failed openings, whose line carries
        // the error.
        end(i, fill(format_.closed, i, nullptr));
        // Sent on every close, whether or not the reward was earned.
        if (format_.rewardOnClose)
            adEvent(engine::GAAdAction::RewardReceived);
    });
    ad.onAdFullScreenContentFailed = live([this, i](const AdError& error) { end(i, fill(format_.openFailed, i, &error)); });
}

void FullScreenSlot::end(int i, const std::string& line) {
    auto reload = [&] {
        load(i);
        note(line);
    };
    // Reporting first starts the new load while showing() is still true. Otherwise the flag is
    // down and the listeners have run before the load begins.
    if (format_.reportsCloseFirst)
        reload();
    showing() = false;
    owner_.FullScreenAd_Closed.invoke();
    if (!format_.reportsCloseFirst)
        reload();
}

// ---------------------------------------------------------------- show and destroy

bool FullScreenSlot::present(int i, const Callback& reward) {
    if (!ready(i))
        return false;
    format_.kind.show(*places_[static_cast<std::size_t>(i)].ad, reward);
    return true;
}

void FullScreenSlot::show(int i, const Callback& reward, const Callback& failed) {
    if (refused(format_.noUnits))
        return;
    if (owner_.AnyFullScreenAdShowing())
        return say("AnyFullScreenAdShowing == true");
    if (!inside(i)) {
        if (failed)
            failed();
        return say(format_.badIndexOnShow, i);
    }
    // Only a held ad can expire; before the first load there is simply nothing to show.
    const double now = engine::time().unscaledTime;
    const double expires = places_[static_cast<std::size_t>(i)].expires;
    // With an expiry of 150, a show at 151 drops the ad and requests another. At exactly 150
    // neither this test nor the next one passes, and the show ends as not ready.
    if (held(i) && now > expires) {
        destroy(i);
        say(format_.expired, i);
        load(i);
        return;
    }
    if (ready(i) && now < expires) {
        if (format_.covers)
            owner_.setCover(true);
        if (!format_.presentLater)
            present(i, reward);
        // Set without waiting for the opened event; if the ad fails to open, end clears it again.
        showing() = true;
        owner_.FullScreenAd_Shown.invoke();
        if (format_.presentLater)
            format_.presentLater(owner_);
        // A format with a shownWord must also have an adType, which is read here without a check.
        if (!format_.shownWord.empty())
            owner_.reportShow(*format_.adType, std::string(format_.shownWord) + id(i),
                              std::string(format_.shownFirebase) + id(i));
        say(format_.started, i);
        return;
    }
    // The caller hears of the failure before the new load starts; that load serves a later show,
    // not this one.
    if (failed)
        failed();
    load(i);
    say(format_.notReady, i);
}

void FullScreenSlot::destroy(int i) {
    // Unlike refused, this does not look at the format's switch, so a held ad can still be dropped
    // while the format is off.
    if (owner_.lowRam)
        return say("LowRAM");
    if (units() == 0)
        return say(format_.noUnits);
    if (!held(i))
        return;
    say(format_.destroying, i);
    clear(i);
}

}  // namespace busline
