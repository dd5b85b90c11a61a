/*
 * Parses the ads, device and analytics set-up lines into ServiceSetup values, and passes the
 * player's ad and app-state actions to the running game. Reading and applying are separate phases:
 * the words are checked when the line is read, and the closure left in `apply` looks its service
 * up in whichever engine it is handed, so one setup can be applied again to a later launch. A bad
 * word, an absent service and a refusal by the service each come out as a ScenarioError.
 */
#include "app/headless/services.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/services/ad_network.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"

#include "app/headless/numbers.h"
#include "app/headless/targets.h"

namespace app::headless {

namespace {

using engine::ads::AdNetwork;

using Words = std::vector<std::string_view>;

std::string oneOf(const Words& words) {
    std::string out;
    std::size_t i = 0;
    for (std::string_view w : words) {
        // Only the last word is joined with "or": for three words, i = 1 gives ", " and i = 2
        // gives " or ", as in "obtained, required or error". Two words give "ok or fail".
        if (i > 0)
            out += i + 1 == words.size() ? " or " : ", ";
        out += w;
        ++i;
    }
    return out;
}

// The word itself when it is one of `words`; else a ScenarioError naming them.
const std::string& word(const Token& t, const Words& words, const std::string& what) {
    // A quoted token never matches a keyword, even with the same text. The reference returned
    // points into the token, so a caller that needs the word after this line has to copy it.
    if (!t.quoted && std::find(words.begin(), words.end(), std::string_view(t.text)) != words.end())
        return t.text;
    throw ScenarioError(fmt::format("{} takes {}, got {}", what, oneOf(words), t.raw));
}

bool onOff(const Token& t, const std::string& what) {
    // Anything but the two keywords throws inside word(), so false can only mean a plain `off`.
    return word(t, {"on", "off"}, what) == "on";
}

// The latency and the time on screen, as long as `run` may ask for.
double seconds(const Token& t, const char* what) {
    return readSeconds(t, what, "a number of seconds");
}

void arity(const std::vector<Token>& t, std::size_t n, const char* usage) {
    if (t.size() != n)
        throw ScenarioError(fmt::format("{}: write {}", t.size() < n ? "too few words" : "too many words", usage));
}

AdNetwork& network(engine::Engine& e) {
    // Looked up anew on each call and not kept, because a relaunch replaces the engine and its
    // services with it.
    if (auto* n = e.system<AdNetwork>())
        return *n;
    throw ScenarioError("the game has no simulated ad network");
}

// The network refuses what it cannot take; the runner checked the words first, so a
// refusal here means the two disagree.
void accepted(bool ok, const std::string& shown) {
    if (!ok)
        throw ScenarioError(fmt::format("the simulated ad network refused {}", shown));
}

// The order here is the order the unknown-format message shows. `all` is handed to the network as
// it stands; nothing here expands it into the other formats.
const Words kFormats = {"banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open", "all"};

std::string shownLine(const std::vector<Token>& t) {
    std::string out;
    // Joins the raw text of the tokens with single spaces, so the spacing of the line in the file
    // is not kept.
    for (const auto& k : t) out += (out.empty() ? "" : " ") + k.raw;
    return out;
}

ServiceSetup adsSetup(const std::vector<Token>& t) {
    static const char* usage =
        "ads fill FORMAT on|off, ads latency SECONDS, ads consent obtained|required|error, ads init ok|fail, "
        "ads reward earned|not-earned, ads auto-close SECONDS|off or ads fail-open FORMAT on|off";
    if (t.size() < 2)
        throw ScenarioError(fmt::format("too few words: write {}", usage));
    // A quoted setting turns into an empty name, which matches no branch and so ends at the
    // unknown-setting error at the bottom.
    const std::string& what = t[1].quoted ? std::string() : t[1].text;
    ServiceSetup s;
    s.shown = shownLine(t);
    // The closures below capture this string by value, so a refusal can still name the command
    // when it comes at a later launch, long after the line was read.
    const std::string shown = s.shown;
    // The two settings share one grammar and differ only in the network call: `ads fill banner
    // off` ends as n.fill("banner", false), `ads fail-open banner off` as n.failOpen("banner",
    // false).
    if (what == "fill" || what == "fail-open") {
        const bool fill = what == "fill";
        arity(t, 4, fill ? "ads fill FORMAT on|off" : "ads fail-open FORMAT on|off");
        if (t[2].quoted || std::find(kFormats.begin(), kFormats.end(), std::string_view(t[2].text)) == kFormats.end())
            throw ScenarioError(fmt::format("unknown ad format {} (one of: {})", t[2].raw, fmt::join(kFormats, ", ")));
        const std::string& format = t[2].text;
        bool on = onOff(t[3], "ads " + what + " " + format);
        // `format` refers into the tokens, but capturing it by value copies the string, so the
        // closure outlives them.
        s.apply = [fill, format, on, shown](engine::Engine& e) {
            AdNetwork& n = network(e);
            accepted(fill ? n.fill(format, on) : n.failOpen(format, on), shown);
        };
        return s;
    }
    if (what == "latency") {
        arity(t, 3, "ads latency SECONDS");
        double v = seconds(t[2], "the latency");
        s.apply = [v, shown](engine::Engine& e) { accepted(network(e).latency(v), shown); };
        return s;
    }
    if (what == "auto-close") {
        arity(t, 3, "ads auto-close SECONDS|off");
        // Stays empty for `off`, which is how the network is told that there is no time set.
        std::optional<double> v;
        if (t[2].quoted || t[2].text != "off") {
            double d = 0;
            // This parse only picks the message: text that is no number gets one that mentions
            // `off` as well. `d` is then dropped, and seconds() reads the value again with its own
            // checks.
            if (!engine::parseFloatText(t[2].text, d))
                throw ScenarioError(fmt::format("ads auto-close takes a number of seconds or off, got {}", t[2].raw));
            v = seconds(t[2], "the time on screen");
        }
        s.apply = [v, shown](engine::Engine& e) { accepted(network(e).autoClose(v), shown); };
        return s;
    }
    if (what == "consent") {
        arity(t, 3, "ads consent obtained|required|error");
        std::string mode = word(t[2], {"obtained", "required", "error"}, "ads consent");
        s.apply = [mode, shown](engine::Engine& e) { accepted(network(e).consent(mode), shown); };
        return s;
    }
    if (what == "init") {
        arity(t, 3, "ads init ok|fail");
        std::string mode = word(t[2], {"ok", "fail"}, "ads init");
        s.apply = [mode, shown](engine::Engine& e) { accepted(network(e).init(mode), shown); };
        return s;
    }
    if (what == "reward") {
        arity(t, 3, "ads reward earned|not-earned");
        std::string mode = word(t[2], {"earned", "not-earned"}, "ads reward");
        s.apply = [mode, shown](engine::Engine& e) { accepted(network(e).reward(mode), shown); };
        return s;
    }
    throw ScenarioError(
        fmt::format("unknown ads setting {} (one of: fill, latency, consent, init, reward, auto-close, fail-open)", t[1].raw));
}

ServiceSetup deviceSetup(const std::vector<Token>& t) {
    // The size test comes first because the others read t[1], and the message below tells the two
    // cases apart the same way.
    if (t.size() < 2 || t[1].quoted || t[1].text != "memory")
        throw ScenarioError(
            fmt::format("{}: write device memory MB", t.size() < 2 ? "too few words" : "unknown device setting " + t[1].raw));
    arity(t, 3, "device memory MB");
    const long long mb = readWhole(t[2], "the device memory", "a whole number of megabytes");
    // The bounds make the cast to int below lossless: 2147483647 is taken, 2147483648 is refused
    // here and not wrapped to a negative size.
    if (mb < 1 || mb > INT32_MAX)
        throw ScenarioError(fmt::format("the device memory must be between 1 and {} MB, got {}", INT32_MAX, t[2].raw));
    ServiceSetup s;
    s.shown = shownLine(t);
    const int value = static_cast<int>(mb);
    s.apply = [value](engine::Engine& e) {
        auto* d = e.system<engine::Device>();
        if (!d)
            throw ScenarioError("the game has no device service");
        d->setSystemMemorySize(value);
    };
    return s;
}

ServiceSetup analyticsSetup(const std::vector<Token>& t) {
    if (t.size() < 2 || t[1].quoted || t[1].text != "firebase")
        throw ScenarioError(fmt::format("{}: write analytics firebase available|unavailable",
                                        t.size() < 2 ? "too few words" : "unknown analytics setting " + t[1].raw));
    arity(t, 3, "analytics firebase available|unavailable");
    std::string availability = word(t[2], {"available", "unavailable"}, "analytics firebase");
    ServiceSetup s;
    s.shown = shownLine(t);
    const std::string shown = s.shown;
    s.apply = [availability, shown](engine::Engine& e) {
        auto* a = e.system<engine::Analytics>();
        if (!a)
            throw ScenarioError("the game has no analytics service");
        // The word was checked above, so a refusal here means that this parser and the service
        // disagree on the accepted words.
        if (!a->firebase(availability))
            throw ScenarioError(fmt::format("the analytics service refused {}", shown));
    };
    return s;
}

}  // namespace

ServiceSetup parseServiceSetup(const std::vector<Token>& t) {
    const std::string& w = t.front().text;
    if (w == "ads")
        return adsSetup(t);
    if (w == "device")
        return deviceSetup(t);
    // Whatever is neither `ads` nor `device` is read as an analytics line, so the caller must pass
    // only these three commands, with the command word in front.
    return analyticsSetup(t);
}

bool closeShowingAd(engine::Engine& e) {
    return network(e).closeShowing();
}

void sendAppState(engine::Engine& e, bool foreground) {
    AdNetwork& n = network(e);
    if (foreground)
        n.appForeground();
    else
        n.appBackground();
}

}  // namespace app::headless
