// The checks of the game as a whole: its scene, clock and saved store, its log, the links
// it opened, its ads, analytics and share sheet.
#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "platform/core/scene_manager.h"
#include "platform/services/ad_network.h"
#include "platform/services/android_bridge.h"
#include "platform/services/application.h"

#include "app/game/ad_slots.h"
#include "app/headless/check_table.h"
#include "app/headless/numbers.h"

namespace app::headless {

namespace {

// The type goes in front of the value, so that a failed check shows a difference such as int 1
// against float 1. The last line relies on a value being an int, a float or a string: std::get
// throws on anything else.
std::string storeValueText(const engine::SavedStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v))
        return fmt::format("int {}", *i);
    if (auto* f = std::get_if<float>(&v))
        return fmt::format("float {}", num(*f));
    return fmt::format("string {}", inQuotes(std::get<std::string>(v)));
}

// `log` and `no-log`: the first line so far that holds the text.
void logLine(const Check& c, CheckContext& g, Outcome& o, bool wanted) {
    // Points into the log's own list, which is fine as long as nothing is added to the log before
    // the message is made.
    const engine::LogLine* found = nullptr;
    // Searches from the oldest line and stops at the first match. The text may stand anywhere in
    // the line, and upper and lower case differ.
    for (const auto& l : g.log.lines)
        if (l.text.find(c.text) != std::string::npos) {
            found = &l;
            break;
        }
    // The two checks differ in what helps on failure: a missing line is reported with the number
    // of lines searched, an unwanted one by showing the line itself.
    if (wanted) {
        o.holds = found != nullptr;
        o.got = found ? inQuotes(found->text)
                      : fmt::format("none in {} {}", g.log.lines.size(), g.log.lines.size() == 1 ? "line" : "lines");
    } else {
        o.holds = found == nullptr;
        o.got = found ? inQuotes(found->text) : "none";
    }
}

// A check of one text: `WORD "TEXT"`.
void oneText(CheckReader& r, Check& c) {
    c.text = r.next().text;
}

}  // namespace

const CheckKind kSceneCheck{
    "scene",
    "scene N",
    [](CheckReader& r, Check& c) {
        const Token& t = r.next();
        long long n = 0;
        // A bare whole number is the scene's index, anything else its name. So scene 2 asks for
        // index 2, and scene "2" for a scene called 2.
        if (!t.quoted && engine::parseIntText(t.text, n)) {
            c.number = static_cast<double>(n);
        } else {
            c.byName = true;
            c.text = t.text;
        }
    },
    [](const Check& c) { return c.byName ? fmt::format("scene {}", inQuotes(c.text)) : fmt::format("scene {}", num(c.number)); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        int index = g.engine.scenes().activeSceneIndex();
        const std::string& name = g.engine.scenes().activeSceneName();
        // A name has to match in full, unlike the text of a log check, which may be part of a
        // line.
        o.holds = c.byName ? name == c.text : index == static_cast<int>(c.number);
        // A negative index alone does not mean that no scene is active: a scene outside the build
        // list has a name but no index, and is reported by that name.
        if (index < 0 && name.empty())
            o.got = "no scene";
        else if (index < 0)
            o.got = fmt::format("scene {} (not in the build list)", inQuotes(name));
        else
            o.got = fmt::format("scene {} ({})", index, inQuotes(name));
    },
    true,
};

const CheckKind kTimeScaleCheck{
    "timescale",
    "timescale X",
    [](CheckReader& r, Check& c) {
        c.compare = comparison(r, "the time scale");
        c.numeric = true;
    },
    [](const Check& c) { return fmt::format("timescale {}", c.compare.text()); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        o.got = fmt::format("timescale {}", num(g.engine.time().timeScale));
        o.holds = c.compare.holds(g.engine.time().timeScale);
    },
};

