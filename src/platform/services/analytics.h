#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

// The two analytics services the game reports to, GameAnalytics and Firebase. Nothing
// leaves the machine: every call the game makes is recorded in memory (tests and the
// scenario runner read it back) and appended as one JSON line to analytics.jsonl in the
// data directory. Scripts use the free functions in engine::gameanalytics and
// engine::firebase; the scenario runner talks to the Analytics system.
namespace engine {

enum class GAAdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
inline std::span<const std::string_view> enumNames(GAAdAction) {
    static constexpr std::string_view names[] = {"Clicked", "Show", "FailedShow", "RewardReceived", "Request", "Loaded"};
    return names;
}

enum class GAAdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner, AppOpen };
inline std::span<const std::string_view> enumNames(GAAdType) {
    static constexpr std::string_view names[] = {"Video",     "RewardedVideo", "Playable", "Interstitial",
                                                 "OfferWall", "Banner",        "AppOpen"};
    return names;
}

// Firebase's answer to its dependency check; 0 is the only good one.
enum class FirebaseDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};
inline std::span<const std::string_view> enumNames(FirebaseDependencyStatus) {
    static constexpr std::string_view names[] = {"Available",           "UnavailableDisabled",   "UnavailableInvalid",
                                                 "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
                                                 "UnavailableUpdating", "UnavailableOther"};
    return names;
}
std::string_view dependencyStatusName(FirebaseDependencyStatus status);

// One recorded call. `text` is a readable one-line form: for a Firebase event its name,
// parameter name and value run together ("Ad Action = Show, Ad Type = Banner , Formate = …").
struct AnalyticsEvent {
    std::string service;  // "GameAnalytics" or "Firebase"
    std::string kind;     // "initialize", "ad", "business", "event", "collection", "userProperty", "sessionTimeout"
    Json data;            // the fields as passed; also what analytics.jsonl holds
    std::string text;
    double time = 0;  // real seconds since start
    std::string jsonLine() const;
};

class Analytics : public System {
public:
    static constexpr std::string_view kLogFile = "analytics.jsonl";
    static constexpr std::string_view kConfigFile =
        "analytics.json";                             // { "firebase": "available" | "unavailable" | status name }
    static constexpr std::size_t kMaxEvents = 10000;  // kept in memory; the file has them all

    explicit Analytics(Engine& engine);

    static Analytics* current();

    // ---- GameAnalytics ----
    void gaInitialize();
    int gaInitializations() const { return gaInitializations_; }
    void gaAdEvent(GAAdAction action, GAAdType adType, std::string adSdkName, std::string placement);
    void gaBusinessEvent(std::string currency, std::int32_t amount, std::string itemType, std::string itemId,
                         std::string cartType);

    // ---- Firebase ----
    // The answer arrives at the next service step; it is the status configured then.
    void firebaseCheckAndFixDependencies(std::function<void(FirebaseDependencyStatus)> onResult);
    void firebaseSetAnalyticsCollectionEnabled(bool enabled);
    void firebaseSetUserProperty(std::string name, std::string value);
    void firebaseSetSessionTimeoutDuration(double seconds);
    void firebaseLogEvent(std::string name);
    void firebaseLogEvent(std::string name, std::string parameterName, std::string parameterValue);
    bool firebaseCollectionEnabled() const { return collectionEnabled_; }
    const std::map<std::string, std::string>& firebaseUserProperties() const { return userProperties_; }
    std::optional<double> firebaseSessionTimeout() const { return sessionTimeout_; }
    int firebaseDependencyChecks() const { return dependencyChecks_; }

    // ---- set by tests and the scenario runner ----
    void setFirebaseDependencies(FirebaseDependencyStatus status) { dependencies_ = status; }
    // "available" or "unavailable" (or a status name); false for anything else.
    bool firebase(std::string_view availability);
    FirebaseDependencyStatus firebaseDependencies() const { return dependencies_; }

    // ---- read back ----
    const std::deque<AnalyticsEvent>& events() const { return events_; }
    std::uint64_t recorded() const { return recorded_; }
    // Some recorded event's text or JSON line contains `fragment`.
    bool contains(std::string_view fragment) const;
    // Events of one service (and kind, when given).
    std::size_t count(std::string_view service, std::string_view kind = {}) const;
    void clear() { events_.clear(); }
    // Where events are appended; empty without a data directory.
    const std::optional<std::filesystem::path>& logPath() const { return logPath_; }

    void serviceStep() override;

private:
    void record(std::string service, std::string kind, Json data, std::string text);
    void append(const std::string& line);

    Engine& engine_;
    std::deque<AnalyticsEvent> events_;
    std::uint64_t recorded_ = 0;
    std::optional<std::filesystem::path> logPath_;
    bool fileFailed_ = false;
    int gaInitializations_ = 0;
    FirebaseDependencyStatus dependencies_ = FirebaseDependencyStatus::Available;
    int dependencyChecks_ = 0;
    std::vector<std::function<void(FirebaseDependencyStatus)>> pendingChecks_;
    bool collectionEnabled_ = false;
    std::map<std::string, std::string> userProperties_;
    std::optional<double> sessionTimeout_;
};

// What scripts call. Without a running engine or an installed Analytics system each call
// logs one error line (when there is a log) and does nothing.
namespace gameanalytics {
void initialize();
void newAdEvent(GAAdAction action, GAAdType adType, std::string adSdkName, std::string placement);
void newBusinessEvent(std::string currency, std::int32_t amount, std::string itemType, std::string itemId, std::string cartType);
}  // namespace gameanalytics

namespace firebase {
inline constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";
void checkAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> onResult);
void setAnalyticsCollectionEnabled(bool enabled);
void setUserProperty(std::string name, std::string value);
void setSessionTimeoutDuration(double seconds);
void logEvent(std::string name);
void logEvent(std::string name, std::string parameterName, std::string parameterValue);
}  // namespace firebase

}  // namespace engine
