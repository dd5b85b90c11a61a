/*
 * Follows the player between scenes: from boot to the menu, back to the menu from a level or the
 * garage, and through the small scenes that just pass control on. Most of the tests hinge on the
 * flags object, which survives scene loads and tells the menu controller which of its five modules
 * to open. A test sets a flag, opens the menu again and reads the active modules as a string of
 * digits. The others check the coin labels, links, stored choices and the timing of the hand-off.
 */
#include <string>

#include "platform/services/application.h"

#include "state/dont_destry_on_load.h"
#include "state/dummy_level_manager.h"
#include "state/saved_keys.h"
#include "state/scene_switch_manager.h"
#include "state/type_selection_manager.h"
#include "state_fixture.h"

namespace {

using busline::dontDestryOnLoad;
using busline::sceneSwitchManager;

// The flags object as the boot scene carries it.
const char* kFlags = R"({"id":"flags","name":"Flags","components":[{"type":"dontDestryOnLoad"}]})";

// A menu scene: five modules (module 2 active as authored), two coin labels, the controller.
std::string menuScene(const std::string& extraFields = "") {
    // The extra fields land inside the controller's component after its last property, so they
    // have to start with a comma.
    std::string s;
    for (int i = 0; i < 5; ++i)
        s += R"({"id":"m)" + std::to_string(i) + R"(","name":"Module)" + std::to_string(i) + R"(","active":)" +
             (i == 2 ? "true" : "false") + "},";
    // The labels start as a question mark, so a number in them proves that the controller filled
    // them in.
    s += R"({"id":"c0","name":"Coins0","components":[{"type":"Text","text":"?"}]},)";
    s += R"({"id":"c1","name":"Coins1","components":[{"type":"Text","text":"?"}]},)";
    s += R"({"id":"menu","name":"Menu","components":[{"type":"sceneSwitchManager",
            "allModules":["#m0","#m1","#m2","#m3","#m4"],"coinddisplaytext":["#c0:Text","#c1:Text"])" +
         extraFields + "}]}";
    return s;
}

// Tests set up scenes 0 and 1 themselves before calling bootToMenu, which needs the flags object
// in the first and the controller in the second.
class SceneFlow : public state_tests::StateTest {
protected:
    // Boots through a scene holding the flags object, then opens the menu scene.
    void bootToMenu() {
        load(0);
        frames(1);
        ASSERT_TRUE(dontDestryOnLoad::instance);
        openMenu();
    }
    void openMenu() {
        e().scenes().loadScene(1);
        // The requested switch happens at the end of a frame, so the first frame performs it and
        // the second gives the new scene time to run.
        frames(2);
        ASSERT_EQ(scene(), 1);
    }
    // Which modules are active, as a string of 0/1 in list order.
    std::string modules() {
        std::string out;
        // With module 2 alone active this gives 00100; the digit's position is the module's index.
        for (int i = 0; i < 5; ++i) out += find("/Module" + std::to_string(i)).activeSelf() ? '1' : '0';
        return out;
    }
    // Looked up on each call, because opening the menu again replaces the controller along with
    // its scene.
    sceneSwitchManager& menu() { return component<sceneSwitchManager>("/Menu"); }
    // Dereferences the static instance, so a scene with the flags object must have been loaded
    // first.
    dontDestryOnLoad& flags() { return *dontDestryOnLoad::instance; }
};

TEST_F(SceneFlow, ASecondFlagsObjectRemovesItselfAndTheFirstKeepsItsFlags) {
    setScene(0, kFlags);
    load(0);
    frames(1);
    engine::Ref<dontDestryOnLoad> first = dontDestryOnLoad::instance;
    ASSERT_TRUE(first);
    // Two of the three flags are set and the third is left false, so the checks below would notice
    // a reset as well as a stray change.
    first->comingFromGamePlay = true;
    first->comingFromGarage = true;

    e().scenes().loadScene(0);  // the boot scene again, with its own copy
    frames(2);
    int copies = 0;
    e().forEachObject([&](engine::GameObject& g) {
        copies += g.name == "Flags";
        return true;
    });
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(dontDestryOnLoad::instance == first);
    EXPECT_TRUE(first->comingFromGamePlay);
    EXPECT_TRUE(first->comingFromGarage);
    EXPECT_FALSE(first->comingFromGamePlayAfterCompletingMode);

    // It also outlives scenes without a copy of their own.
    e().scenes().loadScene(3);
    frames(2);
    EXPECT_TRUE(dontDestryOnLoad::instance == first);
}

