/*
 * Hands reward names to the reward system and checks the balance, the coin label and the log. The
 * scene has a menu manager but no level, so menu rewards can be granted while a level reward ends
 * in an error line.
 */
#include <string>

#include "ads/reward_testing_system.h"
#include "menus/main_menu_manager.h"
#include "menus_fixture.h"

namespace {

class RewardDispatch : public menus_tests::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        open(menuController() + R"(,{"id":"mm","name":"mm","components":[{"type":"MainMenuManager"}]},
                                    {"id":"rw","name":"rw","components":[{"type":"RewardTestingSystem"}]})");
        // Cleared after the scene has opened, so the error counts below cover the GetReward call
        // alone.
        e().log().clear();
    }
    busline::RewardTestingSystem& rewards() { return *find("/rw").getComponent<busline::RewardTestingSystem>(); }
};

struct RewardCase {
    const char* reward;
    int coins;
};

class RewardNames : public RewardDispatch, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardNames, OnlyTheExactNameGrantsItsCoins) {
    rewards().GetReward(GetParam().reward);
    EXPECT_EQ(cash(), GetParam().coins);
    EXPECT_EQ(text("/coins1"), std::to_string(GetParam().coins));
    // Holds for the names that grant nothing too: a lower-case spelling, a trailing space or an
    // empty name pays 0 coins, yet logs this line and no error.
    EXPECT_TRUE(e().log().contains("Admob Reward Worked"));
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, RewardNames,
                         ::testing::Values(RewardCase{"Free100CoinsMainMenu", 100}, RewardCase{"Free500CoinsMainMenu", 500},
                                           RewardCase{"free100coinsmainmenu", 0}, RewardCase{"Free100CoinsMainMenu ", 0},
                                           RewardCase{"", 0}));

TEST_F(RewardDispatch, ALevelRewardWithNoLevelGrantsNothingAndSaysSoOnce) {
    rewards().GetReward("LifeAfterLevelFailed");
    EXPECT_EQ(errors(), 1u);
    // Together with the count of one error above, this shows that the missing level is reported
    // once and by name.
    EXPECT_EQ(linesContaining("\"LifeAfterLevelFailed\" needs a live GameManager.instance"), 1u);
    EXPECT_EQ(cash(), 0);
}

}  // namespace
