/*
 * Turns analytics calls into events that are kept in a bounded in-memory queue and appended as
 * JSON lines to a log in the data directory. Script calls enter through the free functions at the
 * end, which find the installed system and forward to its methods; most of these build a readable
 * text and a JSON object and pass both to record. Dependency checks go another way: the callback
 * waits in a list until serviceStep answers it with the status held at that moment. The
 * constructor takes the log path and the starting status from the data directory; without one,
 * events stay in memory.
 */
#include "platform/services/analytics.h"

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/core/file_read.h"

namespace engine {

namespace {

// The value is an index into the enumNames table, so the table must keep the order of the
// enumerators. A value past the end is written as its number: 9 cast to GAAdAction, which has six
// names, gives "9".
template <class E>
std::string nameOf(E value) {
    auto names = enumNames(value);
    const auto i = static_cast<std::size_t>(value);
    return i < names.size() ? std::string(names[i]) : std::to_string(i);
}

Analytics* service(std::string_view call) {
    Engine* e = Engine::currentOrNull();
    // Without an engine there is no log to write to either, so the call is dropped silently.
    if (!e)
        return nullptr;
    if (auto* a = e->system<Analytics>())
        return a;
    e->log().error(fmt::format("{}: no analytics service installed; ignored", call));
    return nullptr;
}

}  // namespace

// The view points into a static table or a literal, so it stays valid after the call. A value
// outside the table reads as "UnavailableOther", not as a number as in nameOf.
std::string_view dependencyStatusName(FirebaseDependencyStatus status) {
    auto names = enumNames(status);
    const auto i = static_cast<std::size_t>(status);
    return i < names.size() ? names[i] : std::string_view("UnavailableOther");
}

std::string AnalyticsEvent::jsonLine() const {
    // The fields start as a copy of data and the three common ones are set on top, so a data field
    // called service, kind or time would be overwritten. The events built below use none of these
    // names.
    Json line = data;
    line["service"] = service;
    line["kind"] = kind;
    line["time"] = time;
    return line.dump();
}

Analytics::Analytics(Engine& engine) : engine_(engine) {
    if (!engine.config().dataDir)
        return;
    logPath_ = *engine.config().dataDir / std::string(kLogFile);
    const auto config = *engine.config().dataDir / std::string(kConfigFile);
    const FileRead read = readRegularFile(config);
    // The error_code form keeps is_directory from throwing on a path it cannot examine.
    std::error_code ec;
    if (read.missing || (!read.ok && !std::filesystem::is_directory(*engine.config().dataDir, ec)))
        return;  // nothing there (a data directory that cannot be used is the store's to report)
    if (!read.ok) {
        engine.log().error(fmt::format("{}: cannot be read ({}); Firebase stays available", config.string(), read.error));
        return;
    }
    // With exceptions turned off, malformed text gives a discarded value that is not an object, so
    // it ends in the same error line as a file of the wrong shape.
    Json json = Json::parse(read.text, nullptr, false);
    const Json* fb = json.is_object() && json.contains("firebase") ? &json["firebase"] : nullptr;
    // The order of the tests matters: the text is fetched only once the value is known to be a
    // string. The firebase call both checks the word and stores the status, so a good file changes
    // dependencies_ here and logs nothing.
    if (!fb || !fb->is_string() || !firebase(fb->get<std::string>()))
        engine.log().error(fmt::format(
            "{}: expected {{\"firebase\": \"available\" or \"unavailable\"}}; Firebase stays available", config.string()));
}

Analytics* Analytics::current() {
    Engine* e = Engine::currentOrNull();
    return e ? e->system<Analytics>() : nullptr;
}

// The two lower-case words are short forms; other input must match a status name exactly, so
// "UnavailableMissing" is found at index 3 and becomes that status. An unknown word returns false
// and leaves the status as it was.
bool Analytics::firebase(std::string_view availability) {
    if (availability == "available") {
        dependencies_ = FirebaseDependencyStatus::Available;
        return true;
    }
    if (availability == "unavailable") {
        dependencies_ = FirebaseDependencyStatus::UnavailableOther;
        return true;
    }
    auto names = enumNames(FirebaseDependencyStatus{});
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == availability) {
            dependencies_ = static_cast<FirebaseDependencyStatus>(i);
            return true;
        }
    return false;
}