TEST_F(SceneFlow, WithoutFlagsTheMenuOpensAsAuthoredAndShowsTheBalance) {
    setScene(0, kFlags);
    setScene(1, menuScene());
    e().store().setInt(busline::keys::TotalCash, -40);  // a toll may leave it negative
    bootToMenu();
    EXPECT_EQ(modules(), "00100");
    EXPECT_TRUE(sceneSwitchManager::instance == engine::Ref<sceneSwitchManager>(&menu()));
    EXPECT_EQ(component<engine::Text>("/Coins0").text, "-40");
    EXPECT_EQ(component<engine::Text>("/Coins1").text, "-40");
}

TEST_F(SceneFlow, ComingFromGamePlayIsStickyAcrossMenuStarts) {
    setScene(0, kFlags);
    setScene(1, menuScene());
    bootToMenu();
    flags().comingFromGamePlay = true;  // a level's menu button sent 1
    // Opening module 0 does not use this flag up, unlike the one for a completed mode, so later
    // visits land there too until something sets it to false.
    openMenu();
    EXPECT_EQ(modules(), "10000");
    EXPECT_TRUE(flags().comingFromGamePlay);

    // Back again from a later level, nothing sent: module 0 again.
    openMenu();
    EXPECT_EQ(modules(), "10000");
    EXPECT_TRUE(flags().comingFromGamePlay);

    flags().comingFromGamePlay = false;  // a 0 was sent
    openMenu();
    EXPECT_EQ(modules(), "00100");
}

TEST_F(SceneFlow, AfterACompletedModeTheMenuOpensModuleZeroOnce) {
    setScene(0, kFlags);
    setScene(1, menuScene());
    bootToMenu();
    flags().comingFromGamePlayAfterCompletingMode = true;
    openMenu();
    EXPECT_EQ(modules(), "10000");
    // The menu clears the flag as it acts on it, so the next opening falls back to the authored
    // module 2.
    EXPECT_FALSE(flags().comingFromGamePlayAfterCompletingMode);
    openMenu();
    EXPECT_EQ(modules(), "00100");
}

TEST_F(SceneFlow, LeavingTheGarageSendsTheNextModeButtonToTheGarageOnce) {
    setScene(0, kFlags);
    setScene(1, menuScene());
    bootToMenu();
    flags().comingFromGarage = true;  // setFromGarageBool
    // Module 2 is asked for, but the garage flag diverts the call to module 1 and is cleared, so
    // the same call afterwards reaches module 2.
    menu().turnOnModuleFromMode(2);
    EXPECT_EQ(modules(), "01000");
    EXPECT_FALSE(flags().comingFromGarage);
    menu().turnOnModuleFromMode(2);
    EXPECT_EQ(modules(), "00100");
    // turnOnModule never looks at the flag.
    flags().comingFromGarage = true;
    menu().turnOnModule(4);
    EXPECT_EQ(modules(), "00001");
    EXPECT_TRUE(flags().comingFromGarage);
}

