#include "app/headless/checks.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "platform/components/audio.h"
#include "platform/components/renderer.h"
#include "platform/core/scene_manager.h"
#include "platform/services/ad_network.h"
#include "platform/services/android_bridge.h"
#include "platform/services/application.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include "ads/admob_manager.h"

namespace app::headless {

namespace {

constexpr double kTolerance = 1e-4;

bool near(double a, double b) {
    return std::fabs(a - b) <= kTolerance;
}

std::string num(double v) {
    return numberText(v);
}

double number(const Token& t, const char* what) {
    double v = 0;
    if (!engine::parseFloatText(t.text, v) || !std::isfinite(v))
        throw ScenarioError(fmt::format("{} must be a number, got {}", what, t.raw));
    return v;
}

long long integer(const Token& t, const char* what) {
    long long v = 0;
    if (!engine::parseIntText(t.text, v))
        throw ScenarioError(fmt::format("{} must be a whole number, got {}", what, t.raw));
    return v;
}

std::string colorText(const engine::Color& c) {
    return fmt::format("{} {} {} {}", num(c.r), num(c.g), num(c.b), num(c.a));
}

std::string storeValueText(const engine::SavedStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v))
        return fmt::format("int {}", *i);
    if (auto* f = std::get_if<float>(&v))
        return fmt::format("float {}", num(*f));
    return fmt::format("string {}", inQuotes(std::get<std::string>(v)));
}

struct Reader {
    const std::vector<Token>& tokens;
    std::size_t at, end;
    const char* form;  // the check's syntax, for messages

    bool more() const { return at < end; }
    const Token& next() {
        if (at >= end)
            throw ScenarioError(fmt::format("too few words: write {}", form));
        return tokens[at++];
    }
    void done() const {
        if (at < end)
            throw ScenarioError(fmt::format("unexpected {}: write {}", tokens[at].raw, form));
    }
};

}  // namespace

