// The game's engine as every front end and runner makes it.
#include "app/game/engine_factory.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/scene_manager.h"

#include "state/saved_keys.h"

namespace {

// The build list is the game's, given to every engine the factory makes: each of its
// scenes is a file of the shipped content, scene 0 the boot screen, and a list in the
// config given to the factory does not replace it.
TEST(EngineFactoryTest, TheEngineHasTheGamesBuildListOfShippedScenes) {
    engine::EngineConfig config;
    config.echoLog = false;
    config.buildList = {"nothing.json"};
    auto game = app::makeEngine(config);
    ASSERT_EQ(game->scenes().sceneCount(), busline::scenes::Beach + 1);
    for (int i = 0; i < game->scenes().sceneCount(); ++i)
        EXPECT_TRUE(std::filesystem::is_regular_file(game->scenes().scenePath(i))) << game->scenes().scenePath(i);
    EXPECT_EQ(game->scenes().scenePath(busline::scenes::Boot).filename(), "boot.json");
    EXPECT_EQ(game->scenes().scenePath(busline::scenes::Beach).filename(), "beach.json");
}

}  // namespace
