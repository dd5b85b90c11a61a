/*
 * Builds intents step by step and turns a send request into a stored share record. Script calls
 * pass through android::startActivity to the installed bridge, which unwraps choosers, accepts
 * only the send action, adds a record to its history and then hands that record to the subscriber.
 * Intents and records look up their extras through the same linear search.
 */
#include "platform/services/android_bridge.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace engine {
namespace {

// The result points into the given vector, so it is valid only until that vector changes.
const AndroidExtra* findExtra(const std::vector<AndroidExtra>& extras, std::string_view key) {
    auto it = std::find_if(extras.begin(), extras.end(), [&](const AndroidExtra& x) { return x.key == key; });
    return it == extras.end() ? nullptr : &*it;
}

}  // namespace

AndroidIntent& AndroidIntent::setAction(std::string action) {
    action_ = std::move(action);
    return *this;
}

AndroidIntent& AndroidIntent::setType(std::string type) {
    type_ = std::move(type);
    return *this;
}

// Replacing in place keeps keys unique, so the first match found by findExtra is the only one.
AndroidIntent& AndroidIntent::putExtra(std::string key, std::string value) {
    auto it = std::find_if(extras_.begin(), extras_.end(), [&](const AndroidExtra& x) { return x.key == key; });
    if (it != extras_.end())
        it->value = std::move(value);
    else
        extras_.push_back({std::move(key), std::move(value)});
    return *this;
}

bool AndroidIntent::hasExtra(std::string_view key) const {
    return findExtra(extras_, key) != nullptr;
}

// A missing key and an empty value look the same here; hasExtra tells them apart.
std::string AndroidIntent::extra(std::string_view key) const {
    const AndroidExtra* x = findExtra(extras_, key);
    return x ? x->value : std::string();
}

AndroidIntent AndroidIntent::createChooser(const AndroidIntent& target, std::string title) {
    AndroidIntent chooser;
    chooser.setAction(std::string(kActionChooser));
    chooser.putExtra(std::string(kExtraTitle), std::move(title));
    // The target is copied, so later changes to the caller's intent do not reach the chooser.
    // Copies of a chooser share this one target, which works because it is const.
    chooser.target_ = std::make_shared<const AndroidIntent>(target);
    return chooser;
}

std::string ShareRecord::extra(std::string_view key) const {
    const AndroidExtra* x = findExtra(extras, key);
    return x ? x->value : std::string();
}

void AndroidBridge::startActivity(const AndroidIntent& intent) {
    // A chooser offers its target; the title the player sees is the outermost chooser's.
    const AndroidIntent* offered = &intent;
    while (offered->isChooser()) offered = offered->target();

    // Both checks look at the unwrapped intent, so a chooser around an intent without an action is
    // refused too.
    if (offered->action().empty()) {
        engine_.log().warning("AndroidBridge.startActivity: the intent has no action; ignored");
        return;
    }
    if (offered->action() != AndroidIntent::kActionSend) {
        engine_.log().warning(fmt::format("AndroidBridge.startActivity: no activity for action \"{}\" on this platform; ignored",
                                          offered->action()));
        return;
    }

    // Content comes from the offered intent and the title from the outer one. A chooser titled
    // "Share" around a send with text "Hi" gives the send action, viaChooser true, chooserTitle
    // "Share" and text() "Hi".
    ShareRecord record;
    record.action = offered->action();
    record.type = offered->type();
    record.extras = offered->extras();
    record.viaChooser = intent.isChooser();
    if (record.viaChooser)
        record.chooserTitle = intent.extra(AndroidIntent::kExtraTitle);
    // Stored before the subscriber runs, so lastShare() already returns this share inside the
    // callback.
    shares_.push_back(record);
    engine_.log().debug(fmt::format("AndroidBridge.startActivity: share \"{}\" ({})", record.text(), record.type));

    // The local copy: a subscriber that shares again would move the history under it.
    if (auto subscriber = onShare)
        engine_.guard(nullptr, "AndroidBridge.onShare", [&] { subscriber(record); });
}

// Returns a copy, which later shares do not affect.
std::optional<ShareRecord> AndroidBridge::lastShare() const {
    if (shares_.empty())
        return std::nullopt;
    return shares_.back();
}

std::string AndroidBridge::lastShareText() const {
    return shares_.empty() ? std::string() : shares_.back().text();
}

namespace android {

void startActivity(const AndroidIntent& intent) {
    Engine* e = Engine::currentOrNull();
    if (!e)
        return;
    if (auto* bridge = e->system<AndroidBridge>())
        bridge->startActivity(intent);
    else
        e->log().error("AndroidBridge.startActivity: no Android bridge installed");
}

}  // namespace android
}  // namespace engine
