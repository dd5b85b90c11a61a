#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace busline {

// A two-bus selector: bus 0 is free, bus 1 is bought for a fixed price, and the choice is
// kept under "SelectedBus" for the bus dresser of the level.
class NewBusSelectionSystem : public engine::Behaviour {
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    GameObjectRef bus1;  // carries the Animator of the garage animations
    bool a = false;      // which step animation plays next
    static inline engine::Ref<NewBusSelectionSystem> Instance;
    GameObjectRef LockButton;
    GameObjectRef Unlock_Bus;
    std::string REWARDTYPE = "RewardType";
    std::string SELECTEDBUS = "SelectedBus";
    std::string SELECTEDCOLOR = "SelectedColor";
    std::string SELECTEDTEXTURE = "SelectedTexture";
    std::string CUSTOMTEXTURE = "CustomTexture";
    GameObjectRef BusLockPannel;
    bool deletePrefs = false;      // development switch
    std::int32_t customMoney = 0;  // development value
    std::vector<GameObjectRef> buses;
    std::int32_t busesIndex = 0;

    static constexpr std::int32_t kBus1Price = 5000;

    void onEnable() override;
    void start() override;

    void WatchAdToUnlock(std::string rewardName);
    void SpendCash(int amount);
    void NextBus();
    void PrevBus();
    void next();
    void BuyBus1();
    void UnlockAllBus();
    void SelectCar();
    void BackToBuslock();
    void OpenCustomPannel();

    static void describe(engine::TypeBuilder<NewBusSelectionSystem>& t);

private:
    engine::GameObject& busAt(int index);
};

}  // namespace busline
