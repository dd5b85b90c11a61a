// The game's key table, as the window and the scenario runner both play it.
#include "app/game/game_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/components/animator.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"

#include "app/game/engine_factory.h"
#include "level/level.h"
#include "state/saved_keys.h"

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
    for (KeyAction a : {KeyAction::Throttle, KeyAction::Brake, KeyAction::SteerLeft, KeyAction::SteerRight, KeyAction::Handbrake,
                        KeyAction::Horn, KeyAction::Lights, KeyAction::Doors, KeyAction::IndicatorLeft, KeyAction::IndicatorRight,
                        KeyAction::NextCamera, KeyAction::Pause, KeyAction::NextSelectable, KeyAction::PreviousSelectable,
                        KeyAction::Submit, KeyAction::Help})
        EXPECT_NE(std::find(listed.begin(), listed.end(), a), listed.end()) << static_cast<int>(a);
}

// The game's scripts take over what the table leaves to them: a key the controls handed to
// nothing would quietly fall back to the front end's own action. In the shipped scenes the
// menu's script reads Left Shift + Tab (a row of the table), and the level controller takes
// the horn and the pause.
TEST(GameKeysTest, TheMenuAndTheLevelTakeTheKeysTheTableLeavesThem) {
    const auto bindings = app::gameKeyBindings();
    EXPECT_NE(std::find_if(bindings.begin(), bindings.end(),
                           [](const KeyBinding& b) { return b.key == engine::Key::Tab && b.modifier == engine::Key::LeftShift; }),
              bindings.end());
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    const auto& keys = game->local<engine::KeyHandlers>();
    ASSERT_TRUE(game->scenes().loadNow(busline::scenes::Menu));
    EXPECT_TRUE(keys.readByScript(engine::Key::Tab, engine::Key::LeftShift));
    EXPECT_FALSE(keys.readByScript(engine::Key::Tab, engine::Key::RightShift));
    EXPECT_EQ(keys.handlerOf(KeyAction::Horn), "");
    for (int level : {busline::scenes::Driving, busline::scenes::Parking}) {
        SCOPED_TRACE("scene " + std::to_string(level));
        ASSERT_TRUE(game->scenes().loadNow(level));
        EXPECT_FALSE(keys.readByScript(engine::Key::Tab, engine::Key::LeftShift));
        EXPECT_EQ(keys.handlerOf(KeyAction::Horn), "GameManager.playHorn1");
        EXPECT_EQ(keys.handlerOf(KeyAction::Pause), "GameManager.onPauseButtonClick");
        EXPECT_EQ(keys.handlerOf(KeyAction::Doors), "GameManager.toggleDoors");
    }
}

// The doors key may come in the very frame a level appears, before its scripts have
// started: it does nothing then (no error), and works the doors once the level runs.
TEST(GameKeysTest, TheDoorsKeyInALevelsFirstFrameDoesNothing) {
    engine::EngineConfig config;
    config.echoLog = false;
    auto game = app::makeEngine(config);
    auto& keys = game->local<engine::KeyHandlers>();
    ASSERT_TRUE(game->scenes().loadNow(busline::scenes::Driving));
    EXPECT_TRUE(keys.run(*game, KeyAction::Doors));
    auto errors = [&] {
        return std::count_if(game->log().lines().begin(), game->log().lines().end(),
                             [](const engine::LogLine& l) { return l.level == engine::LogLevel::Error; });
    };
    EXPECT_EQ(errors(), 0);
    game->runFrames(2);
    ASSERT_NE(busline::level::busFittings.get(), nullptr);
    EXPECT_TRUE(keys.run(*game, KeyAction::Doors));
    EXPECT_TRUE(busline::level::busFittings.get()->door().deref().isPlaying("BusDooropen"));
    EXPECT_EQ(errors(), 0);
}

}  // namespace