Check parseCheck(const std::vector<Token>& tokens, std::size_t begin, std::size_t end, const engine::Registry& registry) {
    if (begin >= end)
        throw ScenarioError("a check is missing (e.g. scene N, active TARGET, text TARGET \"TEXT\", log \"TEXT\")");
    const Token& word = tokens[begin];
    const std::string& w = word.text;
    Check c;
    auto reader = [&](const char* form) { return Reader{tokens, begin + 1, end, form}; };
    auto target = [&](Reader& r) { return parseTarget(r.next(), false, registry); };

    if (word.quoted) {
        // a quoted word is never a check's name
    } else if (w == "scene") {
        Reader r = reader("scene N");
        const Token& t = r.next();
        long long n = 0;
        if (!t.quoted && engine::parseIntText(t.text, n)) {
            c.number = static_cast<double>(n);
        } else {
            c.byName = true;
            c.text = t.text;
        }
        r.done();
        c.kind = Check::Kind::Scene;
        return c;
    } else if (w == "timescale") {
        Reader r = reader("timescale X");
        c.number = number(r.next(), "the time scale");
        r.done();
        c.kind = Check::Kind::TimeScale;
        return c;
    } else if (w == "store") {
        Reader r = reader("store int|float|string KEY VALUE or store missing KEY");
        const Token& kind = r.next();
        if (kind.text == "missing") {
            c.key = r.next().text;
            r.done();
            c.kind = Check::Kind::StoreMissing;
            return c;
        }
        if (kind.text != "int" && kind.text != "float" && kind.text != "string")
            throw ScenarioError(fmt::format("expect store takes int, float, string or missing, got {}", kind.raw));
        c.storeType = kind.text;
        c.key = r.next().text;
        const Token& v = r.next();
        c.text = v.text;
        if (c.storeType == "int") {
            long long n = integer(v, "an int value");
            if (n < INT32_MIN || n > INT32_MAX)
                throw ScenarioError(fmt::format("{} does not fit in an int", v.raw));
            c.number = static_cast<double>(n);
        } else if (c.storeType == "float") {
            c.number = number(v, "a float value");
        }
        r.done();
        c.kind = Check::Kind::Store;
        return c;
    } else if (w == "active" || w == "inactive" || w == "interactable" || w == "not-interactable" || w == "playing" ||
               w == "not-playing") {
        std::string form = w + " TARGET";
        Reader r = reader(form.c_str());
        c.target = target(r);
        r.done();
        c.kind = w == "active"             ? Check::Kind::Active
                 : w == "inactive"         ? Check::Kind::Inactive
                 : w == "interactable"     ? Check::Kind::Interactable
                 : w == "not-interactable" ? Check::Kind::NotInteractable
                 : w == "playing"          ? Check::Kind::Playing
                                           : Check::Kind::NotPlaying;
        return c;
    } else if (w == "text") {
        Reader r = reader("text TARGET \"TEXT\"");
        c.target = target(r);
        c.text = r.next().text;
        r.done();
        c.kind = Check::Kind::Text;
        return c;
    } else if (w == "color") {
        Reader r = reader("color TARGET R G B A");
        c.target = target(r);
        c.color.r = static_cast<float>(number(r.next(), "R"));
        c.color.g = static_cast<float>(number(r.next(), "G"));
        c.color.b = static_cast<float>(number(r.next(), "B"));
        c.color.a = r.more() ? static_cast<float>(number(r.next(), "A")) : 1.0f;
        r.done();
        c.kind = Check::Kind::Color;
        return c;
    } else if (w == "value") {
        Reader r = reader("value TARGET X");
        c.target = target(r);
        c.number = number(r.next(), "the value");
        r.done();
        c.kind = Check::Kind::Value;
        return c;
    } else if (w == "field") {
        Reader r = reader("field Type.field VALUE");
        const Token& f = r.next();
        auto dot = f.text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == f.text.size())
            throw ScenarioError(fmt::format("expect field names Type.field, got {}", f.raw));
        c.fieldType = f.text.substr(0, dot);
        c.fieldName = f.text.substr(dot + 1);
        const engine::TypeInfo* type = registry.find(c.fieldType);
        if (!type)
            throw ScenarioError(fmt::format("unknown type \"{}\" in {}", c.fieldType, f.raw));
        const engine::FieldInfo* field = type->findField(c.fieldName);
        if (!field)
            throw ScenarioError(fmt::format("{} has no field \"{}\"", c.fieldType, c.fieldName));
        if (field->scalar == engine::ScalarKind::None || !field->text)
            throw ScenarioError(fmt::format("{} is not a bool, int, float, string or enum field", f.raw));
        const Token& v = r.next();
        c.text = v.text;
        r.done();
        // The value must make sense for the field's kind, whatever the game holds.
        switch (field->scalar) {
            case engine::ScalarKind::Bool:
                if (c.text != "true" && c.text != "false")
                    throw ScenarioError(fmt::format("{} is a bool: write true or false, got {}", f.raw, v.raw));
                break;
            case engine::ScalarKind::Int:
                c.number = static_cast<double>(integer(v, "the value of an int field"));
                break;
            case engine::ScalarKind::Float:
                c.number = number(v, "the value of a float field");
                break;
            case engine::ScalarKind::Enum: {
                auto& names = field->enumNames;
                long long n = 0;
                if (std::find(names.begin(), names.end(), c.text) != names.end())
                    break;
                if (engine::parseIntText(c.text, n) && n >= 0 && n < static_cast<long long>(names.size())) {
                    c.text = names[static_cast<std::size_t>(n)];
                    break;
                }
                std::string all;
                for (const auto& s : names) all += (all.empty() ? "" : ", ") + s;
                throw ScenarioError(fmt::format("{} has no value {} (one of: {})", f.raw, v.raw, all));
            }
            default:
                break;
        }
        c.fieldKind = field->scalar;
        c.kind = Check::Kind::Field;
        return c;
    } else if (w == "log" || w == "no-log") {
        std::string form = w + " \"TEXT\"";
        Reader r = reader(form.c_str());
        c.text = r.next().text;
        r.done();
        c.kind = w == "log" ? Check::Kind::Log : Check::Kind::NoLog;
        return c;
    } else if (w == "errors") {
        Reader r = reader("errors N");
        long long n = integer(r.next(), "the number of errors");
        if (n < 0)
            throw ScenarioError("the number of errors cannot be below 0");
        c.number = static_cast<double>(n);
        r.done();
        c.kind = Check::Kind::Errors;
        return c;
    } else if (w == "link") {
        Reader r = reader("link \"URL\"");
        c.text = r.next().text;
        r.done();
        c.kind = Check::Kind::Link;
        return c;
    } else if (w == "ad-showing") {
        Reader r = reader("ad-showing FORMAT|none");
        const Token& f = r.next();
        r.done();
        auto format = engine::ads::parseFormat(f.text);
        if (f.quoted || (f.text != "none" && (!format || *format == engine::ads::AdFormat::Banner)))
            throw ScenarioError(fmt::format(
                "expect ad-showing takes a full-screen format (interstitial, rewarded, rewarded-interstitial, app-open) or "
                "none, got {}",
                f.raw));
        c.text = f.text;
        c.kind = Check::Kind::AdShowing;
        return c;
    } else if (w == "banner") {
        Reader r = reader("banner INDEX visible|hidden|none");
        const Token& i = r.next();
        long long n = integer(i, "the banner index");
        if (n < 0 || n > INT32_MAX)
            throw ScenarioError(fmt::format("the banner index must be between 0 and {}, got {}", INT32_MAX, i.raw));
        const Token& v = r.next();
        r.done();
        if (v.quoted || (v.text != "visible" && v.text != "hidden" && v.text != "none"))
            throw ScenarioError(fmt::format("expect banner INDEX takes visible, hidden or none, got {}", v.raw));
        c.number = static_cast<double>(n);
        c.text = v.text;
        c.kind = Check::Kind::Banner;
        return c;
    } else if (w == "analytics" || w == "shared") {
        std::string form = w + " \"TEXT\"";
        Reader r = reader(form.c_str());
        c.text = r.next().text;
        r.done();
        c.kind = w == "analytics" ? Check::Kind::Analytics : Check::Kind::Shared;
        return c;
    }
    throw ScenarioError(fmt::format(
        "unknown check {} (one of: scene, timescale, store, active, inactive, text, color, interactable, not-interactable, "
        "value, field, playing, not-playing, log, no-log, errors, link, ad-showing, banner, analytics, shared)",
        word.raw));
}

