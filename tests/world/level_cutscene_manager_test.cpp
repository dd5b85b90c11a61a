/*
 * Starts levels with a LevelCutsceneManager in the scene and checks who opens them. In a beach
 * level startCSbool decides: the StartCS object is shown and the engine stays off, or the bus and
 * its controls are ready at once. In another mode the manager registers itself as _Instance and
 * leaves the opening alone.
 */
#include "world/level_cutscene_manager.h"

#include "script_scene.h"

using namespace world_testing;

namespace {

class LevelCutsceneManagerTest : public ScriptScene {
protected:
    busline::LevelCutsceneManager& managerInLevel(bool startCS) {
        build();
        auto& m = object("CutsceneManager", root.get()).addComponent<busline::LevelCutsceneManager>();
        m.startCSbool = startCS;
        // Inactive to begin with, so a test that finds it active knows it was switched on during
        // the start.
        m.StartCS = &inactive("BeachOpening", root.get());
        return m;
    }
};

TEST_F(LevelCutsceneManagerTest, ABeachLevelPlaysItsOpeningWhenSwitchedOn) {
    busline::LevelCutsceneManager& m = managerInLevel(true);
    choose(0, 4, 2);
    startLevel();
    EXPECT_EQ(busline::LevelCutsceneManager::_Instance.get(), &m);
    EXPECT_TRUE(active(m.StartCS));
    // The engine is what tells the two beach starts apart: off behind the opening, running without
    // it.
    EXPECT_FALSE(vehicle(bus()).engineRunning);
}

TEST_F(LevelCutsceneManagerTest, ABeachLevelWithoutItsOpeningStartsAtOnce) {
    busline::LevelCutsceneManager& m = managerInLevel(false);
    choose(0, 4, 2);
    startLevel();
    EXPECT_FALSE(active(m.StartCS));
    EXPECT_TRUE(bus().activeSelf());
    EXPECT_TRUE(vehicle(bus()).engineRunning);
    EXPECT_TRUE(active(gm->canvas));
    EXPECT_TRUE(active(gm->drvcanvaspanels));
    EXPECT_EQ(errorCount(), 0) << errorsText();
}

// The other modes open through the level controller alone; the manager only registers.
TEST_F(LevelCutsceneManagerTest, OtherModesLeaveTheOpeningToTheLevelController) {
    busline::LevelCutsceneManager& m = managerInLevel(false);
    choose(0, 0, 6);
    startLevel();
    EXPECT_EQ(busline::LevelCutsceneManager::_Instance.get(), &m);
    EXPECT_FALSE(active(m.StartCS));
    EXPECT_FALSE(vehicle(bus()).engineRunning);  // the beach start would have started it
}

}  // namespace