void Analytics::record(std::string service, std::string kind, Json data, std::string text) {
    AnalyticsEvent ev{std::move(service), std::move(kind), std::move(data), std::move(text), engine_.time().unscaledTime};
    // The line has to be built before the event is moved into the queue, since the move empties
    // its strings and data.
    append(ev.jsonLine());
    events_.push_back(std::move(ev));
    // Counts every event recorded, and neither the trimming below nor clear() lowers it. After
    // event 10001 the queue holds 10000 while recorded() says 10001.
    ++recorded_;
    while (events_.size() > kMaxEvents) events_.pop_front();
}

void Analytics::append(const std::string& line) {
    // The first failure sets fileFailed_ for the life of the object, so a broken path costs one
    // error line rather than one per event.
    if (!logPath_ || fileFailed_)
        return;
    // Appended whole with one write so a killed process leaves complete lines only.
    const std::string out = line + "\n";
    // The file is opened and closed for each line, so one that was removed in between is created
    // again. O_APPEND puts each write at the current end of the file, and O_CLOEXEC keeps the
    // descriptor out of programs the process may start.
    const int fd = ::open(logPath_->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
    bool ok = fd >= 0;
    if (ok) {
        // Private like every file the game writes, even one that was there before with another mode.
        ok = ::fchmod(fd, 0600) == 0 && ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::close(fd);
    }
    // A short write counts as a failure too, and when the mode cannot be set the line is not
    // written at all.
    if (!ok) {
        fileFailed_ = true;
        engine_.log().error(fmt::format("analytics: cannot append to {}; events are kept in memory only", logPath_->string()));
    }
}

// Only events still in memory are searched. The JSON line is rebuilt for each event whose text
// does not match, so a miss costs one serialization per event.
bool Analytics::contains(std::string_view fragment) const {
    for (const auto& ev : events_)
        if (ev.text.find(fragment) != std::string::npos || ev.jsonLine().find(fragment) != std::string::npos)
            return true;
    return false;
}

// Trimmed or cleared events are not counted, so the result can be lower than the number of calls
// made.
std::size_t Analytics::count(std::string_view service, std::string_view kind) const {
    std::size_t n = 0;
    for (const auto& ev : events_)
        if (ev.service == service && (kind.empty() || ev.kind == kind))
            ++n;
    return n;
}

// ---- GameAnalytics ----

void Analytics::gaInitialize() {
    // Kept apart from the events, so clear() does not reset it.
    ++gaInitializations_;
    record("GameAnalytics", "initialize", Json::object(), "GameAnalytics initialize");
}

void Analytics::gaAdEvent(GAAdAction action, GAAdType adType, std::string adSdkName, std::string placement) {
    // For example, Show and RewardedVideo with "sdk" and "home" give "GameAnalytics ad Show
    // RewardedVideo sdk home".
    std::string text = fmt::format("GameAnalytics ad {} {} {} {}", nameOf(action), nameOf(adType), adSdkName, placement);
    record("GameAnalytics", "ad",
           Json{{"action", nameOf(action)}, {"adType", nameOf(adType)}, {"adSdkName", adSdkName}, {"placement", placement}},
           std::move(text));
}

void Analytics::gaBusinessEvent(std::string currency, std::int32_t amount, std::string itemType, std::string itemId,
                                std::string cartType) {
    std::string text = fmt::format("GameAnalytics business {} {} {} {} {}", currency, amount, itemType, itemId, cartType);
    record("GameAnalytics", "business",
           Json{{"currency", currency}, {"amount", amount}, {"itemType", itemType}, {"itemId", itemId}, {"cartType", cartType}},
           std::move(text));
}

// ---- Firebase ----

void Analytics::firebaseCheckAndFixDependencies(std::function<void(FirebaseDependencyStatus)> onResult) {
    ++dependencyChecks_;
    // No event is recorded for a check; only the counter and this list change. An empty function
    // is queued as well and skipped in serviceStep.
    pendingChecks_.push_back(std::move(onResult));
}

void Analytics::firebaseSetAnalyticsCollectionEnabled(bool enabled) {
    // The flag is stored for reading back; record does not consult it, so events are recorded
    // whether it is on or off.
    collectionEnabled_ = enabled;
    record("Firebase", "collection", Json{{"enabled", enabled}},
           fmt::format("Firebase analytics collection {}", enabled ? "enabled" : "disabled"));
}

void Analytics::firebaseSetUserProperty(std::string name, std::string value) {
    // A repeated name replaces the stored value, while each call still adds its own event.
    userProperties_[name] = value;
    record("Firebase", "userProperty", Json{{"name", name}, {"value", value}},
           fmt::format("Firebase user property {} = {}", name, value));
}

void Analytics::firebaseSetSessionTimeoutDuration(double seconds) {
    sessionTimeout_ = seconds;
    record("Firebase", "sessionTimeout", Json{{"seconds", seconds}}, fmt::format("Firebase session timeout {} s", seconds));
}

void Analytics::firebaseLogEvent(std::string name) {
    // Built first, because the next statement moves name away.
    std::string text = "Firebase " + name;
    record("Firebase", "event", Json{{"name", std::move(name)}}, std::move(text));
}

void Analytics::firebaseLogEvent(std::string name, std::string parameterName, std::string parameterValue) {
    // No separators are added, so the caller's strings must bring their own: "Level", " = " and
    // "3" give "Firebase Level = 3".
    std::string text = "Firebase " + name + parameterName + parameterValue;
    record("Firebase", "event", Json{{"name", name}, {"parameter", parameterName}, {"value", parameterValue}}, std::move(text));
}

void Analytics::serviceStep() {
    if (pendingChecks_.empty())
        return;
    // The list is taken out before the callbacks run. One that asks for another check then adds to
    // the emptied member, to be answered at the next step, and does not grow the vector being
    // walked.
    auto checks = std::move(pendingChecks_);
    pendingChecks_.clear();
    // The status is read at each call, so a callback that changes it also changes the answer for
    // those after it.
    for (auto& f : checks)
        if (f)
            engine_.guard(nullptr, "Firebase dependency callback", [&] { f(dependencies_); });
}

// ---- what scripts call ----

namespace gameanalytics {
void initialize() {
    if (auto* a = service("GameAnalytics.initialize"))
        a->gaInitialize();
}
void newAdEvent(GAAdAction action, GAAdType adType, std::string adSdkName, std::string placement) {
    if (auto* a = service("GameAnalytics.newAdEvent"))
        a->gaAdEvent(action, adType, std::move(adSdkName), std::move(placement));
}
void newBusinessEvent(std::string currency, std::int32_t amount, std::string itemType, std::string itemId, std::string cartType) {
    if (auto* a = service("GameAnalytics.newBusinessEvent"))
        a->gaBusinessEvent(std::move(currency), amount, std::move(itemType), std::move(itemId), std::move(cartType));
}
}  // namespace gameanalytics

namespace firebase {
// When no service is found the callback is dropped and never runs, so callers must not depend on
// an answer.
void checkAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onResult) {
    if (auto* a = service("Firebase.checkAndFixDependenciesAsync"))
        a->firebaseCheckAndFixDependencies(std::move(onResult));
}
void setAnalyticsCollectionEnabled(bool enabled) {
    if (auto* a = service("Firebase.setAnalyticsCollectionEnabled"))
        a->firebaseSetAnalyticsCollectionEnabled(enabled);
}
void setUserProperty(std::string name, std::string value) {
    if (auto* a = service("Firebase.setUserProperty"))
        a->firebaseSetUserProperty(std::move(name), std::move(value));
}
void setSessionTimeoutDuration(double seconds) {
    if (auto* a = service("Firebase.setSessionTimeoutDuration"))
        a->firebaseSetSessionTimeoutDuration(seconds);
}
void logEvent(std::string name) {
    if (auto* a = service("Firebase.logEvent"))
        a->firebaseLogEvent(std::move(name));
}
void logEvent(std::string name, std::string parameterName, std::string parameterValue) {
    if (auto* a = service("Firebase.logEvent"))
        a->firebaseLogEvent(std::move(name), std::move(parameterName), std::move(parameterValue));
}
}  // namespace firebase

}  // namespace engine
