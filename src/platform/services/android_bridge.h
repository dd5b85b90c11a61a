#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

struct AndroidExtra {
    std::string key;
    std::string value;
    bool operator==(const AndroidExtra&) const = default;
};

// The little of android.content.Intent the share code uses, built step by step as the
// scripts do through the Java bridge. A plain value: copies are independent.
class AndroidIntent {
public:
    static constexpr std::string_view kActionSend = "android.intent.action.SEND";
    static constexpr std::string_view kActionChooser = "android.intent.action.CHOOSER";
    static constexpr std::string_view kExtraText = "android.intent.extra.TEXT";
    static constexpr std::string_view kExtraSubject = "android.intent.extra.SUBJECT";
    static constexpr std::string_view kExtraTitle = "android.intent.extra.TITLE";

    AndroidIntent& setAction(std::string action);
    AndroidIntent& setType(std::string type);
    // Putting a key again replaces its value and keeps its place.
    AndroidIntent& putExtra(std::string key, std::string value);

    const std::string& action() const { return action_; }
    const std::string& type() const { return type_; }
    const std::vector<AndroidExtra>& extras() const { return extras_; }
    bool hasExtra(std::string_view key) const;
    // The value under `key`, or empty.
    std::string extra(std::string_view key) const;

    // A chooser around a copy of `target` with the given title, as the system's
    // Intent.createChooser makes one: action kActionChooser, title in kExtraTitle.
    static AndroidIntent createChooser(const AndroidIntent& target, std::string title);
    bool isChooser() const { return target_ != nullptr; }
    // The intent the chooser offers, or null for a plain intent.
    const AndroidIntent* target() const { return target_.get(); }

private:
    std::string action_;
    std::string type_;
    std::vector<AndroidExtra> extras_;
    std::shared_ptr<const AndroidIntent> target_;
};

// One share-sheet request as it reached the bridge.
struct ShareRecord {
    std::string action;
    std::string type;
    std::vector<AndroidExtra> extras;
    bool viaChooser = false;
    std::string chooserTitle;  // empty without a chooser

    std::string extra(std::string_view key) const;
    std::string text() const { return extra(AndroidIntent::kExtraText); }
};

// Stands for the running Android activity: startActivity is where the scripts' share code
// ends up. On the desktop a send is recorded (and handed to the subscriber, which may put
// the text on the clipboard); no other activity exists here, so other actions are refused
// with a warning.
class AndroidBridge : public System {
public:
    explicit AndroidBridge(Engine& engine) : engine_(engine) {}

    void startActivity(const AndroidIntent& intent);

    const std::vector<ShareRecord>& shares() const { return shares_; }
    std::optional<ShareRecord> lastShare() const;
    // The shared text (kExtraText) of the last share-sheet request, or empty.
    std::string lastShareText() const;

    // A throwing subscriber is logged, not fatal.
    std::function<void(const ShareRecord&)> onShare;

private:
    Engine& engine_;
    std::vector<ShareRecord> shares_;
};

// What scripts call: the current activity's startActivity. Without a running engine or an
// installed AndroidBridge this logs one error line (when there is a log) and does nothing.
namespace android {
void startActivity(const AndroidIntent& intent);
}

}  // namespace engine
