#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

#include "state/coins.h"
#include "state/game_helpers.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"

// What the menu and garage screens share beyond the game helpers: the menu's click
// sounds and the one-time social rewards.
namespace busline::menus {

// The menu's two click sounds; without a menu controller there is nothing to click.
inline void playClick() {
    if (auto* menu = sceneSwitchManager::instance.get())
        menu->playbuttonclick();
}
inline void playClickSword() {
    if (auto* menu = sceneSwitchManager::instance.get())
        menu->playbuttonclicksowrd();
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
