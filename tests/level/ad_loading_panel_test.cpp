/*
 * Checks what the loading panel does once it is switched on: three dots of half a second each,
 * then one decision taken from flags. In the menu the launch flags of sceneSwitchManager pick the
 * scene; in a level the reason flags of GameManager pick between closing the panel and loading a
 * scene. Each test builds a scene, sets the flags, activates the panel and moves time to just
 * before and just after the 1.5 second mark. The flags must be in place before that mark. A last
 * group adds the ad facade and counts the requests it logs.
 */
#include <string>
#include <vector>

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "level/game_manager.h"
#include "level/intersialads.h"
#include "level/level_register.h"
#include "state/scene_switch_manager.h"
#include "state/state_fixture.h"

namespace {

// The panel as the scenes lay it out: child 0 the dots, child 1 the progress group whose
// first child carries the raw-progress slider. It carries its own INTERSIALADS.
const char* kPanel = R"({"id":"panel","name":"Panel","active":false,
                           "components":[{"type":"INTERSIALADS","LOADINGPANEL":"#panel"}]},
    {"id":"dots","name":"Dots","parent":"panel","active":false},
    {"id":"d1","name":"Dot1","parent":"dots","active":false},
    {"id":"d2","name":"Dot2","parent":"dots","active":false},
    {"id":"d3","name":"Dot3","parent":"dots","active":false},
    {"id":"prog","name":"Progress","parent":"panel","active":false},
    {"id":"bar","name":"Bar","parent":"prog","components":[{"type":"Slider"}]})";

// The flags text is pasted inside the component's JSON object, so it must be empty or begin with a
// comma, as in ,"mainmenu_to_gameplay":true.
std::string menuWithPanel(const std::string& flags) {
    return std::string(kPanel) + R"(,{"id":"menu","name":"Menu","components":[{"type":"sceneSwitchManager",
        "loadingpanelforads":"#panel")" +
           flags + "}]}";
}

class AdLoadingPanel : public state_tests::StateTest {
protected:
    // The panel is registered with the level's types; before the first engine, as the
    // game registers them.
    void SetUp() override {
        // A static initialiser runs once per process, so the types are registered a single time
        // however many tests use the fixture. It comes before the base SetUp because the types
        // must be known before the first engine.
        static const bool registered = [] {
            state_tests::registerTypes();
            busline::registerLevelTypes(engine::Registry::global());
            return true;
        }();
        (void)registered;
        StateTest::SetUp();
    }
    // Gives one character per dot in order, so "010" means that just the second is lit. It reads
    // each dot's own flag, so "000" shows that the dots themselves were switched off and not
    // merely hidden with their group.
    std::string dots() {
        std::string out;
        for (const char* d : {"/Panel/Dots/Dot1", "/Panel/Dots/Dot2", "/Panel/Dots/Dot3"})
            out += find(d).activeSelf() ? '1' : '0';
        return out;
    }
    bool active(const std::string& path) { return find(path).activeSelf(); }
    void openMenu(const std::string& flags) {
        setScene(1, menuWithPanel(flags));
        load(1);
        frames(1);
        // A failed ASSERT inside a helper leaves the helper and not the test, so the calling test
        // still runs on after the failure is recorded.
        ASSERT_TRUE(busline::sceneSwitchManager::instance);
    }
    // The night scene with its panel; the controller sits on an inactive object so that
    // only its flags take part.
    busline::GameManager& openLevel() {
        setScene(4, kPanel);
        load(4);
        frames(1);
        engine::GameObject& holder = object("Level");
        holder.setActive(false);
        auto& level = holder.addComponent<busline::GameManager>();
        // The instance is set by hand, since the component sits on an inactive object and the
        // panel must find it when the dots end.
        busline::GameManager::instance = &level;
        return level;
    }
};

TEST_F(AdLoadingPanel, ShowsThreeDotsHalfASecondEachBeforeTheAd) {
    openMenu("");
    find("/Panel").setActive(true);
    EXPECT_TRUE(active("/Panel/Dots"));
    EXPECT_EQ(dots(), "100");
    // The checks fall at 0.45, 0.55, 1.05 and 1.45 seconds, close to the changes at 0.5 and 1.0
    // and just short of the end at 1.5.
    runFor(0.45);
    EXPECT_EQ(dots(), "100");
    runFor(0.1);
    EXPECT_EQ(dots(), "010");
    runFor(0.5);
    EXPECT_EQ(dots(), "001");
    runFor(0.4);
    EXPECT_TRUE(active("/Panel"));
    EXPECT_EQ(dots(), "001");
}