const CheckKind kStoreCheck{
    "store",
    "store int|float|string KEY VALUE or store missing KEY",
    [](CheckReader& r, Check& c) {
        const Token& kind = r.next();
        // Missing takes a key and no value, so the reader returns before a comparison is read, and
        // the wording and the evaluation must handle this case before they touch c.compare.
        if (kind.text == "missing") {
            c.storeType = "missing";
            c.key = r.next().text;
            return;
        }
        if (kind.text != "int" && kind.text != "float" && kind.text != "string")
            throw ScenarioError(fmt::format("expect store takes int, float, string or missing, got {}", kind.raw));
        c.storeType = kind.text;
        c.key = r.next().text;
        if (c.storeType == "string") {
            c.text = r.next().text;
            return;
        }
        c.numeric = true;
        c.compare = comparison(r, c.storeType == "int" ? "an int value" : "a float value", c.storeType == "int");
        // The store holds ints in 32 bits, so a number beyond them is a mistake in the scenario:
        // 3000000000 is refused, as the highest is 2147483647. Both value and upper are tested, so
        // that neither end of a range can lie outside.
        if (c.storeType == "int")
            for (double v : {c.compare.value, c.compare.upper})
                if (v < INT32_MIN || v > INT32_MAX)
                    throw ScenarioError(fmt::format("{} does not fit in an int", num(v)));
    },
    [](const Check& c) {
        if (c.storeType == "missing")
            return fmt::format("store {} missing", inQuotes(c.key));
        if (c.storeType == "string")
            return fmt::format("store {} = string {}", inQuotes(c.key), inQuotes(c.text));
        if (c.compare.op == Comparison::Op::Equal)
            return fmt::format("store {} = {} {}", inQuotes(c.key), c.storeType, c.compare.text());
        return fmt::format("store {} {} {}", inQuotes(c.key), c.storeType, c.compare.text());
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        // Looks the key up in the map itself, because reading it with a default could not tell a
        // key never written from one that holds the default.
        const auto& values = g.engine.store().values();
        auto it = values.find(c.key);
        // Comes before the default is applied below: a key that was written with 0 is there, so it
        // is not missing.
        if (c.storeType == "missing") {
            o.holds = it == values.end();
            o.got = o.holds ? "missing" : storeValueText(it->second);
            return;
        }
        if (it == values.end()) {
            // A key never written reads as its type's default, as every script reads it.
            o.got = "missing";
            // For example, with no key coins, store int coins 0 holds and store int coins 5 does
            // not. The report says "missing" either way, so a passing check can show it too.
            o.holds = c.storeType == "string" ? c.text.empty() : c.compare.holds(0.0);
            return;
        }
        o.got = storeValueText(it->second);
        const auto& v = it->second;
        // The stored type has to match as well as the value: a float 3 does not satisfy store int
        // KEY 3. Testing the alternative first also keeps std::get from throwing on another type.
        if (c.storeType == "int")
            o.holds = std::holds_alternative<std::int32_t>(v) && c.compare.holds(std::get<std::int32_t>(v));
        else if (c.storeType == "float")
            o.holds = std::holds_alternative<float>(v) && c.compare.holds(std::get<float>(v));
        else
            o.holds = std::holds_alternative<std::string>(v) && std::get<std::string>(v) == c.text;
    },
};

const CheckKind kLogCheck{
    "log",
    "log \"TEXT\"",
    oneText,
    [](const Check& c) { return fmt::format("a log line containing {}", inQuotes(c.text)); },
    [](const Check& c, CheckContext& g, Outcome& o) { logLine(c, g, o, true); },
};

// The exact opposite of the log check for the same text. It speaks only of the lines logged up to
// the moment it is evaluated, so a later line can still turn it false.
const CheckKind kNoLogCheck{
    "no-log",
    "no-log \"TEXT\"",
    oneText,
    [](const Check& c) { return fmt::format("no log line containing {}", inQuotes(c.text)); },
    [](const Check& c, CheckContext& g, Outcome& o) { logLine(c, g, o, false); },
};

