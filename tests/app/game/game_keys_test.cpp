// The game's key table, as the window and the scenario runner both play it.
#include "app/game/game_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/registry.h"

#include "app/game/engine_factory.h"

namespace {

using engine::KeyAction;
using engine::KeyBinding;

TEST(GameKeysTest, EveryActionTheHelpListsHasAKey) {
    std::vector<KeyAction> listed;
    for (const KeyBinding& b : app::gameKeyBindings()) {
        EXPECT_NE(b.key, engine::Key::None);
        if (!b.keyLabel.empty())
            listed.push_back(b.action);
    }
    for (KeyAction a :
         {KeyAction::Throttle, KeyAction::Brake, KeyAction::SteerLeft, KeyAction::SteerRight, KeyAction::Handbrake,
          KeyAction::Horn, KeyAction::Lights, KeyAction::IndicatorLeft, KeyAction::IndicatorRight, KeyAction::NextCamera,
          KeyAction::Pause, KeyAction::NextSelectable, KeyAction::PreviousSelectable, KeyAction::Submit, KeyAction::Help})
        EXPECT_NE(std::find(listed.begin(), listed.end(), a), listed.end()) << static_cast<int>(a);
}

// A bound call or a reader that names nothing registered would quietly fall back to the
// front end's own action; the table must name what the game has.
TEST(GameKeysTest, TheCallsAndReadersItNamesAreTheGames) {
    app::registerAllTypes();
    const engine::Registry& registry = engine::Registry::global();
    for (const KeyBinding& b : app::gameKeyBindings()) {
        if (!b.boundCall.empty()) {
            const std::string call(b.boundCall);
            const auto dot = call.find('.');
            ASSERT_NE(dot, std::string::npos) << call;
            const engine::TypeInfo* type = registry.find(call.substr(0, dot));
            ASSERT_NE(type, nullptr) << call;
            const engine::MethodInfo* method = type->findMethod(call.substr(dot + 1));
            ASSERT_NE(method, nullptr) << call;
            EXPECT_EQ(method->arg, engine::ArgKind::None) << call;
        }
        if (!b.readBy.empty()) {
            EXPECT_NE(registry.find(b.readBy), nullptr) << b.readBy;
        }
    }
}

}  // namespace
