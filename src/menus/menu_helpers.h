#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

#include "state/coins.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

// Small pieces the menu and garage scripts share. Panels, labels and sounds left unset
// in a scene are skipped, as the level does: a menu without its about panel still works.
// Arrays indexed by a saved value are checked and name the key when the value falls
// outside them.
namespace busline::menus {

inline std::int32_t stored(std::string_view key) {
    return engine::store().getInt(key);
}
inline void store(std::string_view key, std::int32_t value) {
    engine::store().setInt(key, value);
}

inline void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (auto* g = object.get())
        g->setActive(active);
}
// The object a component sits on, switched on or off.
template <class T>
void setObjectActive(const engine::Ref<T>& component, bool active) {
    if (auto* c = component.get())
        c->gameObject().setActive(active);
}
inline void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* t = label.get())
        t->text = std::move(text);
}
template <class T>
void setInteractable(const engine::Ref<T>& widget, bool interactable) {
    if (auto* w = widget.get())
        w->interactable = interactable;
}
inline void play(const engine::Ref<engine::AudioSource>& source) {
    if (auto* s = source.get())
        s->play();
}

// The menu's two click sounds; without a menu controller there is nothing to click.
inline void playClick() {
    if (auto* menu = sceneSwitchManager::instance.get())
        menu->playbuttonclick();
}
inline void playClickSword() {
    if (auto* menu = sceneSwitchManager::instance.get())
        menu->playbuttonclicksowrd();
}

// An element picked by an index that came from the saved store (`key`) or from a
// scene call: out of range throws an engine::IndexOutOfRange naming the array, the
// value and where it came from; the engine's fault guard logs it.
template <class T>
T& pick(std::vector<T>& items, long long index, const char* array, std::string_view source = {}) {
    return engine::at(items, index, array, source);
}
inline std::string keySource(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// The four one-time social rewards: the key that marks each as paid, in the order the
// screens check them (Facebook, Twitter, share, YouTube).
inline constexpr const char* kSocialKeys[] = {keys::CoinsGivenOnFaceBookClick, keys::CoinsGivenOnTwitterClick,
                                              keys::CoinsGivenOnShareClick, keys::CoinsGivenOnYoutubeClick};
inline constexpr std::int32_t kSocialCoins = 100;

// Pays a social reward once per device; answers whether it paid now.
inline bool paySocialOnce(std::string_view key) {
    if (stored(key) != 0)
        return false;
    addCoins(kSocialCoins);
    store(key, 1);
    return true;
}
// Shows each paid mark whose key reads 1 and hides it when it reads 0; other values
// leave the mark alone. Marks in the order of kSocialKeys.
inline void showPaidMarks(const engine::Ref<engine::Text>& facebook, const engine::Ref<engine::Text>& twitter,
                          const engine::Ref<engine::Text>& share, const engine::Ref<engine::Text>& youtube) {
    const engine::Ref<engine::Text>* marks[] = {&facebook, &twitter, &share, &youtube};
    for (int i = 0; i < 4; ++i) {
        const std::int32_t v = stored(kSocialKeys[i]);
        if (v == 0)
            setObjectActive(*marks[i], false);
        else if (v == 1)
            setObjectActive(*marks[i], true);
    }
}

}  // namespace busline::menus