const CheckKind kErrorsCheck{
    "errors",
    "errors N",
    [](CheckReader& r, Check& c) {
        c.compare = comparison(r, "the number of errors", true);
        c.numeric = true;
        // Only a plain count is refused when negative, since it could never be met. Comparisons
        // and values with a tolerance are let through, as errors > -1 still has a meaning.
        if (c.compare.op == Comparison::Op::Equal && !c.compare.tolerant && c.compare.value < 0)
            throw ScenarioError("the number of errors cannot be below 0");
    },
    [](const Check& c) {
        // A plain count is worded as one, "1 error" or "2 errors"; anything else shows its
        // comparison.
        if (c.compare.op == Comparison::Op::Equal && !c.compare.tolerant)
            return fmt::format("{} {}", num(c.compare.value), c.compare.value == 1 ? "error" : "errors");
        return fmt::format("errors {}", c.compare.text());
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        o.holds = c.compare.holds(static_cast<double>(g.log.errors));
        o.got = fmt::format("{}", g.log.errors);
        // The verdict is already settled by the counter; this walk from the newest line back only
        // finds a text to show. If no line of that level is found, the report stays a bare number.
        for (auto it = g.log.lines.rbegin(); it != g.log.lines.rend(); ++it)
            if (it->level == engine::LogLevel::Error) {
                o.got += fmt::format(" (the last: {})", inQuotes(it->text));
                break;
            }
    },
};

const CheckKind kContactsCheck{
    "contacts",
    "contacts N",
    [](CheckReader& r, Check& c) {
        c.compare = comparison(r, "the number of contacts", true);
        c.numeric = true;
    },
    [](const Check& c) {
        // Same condition as in the errors check: a count with a tolerance must not be worded as an
        // exact one.
        if (c.compare.op == Comparison::Op::Equal && !c.compare.tolerant)
            return fmt::format("{} {}", num(c.compare.value), c.compare.value == 1 ? "contact" : "contacts");
        return fmt::format("contacts {}", c.compare.text());
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        o.holds = c.compare.holds(static_cast<double>(g.contacts.count));
        o.got = fmt::format("{}", g.contacts.count);
        // The last contact is described only when there has been one.
        if (g.contacts.count > 0)
            o.got += fmt::format(" (the last: {})", g.contacts.last);
    },
};

const CheckKind kLinkCheck{
    "link",
    "link \"URL\"",
    oneText,
    [](const Check& c) { return fmt::format("link {}", inQuotes(c.text)); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        auto* app = g.engine.system<engine::Application>();
        // A game without the service cannot answer the question, so this is an error in the
        // scenario and not a failed check. The ad, analytics and share checks do the same.
        if (!app)
            throw ScenarioError("the game has no application service, so no links");
        std::string last = app->lastLink();
        o.got = last.empty() ? "no link" : fmt::format("link {}", inQuotes(last));
        // Only the latest link counts, and it must match in full: after the game opens A and then
        // B, a check for A fails.
        o.holds = last == c.text;
    },
};

const CheckKind kAdShowingCheck{
    "ad-showing",
    "ad-showing FORMAT|none",
    [](CheckReader& r, Check& c) {
        const Token& f = r.next();
        r.done();
        auto format = engine::ads::parseFormat(f.text);
        // Banner is a format the parser knows, but it does not fill the screen, so it is refused
        // here and has a check of its own. None is no format and is let through by its text, and a
        // quoted word is refused even when spelled right. The optional is tested before it is
        // read.
        if (f.quoted || (f.text != "none" && (!format || *format == engine::ads::AdFormat::Banner)))
            throw ScenarioError(fmt::format(
                "expect ad-showing takes a full-screen format (interstitial, rewarded, rewarded-interstitial, app-open) or "
                "none, got {}",
                f.raw));
        // The word is kept as text, because the evaluation compares it with the name the network
        // gives, "none" included.
        c.text = f.text;
    },
    [](const Check& c) {
        return c.text == "none" ? std::string("no full-screen ad on screen") : fmt::format("the {} ad on screen", c.text);
    },
    [](const Check& c, CheckContext& g, Outcome& o) {
        auto* network = g.engine.system<engine::ads::AdNetwork>();
        if (!network)
            throw ScenarioError("the game has no simulated ad network");
        std::string now = network->showingName();
        o.got = now == "none" ? "no full-screen ad on screen" : fmt::format("the {} ad on screen", now);
        o.holds = now == c.text;
    },
};