// ---------------------------------------------------------------- evaluation

namespace {

std::string targetText(const Check& c) {
    return c.target.written;
}

LookupFailure wrongKind(const Check& c, const Resolved& r, const char* wants) {
    return LookupFailure(fmt::format("{} has no {}", Lookup::describe(targetText(c), r), wants));
}

}  // namespace

std::string expectation(const Check& c) {
    const std::string& t = c.target.written;
    switch (c.kind) {
        case Check::Kind::Scene:
            return c.byName ? fmt::format("scene {}", inQuotes(c.text)) : fmt::format("scene {}", num(c.number));
        case Check::Kind::TimeScale:
            return fmt::format("timescale {}", num(c.number));
        case Check::Kind::Store:
            return fmt::format("store {} = {} {}", inQuotes(c.key), c.storeType,
                               c.storeType == "string" ? inQuotes(c.text) : num(c.number));
        case Check::Kind::StoreMissing:
            return fmt::format("store {} missing", inQuotes(c.key));
        case Check::Kind::Active:
            return fmt::format("{} active", t);
        case Check::Kind::Inactive:
            return fmt::format("{} inactive", t);
        case Check::Kind::Text:
            return fmt::format("text {} on {}", inQuotes(c.text), t);
        case Check::Kind::Color:
            return fmt::format("color {} on {}", colorText(c.color), t);
        case Check::Kind::Interactable:
            return fmt::format("{} interactable", t);
        case Check::Kind::NotInteractable:
            return fmt::format("{} not interactable", t);
        case Check::Kind::Value:
            return fmt::format("value {} on {}", num(c.number), t);
        case Check::Kind::Field:
            if (c.fieldKind == engine::ScalarKind::Int || c.fieldKind == engine::ScalarKind::Float)
                return fmt::format("{}.{} = {}", c.fieldType, c.fieldName, num(c.number));
            if (c.fieldKind == engine::ScalarKind::String)
                return fmt::format("{}.{} = {}", c.fieldType, c.fieldName, inQuotes(c.text));
            return fmt::format("{}.{} = {}", c.fieldType, c.fieldName, c.text);
        case Check::Kind::Playing:
            return fmt::format("{} playing", t);
        case Check::Kind::NotPlaying:
            return fmt::format("{} not playing", t);
        case Check::Kind::Log:
            return fmt::format("a log line containing {}", inQuotes(c.text));
        case Check::Kind::NoLog:
            return fmt::format("no log line containing {}", inQuotes(c.text));
        case Check::Kind::Errors:
            return fmt::format("{} {}", num(c.number), c.number == 1 ? "error" : "errors");
        case Check::Kind::Link:
            return fmt::format("link {}", inQuotes(c.text));
        case Check::Kind::AdShowing:
            return c.text == "none" ? "no full-screen ad on screen" : fmt::format("the {} ad on screen", c.text);
        case Check::Kind::Banner:
            return fmt::format("banner {} {}", num(c.number), c.text);
        case Check::Kind::Analytics:
            return fmt::format("an analytics event containing {}", inQuotes(c.text));
        case Check::Kind::Shared:
            return fmt::format("shared {}", inQuotes(c.text));
    }
    return "?";
}

