#include "ads/reward_testing_system.h"

#include <optional>

namespace busline {

namespace {

// Calls `method` on the live object registered in the static `instanceField` of the
// registered type `typeName`, as a scene-bound call would. Answers false, with one error
// line naming the reward, when there is no such type, instance or method.
bool callOnInstance(const std::string& reward, const char* typeName, const char* instanceField, const char* method,
                    const engine::Arg& arg) {
    const engine::TypeInfo* type = engine::Engine::current().registry().find(typeName);
    const engine::FieldInfo* field = type ? type->findField(instanceField) : nullptr;
    const engine::MethodInfo* call = type ? type->findMethod(method) : nullptr;
    engine::Object* target = field && field->isStatic && field->objectAt ? field->objectAt(nullptr, std::nullopt) : nullptr;
    if (!target || !call) {
        engine::logError("RewardTestingSystem: reward \"" + reward + "\" needs a live " + typeName + "." + instanceField +
                         "; nothing was granted");
        return false;
    }
    call->call(*target, arg);
    return true;
}

}  // namespace

void RewardTestingSystem::GetReward(std::string reward) {
    engine::debugLog("Admob Reward Worked");
    // Exact names only: another letter case grants nothing.
    if (reward == "Free100CoinsMainMenu")
        callOnInstance(reward, "MainMenuManager", "Instance", "AddCash", engine::Arg(100));
    else if (reward == "Free500CoinsMainMenu")
        callOnInstance(reward, "MainMenuManager", "Instance", "AddCash", engine::Arg(500));
    else if (reward == "LifeAfterLevelFailed")
        callOnInstance(reward, "GameManager", "instance", "lifeAfterLevelFailed", engine::Arg());
    else if (reward == "DoubleCoinsOnRewardedAd")
        callOnInstance(reward, "GameManager", "instance", "doubleCoinsOnRewardedAd", engine::Arg());
}

void RewardTestingSystem::describe(engine::TypeBuilder<RewardTestingSystem>& t) {
    t.method("GetReward", &RewardTestingSystem::GetReward);
}

}  // namespace busline
