#pragma once

#include <string>

#include "platform/core/engine.h"

namespace busline {

// Grants a reward by its exact name; scenes bind rewarded-video events to GetReward.
// The menu's coins and the level's extra life and doubled coins are reached through
// their registered single instances, so the ad placements need not link the screens.
class RewardTestingSystem : public engine::Behaviour {
public:
    void GetReward(std::string reward);

    static void describe(engine::TypeBuilder<RewardTestingSystem>& t);
};

}  // namespace busline