TEST_F(SceneFlow, AModuleOutsideTheListIsReportedAndTheModulesStayOff) {
    setScene(0, kFlags);
    setScene(1, menuScene());
    bootToMenu();
    try {
        menu().turnOnModule(7);
        FAIL() << "no error for module 7";
    } catch (const engine::IndexOutOfRange& error) {
        EXPECT_NE(std::string(error.what()).find("allModules"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find('7'), std::string::npos) << error.what();
    }
    // The modules are switched off before the index is checked, so the failed call leaves none
    // active, not even module 2, which was open before.
    EXPECT_EQ(modules(), "00000");
}

TEST_F(SceneFlow, TheWipeSwitchClearsTheStoreBeforeTheLabelsAreFilled) {
    setScene(0, kFlags);
    setScene(1, menuScene(R"(,"deleteAllPreferences":true)"));
    e().store().setInt(busline::keys::TotalCash, 900);
    e().store().setInt(busline::keys::DayLevelsCompleted, 4);
    bootToMenu();
    // A 0 instead of 900 shows the order: had the labels been filled before the wipe, they would
    // still show the old balance.
    EXPECT_EQ(component<engine::Text>("/Coins0").text, "0");
    EXPECT_FALSE(e().store().hasKey(busline::keys::DayLevelsCompleted));
}

TEST_F(SceneFlow, CoinLabelsFollowTheBalanceWhenAScreenRefreshesThem) {
    busline::refreshCoinLabels();  // no menu controller: nothing to do, no fault
    setScene(0, kFlags);
    setScene(1, menuScene());
    bootToMenu();
    e().store().setInt(busline::keys::TotalCash, 1250);
    busline::refreshCoinLabels();
    EXPECT_EQ(component<engine::Text>("/Coins0").text, "1250");
    EXPECT_EQ(component<engine::Text>("/Coins1").text, "1250");

    // A label destroyed with its screen is skipped.
    e().destroy(find("/Coins0"));
    // Lets the destruction take effect, so the refresh meets a label reference that is no longer
    // live.
    frames(1);
    e().store().setInt(busline::keys::TotalCash, 5);
    busline::refreshCoinLabels();
    EXPECT_EQ(component<engine::Text>("/Coins1").text, "5");
    EXPECT_EQ(e().log().errorCount(), 0u);
}

TEST_F(SceneFlow, MenuLinksOpenThroughTheApplication) {
    setScene(0, kFlags);
    setScene(1, menuScene());
    bootToMenu();
    menu().linkOpener("https://example.org/more");
    // Added to the menu object at run time, so the links of both components reach the same
    // application and are listed in call order.
    auto& types = find("/Menu").addComponent<busline::typeSelectionManager>();
    types.linkOpener("https://example.org/privacy");
    auto* app = e().system<engine::Application>();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->links().size(), 2u);
    EXPECT_EQ(app->links()[0], "https://example.org/more");
    EXPECT_EQ(app->links()[1], "https://example.org/privacy");
}

TEST_F(SceneFlow, TypeAndModeButtonsStoreTheChoice) {
    auto& types = object("Types").addComponent<busline::typeSelectionManager>();
    types.onTypeSelect(1);
    types.modeToPlay(3);
    EXPECT_EQ(e().store().getInt(busline::keys::TypeToPlay), 1);
    EXPECT_EQ(e().store().getInt(busline::keys::ModeToPlay), 3);
    types.back();
    // Two keys, the type and the mode: going back neither stores anything new nor removes a
    // choice.
    EXPECT_EQ(e().store().values().size(), 2u);
}

TEST_F(SceneFlow, SceneLoadGoesStraightToTheMenu) {
    setScene(6, R"({"id":"l","name":"Loader","components":[{"type":"SceneLoad"}]})");
    load(6);
    frames(1);
    EXPECT_EQ(scene(), 1);
}

TEST_F(SceneFlow, TheHandOffSceneLoadsTheDrivingSceneAfterAFewTenthsOfASecond) {
    setScene(5, R"({"id":"h","name":"HandOff","components":[{"type":"loadFromdummyscene"}]})");
    load(5);
    // The checks at 0.25 s and 0.35 s bracket the wait: still in scene 5 at the first, in scene 2
    // by the second.
    runFor(0.25);
    EXPECT_EQ(scene(), 5);
    runFor(0.1);
    EXPECT_EQ(scene(), 2);
    EXPECT_TRUE(e().findByPath("/Scene2"));
}

TEST_F(SceneFlow, TheHandOffWaitsInScaledTime) {
    setScene(5, R"({"id":"h","name":"HandOff","components":[{"type":"loadFromdummyscene"}]})");
    load(5);
    e().time().timeScale = 0;
    // A full second of frames at scale 0 adds nothing to the wait, although it is far longer than
    // the wait itself. Once the scale is 1 again, 0.35 s is enough.
    runFor(1);
    EXPECT_EQ(scene(), 5);
    e().time().timeScale = 1;
    runFor(0.35);
    EXPECT_EQ(scene(), 2);
}

TEST_F(SceneFlow, TheDevelopmentLevelPickerStoresTheLevelForTheMenu) {
    setScene(2, R"({"id":"d","name":"Picker","components":[{"type":"dummyLevelManager"}]})");
    load(2);
    // The level is stored during the call, while the scene changes later, so the menu already
    // finds the choice when it starts.
    component<busline::dummyLevelManager>("/Picker").selectLevel(7);
    EXPECT_EQ(e().store().getInt(busline::keys::LevelToPlay), 7);
    EXPECT_EQ(scene(), 2);  // the switch happens at the end of the frame
    frames(1);
    EXPECT_EQ(scene(), 1);
}

}  // namespace