Outcome evaluate(const Check& c, engine::Engine& e, const LogHistory& log, const AnalyticsHistory& analytics) {
    Lookup lookup(e);
    Outcome o;
    o.expected = expectation(c);
    switch (c.kind) {
        case Check::Kind::Scene: {
            int index = e.scenes().activeSceneIndex();
            const std::string& name = e.scenes().activeSceneName();
            o.holds = c.byName ? name == c.text : index == static_cast<int>(c.number);
            if (index < 0 && name.empty())
                o.got = "no scene";
            else if (index < 0)
                o.got = fmt::format("scene {} (not in the build list)", inQuotes(name));
            else
                o.got = fmt::format("scene {} ({})", index, inQuotes(name));
            return o;
        }
        case Check::Kind::TimeScale:
            o.got = fmt::format("timescale {}", num(e.time().timeScale));
            o.holds = near(e.time().timeScale, c.number);
            return o;
        case Check::Kind::Store:
        case Check::Kind::StoreMissing: {
            const auto& values = e.store().values();
            auto it = values.find(c.key);
            if (c.kind == Check::Kind::StoreMissing) {
                o.holds = it == values.end();
                o.got = o.holds ? "missing" : storeValueText(it->second);
                return o;
            }
            if (it == values.end()) {
                // A key never written reads as its type's default, as every script reads it.
                o.got = "missing";
                if (c.storeType == "int")
                    o.holds = static_cast<std::int32_t>(c.number) == 0;
                else if (c.storeType == "float")
                    o.holds = near(0.0, c.number);
                else
                    o.holds = c.text.empty();
                return o;
            }
            o.got = storeValueText(it->second);
            const auto& v = it->second;
            if (c.storeType == "int")
                o.holds =
                    std::holds_alternative<std::int32_t>(v) && std::get<std::int32_t>(v) == static_cast<std::int32_t>(c.number);
            else if (c.storeType == "float")
                o.holds = std::holds_alternative<float>(v) && near(std::get<float>(v), c.number);
            else
                o.holds = std::holds_alternative<std::string>(v) && std::get<std::string>(v) == c.text;
            return o;
        }
        case Check::Kind::Active:
        case Check::Kind::Inactive: {
            bool wantActive = c.kind == Check::Kind::Active;
            Resolved r = lookup.resolve(c.target);
            bool active = r.object->activeInHierarchy();
            o.got = active ? "active" : (r.object->activeSelf() ? "inactive (an ancestor is inactive)" : "inactive");
            o.holds = active == wantActive;
            return o;
        }
        case Check::Kind::Text: {
            Resolved r = lookup.resolve(c.target);
            std::string text;
            if (auto* field = dynamic_cast<engine::InputField*>(r.component))
                text = field->text();
            else if (auto* t = Lookup::componentOf<engine::Text>(r))
                text = t->text;
            else if (auto* f = Lookup::componentOf<engine::InputField>(r))
                text = f->text();
            else if (auto* child = r.object->getComponentInChildren<engine::Text>(true))
                text = child->text;
            else
                throw wrongKind(c, r, "Text or InputField");
            o.got = inQuotes(text);
            o.holds = text == c.text;
            return o;
        }
        case Check::Kind::Color: {
            Resolved r = lookup.resolve(c.target);
            engine::Color got;
            if (auto* img = dynamic_cast<engine::Image*>(r.component))
                got = img->color;
            else if (auto* txt = dynamic_cast<engine::Text*>(r.component))
                got = txt->color;
            else if (auto* ren = dynamic_cast<engine::Renderer*>(r.component))
                got = ren->color;
            else if (auto* i2 = r.object->getComponent<engine::Image>())
                got = i2->color;
            else if (auto* t2 = r.object->getComponent<engine::Text>())
                got = t2->color;
            else if (auto* r2 = r.object->getComponent<engine::Renderer>())
                got = r2->color;
            else
                throw wrongKind(c, r, "Image, Text or Renderer");
            o.got = colorText(got);
            o.holds = near(got.r, c.color.r) && near(got.g, c.color.g) && near(got.b, c.color.b) && near(got.a, c.color.a);
            return o;
        }
        case Check::Kind::Interactable:
        case Check::Kind::NotInteractable: {
            bool want = c.kind == Check::Kind::Interactable;
            Resolved r = lookup.resolve(c.target);
            bool is = false;
            if (auto* s = Lookup::componentOf<engine::Selectable>(r))
                is = s->interactable && engine::groupsAllowInput(*r.object);
            else if (auto* g = Lookup::componentOf<engine::CanvasGroup>(r))
                is = g->interactable;
            else
                throw wrongKind(c, r, "Button, Slider, Scrollbar, InputField or CanvasGroup");
            o.got = is ? "interactable" : "not interactable";
            o.holds = is == want;
            return o;
        }
        case Check::Kind::Value: {
            Resolved r = lookup.resolve(c.target);
            double v = 0;
            if (auto* s = Lookup::componentOf<engine::Slider>(r))
                v = s->value();
            else if (auto* b = Lookup::componentOf<engine::Scrollbar>(r))
                v = b->value();
            else if (auto* i = Lookup::componentOf<engine::Image>(r))
                v = i->fillAmount();
            else
                throw wrongKind(c, r, "Slider, Scrollbar or Image");
            o.got = num(v);
            o.holds = near(v, c.number);
            return o;
        }
        case Check::Kind::Field: {
            FieldSlot slot = lookup.field(c.fieldType, c.fieldName);
            std::string now = slot.field->text(slot.self);
            o.got = now;
            switch (slot.field->scalar) {
                case engine::ScalarKind::Int:
                case engine::ScalarKind::Float: {
                    double v = 0;
                    o.holds = engine::parseFloatText(now, v) && near(v, c.number);
                    if (slot.field->scalar == engine::ScalarKind::Float && std::isfinite(v))
                        o.got = num(v);
                    break;
                }
                case engine::ScalarKind::String:
                    o.got = inQuotes(now);
                    o.holds = now == c.text;
                    break;
                default:
                    o.holds = now == c.text;
                    break;
            }
            return o;
        }
        case Check::Kind::Playing:
        case Check::Kind::NotPlaying: {
            bool want = c.kind == Check::Kind::Playing;
            Resolved r = lookup.resolve(c.target);
            bool playing = false;
            if (auto* a = dynamic_cast<engine::AudioSource*>(r.component)) {
                playing = a->isPlaying();
            } else {
                auto sources = r.object->getComponents<engine::AudioSource>();
                if (sources.empty())
                    throw wrongKind(c, r, "AudioSource");
                playing = std::any_of(sources.begin(), sources.end(), [](auto* s) { return s->isPlaying(); });
            }
            o.got = playing ? "playing" : "not playing";
            o.holds = playing == want;
            return o;
        }
        case Check::Kind::Log:
        case Check::Kind::NoLog: {
            const engine::LogLine* found = nullptr;
            for (const auto& l : log.lines)
                if (l.text.find(c.text) != std::string::npos) {
                    found = &l;
                    break;
                }
            if (c.kind == Check::Kind::Log) {
                o.holds = found != nullptr;
                o.got = found ? inQuotes(found->text)
                              : fmt::format("none in {} {}", log.lines.size(), log.lines.size() == 1 ? "line" : "lines");
            } else {
                o.holds = found == nullptr;
                o.got = found ? inQuotes(found->text) : "none";
            }
            return o;
        }
        case Check::Kind::Errors: {
            o.holds = log.errors == static_cast<std::size_t>(c.number);
            o.got = fmt::format("{}", log.errors);
            for (auto it = log.lines.rbegin(); it != log.lines.rend(); ++it)
                if (it->level == engine::LogLevel::Error) {
                    o.got += fmt::format(" (the last: {})", inQuotes(it->text));
                    break;
                }
            return o;
        }
        case Check::Kind::Link: {
            auto* app = e.system<engine::Application>();
            if (!app)
                throw ScenarioError("the game has no application service, so no links");
            std::string last = app->lastLink();
            o.got = last.empty() ? "no link" : fmt::format("link {}", inQuotes(last));
            o.holds = last == c.text;
            return o;
        }
        case Check::Kind::AdShowing: {
            auto* network = e.system<engine::ads::AdNetwork>();
            if (!network)
                throw ScenarioError("the game has no simulated ad network");
            std::string now = network->showingName();
            o.got = now == "none" ? "no full-screen ad on screen" : fmt::format("the {} ad on screen", now);
            o.holds = now == c.text;
            return o;
        }
        case Check::Kind::Banner: {
            std::string now(busline::bannerVisibilityName(busline::bannerVisibility(static_cast<int>(c.number))));
            o.got = fmt::format("banner {} {}", num(c.number), now);
            o.holds = now == c.text;
            return o;
        }
        case Check::Kind::Analytics: {
            auto* service = e.system<engine::Analytics>();
            if (!service)
                throw ScenarioError("the game has no analytics service");
            auto matches = [&](const engine::AnalyticsEvent& ev) {
                return ev.text.find(c.text) != std::string::npos || ev.jsonLine().find(c.text) != std::string::npos;
            };
            o.holds = service->contains(c.text) || std::any_of(analytics.events.begin(), analytics.events.end(), matches);
            if (o.holds) {
                o.got = "such an event";
                return o;
            }
            std::size_t n = service->events().size() + analytics.events.size();
            o.got = fmt::format("none in {} {}", n, n == 1 ? "event" : "events");
            const engine::AnalyticsEvent* last = !service->events().empty()  ? &service->events().back()
                                                 : !analytics.events.empty() ? &analytics.events.back()
                                                                             : nullptr;
            if (last)
                o.got += fmt::format(" (the last: {})", inQuotes(last->text));
            return o;
        }
        case Check::Kind::Shared: {
            auto* bridge = e.system<engine::AndroidBridge>();
            if (!bridge)
                throw ScenarioError("the game has no share sheet");
            o.holds = !bridge->shares().empty() && bridge->lastShareText() == c.text;
            o.got = bridge->shares().empty() ? "nothing shared" : fmt::format("shared {}", inQuotes(bridge->lastShareText()));
            return o;
        }
    }
    throw ScenarioError("unknown check");
}

}  // namespace app::headless