const CheckKind kBannerCheck{
    "banner",
    "banner INDEX visible|hidden|none",
    [](CheckReader& r, Check& c) {
        const Token& i = r.next();
        long long n = readWhole(i, "the banner index");
        // The index is kept as a double and cast back to int for the slot, so it must fit in an
        // int. A double holds every whole number of this range exactly.
        if (n < 0 || n > INT32_MAX)
            throw ScenarioError(fmt::format("the banner index must be between 0 and {}, got {}", INT32_MAX, i.raw));
        const Token& v = r.next();
        r.done();
        if (v.quoted || (v.text != "visible" && v.text != "hidden" && v.text != "none"))
            throw ScenarioError(fmt::format("expect banner INDEX takes visible, hidden or none, got {}", v.raw));
        c.number = static_cast<double>(n);
        c.text = v.text;
    },
    [](const Check& c) { return fmt::format("banner {} {}", num(c.number), c.text); },
    [](const Check& c, CheckContext&, Outcome& o) {
        // The game says which view sits in the slot; the ad SDK, what that view shows.
        std::string now(engine::ads::bannerState(bannerInSlot(static_cast<int>(c.number))));
        // Built in the same form as the check's own wording, so expected and found differ in the
        // last word alone.
        o.got = fmt::format("banner {} {}", num(c.number), now);
        o.holds = now == c.text;
    },
};

const CheckKind kAnalyticsCheck{
    "analytics",
    "analytics \"TEXT\"",
    oneText,
    [](const Check& c) { return fmt::format("an analytics event containing {}", inQuotes(c.text)); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        auto* service = g.engine.system<engine::Analytics>();
        if (!service)
            throw ScenarioError("the game has no analytics service");
        const auto& past = g.analytics.events;
        // An event matches by its plain text or by its JSON line, so a scenario can quote either
        // form.
        auto matches = [&](const engine::AnalyticsEvent& ev) {
            return ev.text.find(c.text) != std::string::npos || ev.jsonLine().find(c.text) != std::string::npos;
        };
        // Events are kept in two places, the service's own list and the one in the check's
        // context. A match in either is enough, and the second is searched only when the first has
        // none.
        o.holds = service->contains(c.text) || std::any_of(past.begin(), past.end(), matches);
        if (o.holds) {
            o.got = "such an event";
            return;
        }
        // Both lists are counted, since both were searched.
        std::size_t n = service->events().size() + past.size();
        o.got = fmt::format("none in {} {}", n, n == 1 ? "event" : "events");
        // The service's list is preferred for the last event; the kept ones are used only when it
        // is empty, and with both empty nothing is added to the report.
        const engine::AnalyticsEvent* last = !service->events().empty() ? &service->events().back()
                                             : !past.empty()            ? &past.back()
                                                                        : nullptr;
        if (last)
            o.got += fmt::format(" (the last: {})", inQuotes(last->text));
    },
};

const CheckKind kSharedCheck{
    "shared",
    "shared \"TEXT\"",
    oneText,
    [](const Check& c) { return fmt::format("shared {}", inQuotes(c.text)); },
    [](const Check& c, CheckContext& g, Outcome& o) {
        auto* bridge = g.engine.system<engine::AndroidBridge>();
        if (!bridge)
            throw ScenarioError("the game has no share sheet");
        // The list is tested first, so with nothing shared the check fails whatever text it asks
        // for, even an empty one. Otherwise only the last share counts, compared in full.
        o.holds = !bridge->shares().empty() && bridge->lastShareText() == c.text;
        o.got = bridge->shares().empty() ? "nothing shared" : fmt::format("shared {}", inQuotes(bridge->lastShareText()));
    },
};

}  // namespace app::headless