struct MenuCase {
    const char* label;
    const char* flags;
    int target;  // -1: no scene change, the panel closes
};

class AdLoadingPanelMenu : public AdLoadingPanel, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(AdLoadingPanelMenu, LoadsTheSceneOfTheFirstLaunchFlagSet) {
    const MenuCase& c = GetParam();
    openMenu(c.flags);
    find("/Panel").setActive(true);
    // 1.45 seconds is just short of the three half-second dots, so nothing may have been decided
    // yet, whichever flags are set.
    runFor(1.45);
    EXPECT_EQ(scene(), 1);
    EXPECT_TRUE(active("/Panel"));

    if (c.target < 0) {
        runFor(0.2);
        EXPECT_EQ(scene(), 1);
        EXPECT_FALSE(active("/Panel"));
        EXPECT_EQ(dots(), "000");
        // The further two seconds would bring out a load that was started in the background and
        // finished after the panel had closed.
        runFor(2);
        EXPECT_EQ(scene(), 1);
        return;
    }
    // This brings the total to 1.8 seconds, which leaves 0.3 seconds after the last dot for a
    // background load to finish.
    runFor(0.35);
    EXPECT_EQ(scene(), c.target);
}

// Each case drops the leading flag of the one before it, which pins the full order: hand-off to
// scene 5, parking to 3, night to 4, beach to 6, and no scene when none is set.
INSTANTIATE_TEST_SUITE_P(
    Flags, AdLoadingPanelMenu,
    ::testing::Values(
        MenuCase{
            "AllSetHandOffWins",
            R"(,"mainmenu_to_gameplay":true,"mainmenu_to_gameplayParking":true,"mainmenu_to_gameplayNight":true,"mainmenu_to_gameplayBeach":true)",
            5},
        MenuCase{"ParkingBeatsNightAndBeach",
                 R"(,"mainmenu_to_gameplayParking":true,"mainmenu_to_gameplayNight":true,"mainmenu_to_gameplayBeach":true)", 3},
        MenuCase{"NightBeatsBeach", R"(,"mainmenu_to_gameplayNight":true,"mainmenu_to_gameplayBeach":true)", 4},
        MenuCase{"Beach", R"(,"mainmenu_to_gameplayBeach":true)", 6}, MenuCase{"NoneSetAfterAGarageChoice", "", -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AdLoadingPanel, TheHandOffSceneLoadsAtOnce) {
    openMenu(R"(,"mainmenu_to_gameplay":true)");
    find("/Panel").setActive(true);
    // The start time is kept so that the loop below gives up after two seconds; a load that never
    // comes then fails the checks instead of hanging the run.
    const double t0 = e().time().time;
    while (scene() == 1 && e().time().time - t0 < 2) frames(1);
    // Not in the background: the hand-off replaces the menu at the end of the deciding frame.
    EXPECT_GE(e().time().time - t0, 1.52 - 1e-6);
    // The dots end at 1.5 seconds, so the scene has to change within a tenth of a second after
    // them.
    EXPECT_LT(e().time().time - t0, 1.6);
    EXPECT_EQ(scene(), 5);
}

TEST_F(AdLoadingPanel, OtherLevelScenesLoadBehindTheRawProgress) {
    openMenu(R"(,"mainmenu_to_gameplayParking":true)");
    auto& bar = component<engine::Slider>("/Panel/Progress/Bar");
    // The values are collected in a local list because the slider belongs to the menu, which scene
    // 3 replaces before they are checked.
    std::vector<float> shown;
    bar.onValueChanged.addListener([&](const engine::Arg& v) { shown.push_back(std::get<float>(v)); });
    find("/Panel").setActive(true);
    const double t0 = e().time().time;
    while (!active("/Panel/Progress") && e().time().time - t0 < 2) frames(1);
    EXPECT_EQ(scene(), 1);  // a background load takes a few frames
    // In the menu the dots group gives way to the progress group; in a level it stays active
    // behind it.
    EXPECT_FALSE(active("/Panel/Dots"));
    runFor(0.2);
    EXPECT_EQ(scene(), 3);
    ASSERT_FALSE(shown.empty());
    // The slider gets the load's progress as it comes, which stays at or below 0.9 here. Dividing
    // by 0.9 to fill the bar would turn 0.9 into 1.0 and fail.
    for (float v : shown) EXPECT_LE(v, 0.9f);  // not rescaled
    EXPECT_GT(shown.back(), 0.0f);
}

TEST_F(AdLoadingPanel, WaitsInScaledTimeAndLeavesTheTimeScaleAtOne) {
    openMenu(R"(,"mainmenu_to_gameplayNight":true)");
    find("/Panel").setActive(true);
    // With the time scale at 0, three seconds of running must not move the first dot on, which
    // shows that the wait follows scaled time.
    e().time().timeScale = 0;
    runFor(3);
    EXPECT_EQ(dots(), "100");
    EXPECT_EQ(scene(), 1);
    e().time().timeScale = 0.5;
    // At half speed 3.3 seconds count as 1.65 scaled seconds, enough for the 1.5 seconds of dots
    // and the load after them.
    runFor(3.3);
    EXPECT_EQ(scene(), 4);
    EXPECT_EQ(e().time().timeScale, 1.0);
}

// With neither a menu nor a level controller there are no flags to act on: the dots run out, the
// panel stays up and no scene is loaded.
TEST_F(AdLoadingPanel, OutsideTheMenuAndAnyLevelItOnlyShowsTheDots) {
    setScene(4, kPanel);
    load(4);
    frames(1);
    find("/Panel").setActive(true);
    runFor(3);
    EXPECT_EQ(scene(), 4);
    EXPECT_TRUE(active("/Panel"));
    EXPECT_EQ(dots(), "000");
}

// ---- in a level: the reason flags of the level controller ----

struct LevelCase {
    const char* label;
    // More than one flag may be set in a case; the test then shows which of them wins.
    bool pause, complete, fail, restart, home, next;
    int target;         // scene loaded next; -1 none
    bool panelStaysUp;  // when nothing loads
};

class AdLoadingPanelLevel : public AdLoadingPanel, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AdLoadingPanelLevel, ActsOnTheFirstReasonFlagSet) {
    const LevelCase& c = GetParam();
    busline::GameManager& level = openLevel();
    level.pausebool = c.pause;
    level.completebool = c.complete;
    level.failbool = c.fail;
    level.restartbool = c.restart;
    level.homebool = c.home;
    level.nextbool = c.next;
    // Restart and next load scene 4 again from scene 4, so the scene number cannot show that
    // anything happened. The count of loads can.
    const auto loadsBefore = e().sceneLoads();
    find("/Panel").setActive(true);
    runFor(1.45);
    EXPECT_EQ(e().sceneLoads(), loadsBefore);
    EXPECT_TRUE(active("/Panel"));

    if (c.target < 0) {
        runFor(1);
        EXPECT_EQ(e().sceneLoads(), loadsBefore);
        // The panel closes over the pause, complete and fail screens, but stays up when no flag is
        // set. The dots are out in both cases.
        EXPECT_EQ(active("/Panel"), c.panelStaysUp);
        EXPECT_EQ(dots(), "000");
        // Closing over an end screen clears its three flags; the others stay.
        if (!c.panelStaysUp) {
            EXPECT_FALSE(level.pausebool);
            EXPECT_FALSE(level.completebool);
            EXPECT_FALSE(level.failbool);
            EXPECT_EQ(level.restartbool, c.restart);
            EXPECT_EQ(level.homebool, c.home);
            EXPECT_EQ(level.nextbool, c.next);
        }
        return;
    }
    // Thirty frames at most, so a progress group that never appears cannot keep the loop running.
    for (int i = 0; i < 30 && !active("/Panel/Progress"); ++i) frames(1);
    EXPECT_TRUE(active("/Panel/Dots"));  // the dots group stays up behind the progress
    EXPECT_EQ(dots(), "000");
    runFor(0.3);
    // The count must rise by exactly one, so a second load of the same scene would fail even
    // though the scene number matched.
    EXPECT_EQ(e().sceneLoads(), loadsBefore + 1);
    EXPECT_EQ(scene(), c.target);
}

// The mixed cases fix the order: complete goes before restart, restart before home and next, and
// home before next. Home leads to scene 1, while restart and next load scene 4 again.
INSTANTIATE_TEST_SUITE_P(Flags, AdLoadingPanelLevel,
                         ::testing::Values(LevelCase{"Pause", true, false, false, false, false, false, -1, false},
                                           LevelCase{"Complete", false, true, false, false, false, false, -1, false},
                                           LevelCase{"Fail", false, false, true, false, false, false, -1, false},
                                           LevelCase{"CompleteBeatsRestart", false, true, false, true, false, false, -1, false},
                                           LevelCase{"RestartReloadsTheScene", false, false, false, true, false, false, 4, false},
                                           LevelCase{"RestartBeatsHome", false, false, false, true, true, true, 4, false},
                                           LevelCase{"HomeGoesToTheMenu", false, false, false, false, true, true, 1, false},
                                           LevelCase{"NextReloadsTheScene", false, false, false, false, false, true, 4, false},
                                           LevelCase{"NoneLeavesThePanelUp", false, false, false, false, false, false, -1, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- with the ad facade present ----

struct FacadeCase {
    const char* label;
    bool inMenu;
    const char* menuFlags;
    bool pause, restart, home, next;
    int banners;  // bottom-left rectangle requests
    int target;   // -1: no scene change
};

// The facade over a manager with no ad units: with DebugMode on, every request it gets
// leaves its "no unit" line in the log, which is all these tests need to see.
void addFacade(engine::GameObject& holder, engine::GameObject& managerHolder) {
    // The manager's object is made inactive before the component is added, so the component is
    // never on an active object here. The facade sits on a separate object that stays active.
    managerHolder.setActive(false);
    auto& manager = managerHolder.addComponent<busline::AdmobManager>();
    auto& ads = holder.addComponent<busline::AdsController>();
    ads.DebugMode = true;
    ads._admobManager = &manager;
}

int lines(engine::Engine& e, const std::string& text) {
    int n = 0;
    // Counts whole-line matches by adding the comparison result as 0 or 1; a line that merely
    // contains the text is not counted.
    for (const auto& line : e.log().lines()) n += line.text == text;
    return n;
}

class AdLoadingPanelAds : public AdLoadingPanel, public ::testing::WithParamInterface<FacadeCase> {};

TEST_P(AdLoadingPanelAds, AsksForTheInterstitialAfterTheDotsAndTheBannerWhereTheFlagSaysSo) {
    const FacadeCase& c = GetParam();
    engine::GameObject& managerHolder = object("AdsManager");
    // The facade keeps a reference to the manager, so the manager's object has to survive the
    // scene loads that follow.
    e().dontDestroyOnLoad(managerHolder);
    addFacade(object("Ads"), managerHolder);
    ASSERT_TRUE(busline::AdsController::Instance);

    if (c.inMenu) {
        openMenu(c.menuFlags);
    } else {
        busline::GameManager& level = openLevel();
        level.pausebool = c.pause;
        level.restartbool = c.restart;
        level.homebool = c.home;
        level.nextbool = c.next;
    }
    find("/Panel").setActive(true);
    runFor(1.45);
    // At 1.45 seconds the dots are still running, so neither request may have been made.
    EXPECT_EQ(lines(e(), "_InterstitialAdUnit is Null"), 0);
    EXPECT_EQ(lines(e(), "Simple_BannerAdUnit is Null"), 0);
    runFor(0.5);
    // The interstitial is asked for exactly once in each case, even where no scene follows. The
    // banner count depends on the flag that was acted on.
    EXPECT_EQ(lines(e(), "_InterstitialAdUnit is Null"), 1);
    EXPECT_EQ(lines(e(), "Simple_BannerAdUnit is Null"), c.banners);
    // A target of -1 means that the test ends where it began: scene 1 for the menu, scene 4 for
    // the level.
    EXPECT_EQ(scene(), c.target < 0 ? (c.inMenu ? 1 : 4) : c.target);
}

// The banner is expected with each flag tried here except next, and not when the menu has no flag
// set.
INSTANTIATE_TEST_SUITE_P(
    Requests, AdLoadingPanelAds,
    ::testing::Values(FacadeCase{"MenuHandOff", true, R"(,"mainmenu_to_gameplay":true)", false, false, false, false, 1, 5},
                      FacadeCase{"MenuParking", true, R"(,"mainmenu_to_gameplayParking":true)", false, false, false, false, 1, 3},
                      FacadeCase{"MenuGarageChoice", true, "", false, false, false, false, 0, -1},
                      FacadeCase{"LevelPause", false, "", true, false, false, false, 1, -1},
                      FacadeCase{"LevelRestart", false, "", false, true, false, false, 1, 4},
                      FacadeCase{"LevelHome", false, "", false, false, true, false, 1, 1},
                      FacadeCase{"LevelNextWithoutBanner", false, "", false, false, false, true, 0, 4}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
