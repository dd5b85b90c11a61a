#include "menus/level_manager.h"

#include <string>

#include "platform/ui/shine_effect.h"

#include "menus_fixture.h"
#include "state/scene_switch_manager.h"

namespace {

using busline::LevelManager;
using busline::sceneSwitchManager;

constexpr int kButtons = 10;

// The ad loading panel as the menu scene lays it out (dots, then the progress group).
const char* kPanel = R"({"id":"panel","name":"panel","active":false,
                           "components":[{"type":"INTERSIALADS","LOADINGPANEL":"#panel"}]},
    {"id":"dots","name":"dots","parent":"panel","active":false},
    {"id":"d1","name":"d1","parent":"dots","active":false},
    {"id":"d2","name":"d2","parent":"dots","active":false},
    {"id":"d3","name":"d3","parent":"dots","active":false},
    {"id":"prog","name":"prog","parent":"panel","active":false},
    {"id":"bar","name":"bar","parent":"prog","components":[{"type":"Slider"}]})";

class LevelList : public menus_tests::MenuTest {
protected:
    // Modules 0..4 of the menu; the level list is module 3. Each list has kButtons locked
    // buttons (each with a shine) and, except the beach list, as many lock overlays.
    // `withHall`: the garage hall and its props stand behind the menu, wired to the list.
    // `animated`: a driving level launches as the menu scene does it, by an event at the
    // end of the list's "lvlAnim" (0.6 s).
    void openList(bool shown = true, bool withHall = false, bool animated = false) {
        std::string objects = std::string(kPanel) + "," +
                              menuController(R"(,"allModules":["#m0","#m1","#m2","#list","#m4"],"loadingpanelforads":"#panel")");
        for (const char* id : {"m0", "m1", "m2", "m4"}) objects += "," + plain(id, false);
        objects += "," + plain("list", false);
        std::string fields;
        for (const char* s : {"day", "autumn", "snow", "night", "beach", "parking"}) {
            const std::string series = s;
            objects += "," + plain(series + "Panel", false, "list");
            std::string levels, overlays;
            for (int i = 0; i < kButtons; ++i) {
                const std::string b = series + std::to_string(i), o = series + "Lock" + std::to_string(i);
                objects += "," + button(b, "list", R"(,{"type":"UIShiny","enabled":false})");
                levels += std::string(i ? "," : "") + "\"#" + b + "\"";
                if (series != "beach") {
                    objects += "," + button(o, "list");
                    overlays += std::string(i ? "," : "") + "\"#" + o + "\"";
                }
            }
            const std::string name = series == "beach"     ? "BeachLevels"
                                     : series == "parking" ? "parkingDayLevels"
                                                           : series + "Levels";
            fields += ",\"" + name + "\":[" + levels + "]";
            if (series != "beach")
                fields += ",\"" + name + "PanelShower\":[" + overlays + "]";
        }
        if (withHall) {
            objects += "," + plain("hall") + "," + plain("props");
            fields += R"(,"gaaregeon":"#hall","gaaregeprobss":"#props")";
        }
        if (animated) {
            objects += R"(,{"id":"anim","name":"anim","parent":"list","components":[{"type":"Animator","defaultState":"Idle",
                "states":[{"name":"Idle","length":1,"loop":true},{"name":"lvlAnim","length":0.6,
                "events":[{"time":0.6,"calls":[{"target":"#logic:LevelManager","method":"Dumyfunlvl"}]}]}]}]})";
            fields += R"(,"lvlcanvas":"#anim:Animator")";
        }
        objects += R"(,{"id":"logic","name":"logic","parent":"list","components":[{"type":"LevelManager",
            "levelsBasedOnModes":["#dayPanel","#autumnPanel","#snowPanel","#nightPanel","#beachPanel"],
            "parkingLevelsBasedOnModes":["#parkingPanel"])" +
                   fields + "}]}";
        open(objects);
        // Locked as authored.
        for (const char* series : {"day", "autumn", "snow", "night", "beach", "parking"})
            for (int i = 0; i < kButtons; ++i)
                component<engine::Button>("/list/" + std::string(series) + std::to_string(i)).interactable = false;
        if (shown) {
            find("/list").setActive(true);
            frames(1);
        }
    }
    // Per button of a list: 'o' usable, 'x' locked; '*' marks the one that shines.
    std::string state(const std::string& series) {
        std::string out;
        for (int i = 0; i < kButtons; ++i) {
            const std::string path = "/list/" + series + std::to_string(i);
            char c = component<engine::Button>(path).interactable ? 'o' : 'x';
            if (find(path).getComponent<engine::ShineEffect>()->enabled())
                c = '*';
            out += c;
        }
        return out;
    }
    std::string overlays(const std::string& series) {
        std::string out;
        for (int i = 0; i < kButtons; ++i) out += active("/list/" + series + "Lock" + std::to_string(i)) ? '1' : '0';
        return out;
    }
    sceneSwitchManager& menu() { return *sceneSwitchManager::instance; }
};

struct UnlockCase {
    const char* name;
    int counter;
    const char* buttons;
    const char* overlays;
};

class Unlocking : public LevelList, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlocking, ButtonsUpToTheCounterOpenAndTheOneAtTheCounterShines) {
    const UnlockCase& c = GetParam();
    setInt("NightLevelsCompleted", c.counter);
    openList();
    EXPECT_TRUE(active("/list/dayPanel"));
    EXPECT_EQ(state("night"), c.buttons);
    EXPECT_EQ(overlays("night"), c.overlays);
    // Every list is set up: the others are those of a new player.
    EXPECT_EQ(state("day"), "*xxxxxxxxx");
    EXPECT_EQ(state("beach"), "*xxxxxxxxx");
    EXPECT_EQ(overlays("autumn"), "0111111111");
}

INSTANTIATE_TEST_SUITE_P(Counters, Unlocking,
                         ::testing::Values(UnlockCase{"NewPlayer", 0, "*xxxxxxxxx", "0111111111"},
                                           UnlockCase{"LastLevel", 9, "ooooooooo*", "0000000000"},
                                           UnlockCase{"PastTheButtons", 12, "oooooooooo", "0000000000"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LevelList, ParkingOpensItsOwnPanelWhateverTheModeAndLaunchesWithoutAnAnimation) {
    setInt("TypeToPlay", 1);
    setInt("ModeToPlay", 3);
    setInt("ParkingDayLevelsCompleted", 2);
    openList();
    EXPECT_TRUE(active("/list/parkingPanel"));
    EXPECT_FALSE(active("/list/nightPanel"));
    EXPECT_EQ(state("parking"), "oo*xxxxxxx");

    LevelManager::instance->OnParkingLevelButtonClick(2);
    EXPECT_EQ(getInt("ParkingLevelToPlay"), 2);
    EXPECT_TRUE(menu().mainmenu_to_gameplayParking);
    EXPECT_TRUE(active("/panel"));
    EXPECT_FALSE(active("/list"));
    runFor(2);
    EXPECT_EQ(scene(), 3);
}

TEST_F(LevelList, AnAutumnLaunchGoesThroughTheHandOffSceneLikeDayAndSnow) {
    setInt("ModeToPlay", 1);
    openList();
    EXPECT_TRUE(active("/list/autumnPanel"));
    LevelManager::instance->OnLevelButtonClick(3);
    EXPECT_EQ(getInt("LevelToPlay"), 3);
    LevelManager::instance->Dumyfunlvl();
    EXPECT_TRUE(menu().mainmenu_to_gameplay);
    EXPECT_FALSE(active("/list"));
    runFor(2);
    EXPECT_EQ(scene(), 5);
}

// The Get Ready window of a driving launch the player left stays up; pressed once they
// have chosen parking, its GO launches nothing rather than a driving scene with no
// parking level in it.
TEST_F(LevelList, ADrivingLaunchAfterParkingWasChosenLaunchesNothing) {
    setInt("TypeToPlay", 1);
    openList();
    LevelManager::instance->Dumyfunlvl();
    EXPECT_FALSE(menu().mainmenu_to_gameplay || menu().mainmenu_to_gameplayNight || menu().mainmenu_to_gameplayBeach);
    EXPECT_TRUE(active("/list"));
    EXPECT_FALSE(active("/panel"));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LevelList, AModeNoSceneCanPlayLeavesTheListOpenWithOneErrorLine) {
    openList();
    setInt("ModeToPlay", 7);
    LevelManager::instance->Dumyfunlvl();
    EXPECT_TRUE(active("/list"));
    EXPECT_FALSE(active("/panel"));
    EXPECT_FALSE(menu().mainmenu_to_gameplay || menu().mainmenu_to_gameplayNight || menu().mainmenu_to_gameplayBeach);
    EXPECT_EQ(errors(), 1u);
    EXPECT_EQ(linesContaining("\"ModeToPlay\" holds 7"), 1u);
}

// The garage hall is hidden only while the list is shown: whichever module comes next
// (back to the mode screen, or straight on to another one) finds it standing again.
TEST_F(LevelList, TheGarageHallIsHiddenOnlyWhileTheListIsShown) {
    openList(false, true);
    EXPECT_TRUE(active("/hall"));
    menu().turnOnModule(3);
    EXPECT_FALSE(active("/hall"));
    EXPECT_FALSE(active("/props"));
    LevelManager::instance->onBackButtonClick();
    EXPECT_TRUE(active("/m2"));
    EXPECT_TRUE(active("/hall"));
    EXPECT_TRUE(active("/props"));
    // Through the list and on to the garage within one press.
    menu().turnOnModule(3);
    menu().turnOnModule(1);
    EXPECT_TRUE(active("/hall"));
    EXPECT_TRUE(active("/props"));
    // Switching off the list's component alone leaves the list, and the hidden hall, as they are.
    menu().turnOnModule(3);
    LevelManager::instance->setEnabled(false);
    EXPECT_FALSE(active("/hall"));
    LevelManager::instance->setEnabled(true);
    menu().turnOnModule(0);
    EXPECT_TRUE(active("/hall"));
}

// A driving level launches when the list's animation ends; one the player leaves before
// that (back to the mode screen) is dropped, so the list opened again later, maybe for
// parking, launches nothing by itself.
TEST_F(LevelList, ALaunchLeftBeforeItsAnimationEndsIsDropped) {
    openList(true, false, true);
    LevelManager::instance->OnLevelButtonClick(2);
    runFor(0.2);
    EXPECT_FALSE(menu().mainmenu_to_gameplay);
    LevelManager::instance->onBackButtonClick();
    EXPECT_TRUE(active("/m2"));
    setInt("TypeToPlay", 1);
    menu().turnOnModule(3);
    runFor(1);
    EXPECT_FALSE(menu().mainmenu_to_gameplay);
    EXPECT_TRUE(active("/list"));
    EXPECT_FALSE(active("/panel"));

    // Left to run its course, the animation launches the level.
    setInt("TypeToPlay", 0);
    menu().turnOnModule(3);
    LevelManager::instance->OnLevelButtonClick(4);
    runFor(1);
    EXPECT_TRUE(menu().mainmenu_to_gameplay);
    EXPECT_TRUE(active("/panel"));
    EXPECT_FALSE(active("/list"));
}

TEST_F(LevelList, BackGoesToTheModuleOfTheLevelType) {
    openList();
    LevelManager::instance->onBackButtonClick();
    EXPECT_TRUE(active("/m2"));
    EXPECT_FALSE(active("/list"));
    setInt("TypeToPlay", 1);
    LevelManager::instance->onBackButtonClick();
    EXPECT_TRUE(active("/m4"));
}

}  // namespace
