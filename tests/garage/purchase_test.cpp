/*
 * Runs purchases in two bus shops and reads the outcome from the stored keys, the coin label and
 * the active flags of scene objects. A test stores a balance where it needs one, opens a scene
 * built from JSON text, then calls the click handlers directly on the component's static instance.
 * The scene has to be open before the first handler call, because that instance belongs to a
 * component in it. The first group covers a four-bus browser with arrows, a price label and result
 * panels; the second covers a two-bus selector in which bus 1 costs 5000.
 */
#include <string>

#include "platform/components/animator.h"

#include "garage/bus_selection.h"
#include "garage/new_bus_selection_system.h"
#include "menus/menus_fixture.h"

namespace {

using busline::BusSelection;
using busline::NewBusSelectionSystem;

class Purchase : public menus_tests::MenuTest {
protected:
    // The garage browser with four buses (paint schemes), closed until `openGarage`.
    void openBrowser() {
        std::string objects = menuController() + "," + plain("garage", false) + "," + plain("ok", false) + "," +
                              plain("notOk", false) + "," + button("play", "garage") + "," + button("left", "garage") + "," +
                              button("right", "garage") + R"(,{"id":"price","name":"price","parent":"garage",
                              "components":[{"type":"Text"}]})";
        std::string buy;
        // The loop builds the button objects and the list of references to them together, so entry
        // i of buyBusButtons belongs to bus i. The comma is left out for i = 0, which gives
        // "#buy0","#buy1" and so on.
        for (int i = 0; i < 4; ++i) {
            objects += "," + button("buy" + std::to_string(i), "garage");
            buy += std::string(i ? "," : "") + "\"#buy" + std::to_string(i) + "\"";
        }
        objects += R"(,{"id":"logic","name":"logic","parent":"garage","components":[{"type":"BusSelection",
            "busOneTextures":["", "", "", ""],"busPrices":["0","3000","6000","9000"],
            "accelerationSliderValue":[1,2,3,4],"handlingSliderValue":[1,2,3,4],"brakeSliderValue":[1,2,3,4],
            "buyBusButtons":[)" +
                   buy +
                   R"(],"playButton":"#play","busPriceText":"#price:Text",
            "leftArrowButton":"#left","rightArrowButton":"#right",
            "successfulPurchasePanel":"#ok","UnSuccessfulPurchasePanel":"#notOk"}]})";
        open(objects);
        // The browser component is a child of the inactive garage, so the garage is switched on
        // and given a frame before a test uses the instance.
        find("/garage").setActive(true);
        frames(1);
    }
    BusSelection& browser() { return *BusSelection::instance; }
    void showBus(int bus) {
        // Steps are relative to the bus on show, so the argument equals the bus index only when
        // bus 0 is showing. From there, showBus(3) makes three presses and ends on bus 3.
        for (int i = 0; i < bus; ++i) browser().onNextButtonClick();
    }
};

struct PriceCase {
    const char* name;
    int bus;
    int balance;
    bool bought;
};

class BusPrices : public Purchase, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(BusPrices, ABusIsBoughtExactlyWhenTheBalanceCoversItsPrice) {
    const PriceCase& c = GetParam();
    setInt("TotalCash", c.balance);
    openBrowser();
    showBus(c.bus);
    browser().onBuyButtonClick();
    // The expected charge comes from priceOf, while the cases carry the balances as literals. For
    // bus 1 with 3000 coins the remainder is 3000 - 3000 = 0, which must still count as bought.
    const int price = BusSelection::priceOf(c.bus);
    EXPECT_EQ(getInt(("Bus" + std::to_string(c.bus) + "Purchased").c_str()), c.bought ? 1 : 0);
    EXPECT_EQ(cash(), c.bought ? c.balance - price : c.balance);
    EXPECT_EQ(text("/coins1"), std::to_string(cash()));
    EXPECT_EQ(active("/ok"), c.bought);
    EXPECT_EQ(active("/notOk"), !c.bought);
}

// Buses 1 and 2 are tried one coin below the price and exactly on it, so a comparison that is off
// by one fails on one side. Bus 3 is tried at its exact price of 9000.
INSTANTIATE_TEST_SUITE_P(Thresholds, BusPrices,
                         ::testing::Values(PriceCase{"Bus1Short", 1, 2999, false}, PriceCase{"Bus1Exact", 1, 3000, true},
                                           PriceCase{"Bus2Short", 2, 5999, false}, PriceCase{"Bus2Exact", 2, 6000, true},
                                           PriceCase{"Bus3Exact", 3, 9000, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Purchase, ABoughtBusShowsAsOwnedAfterTheSuccessPanel) {
    setInt("TotalCash", 3000);
    openBrowser();
    showBus(1);
    // Both refreshes run before the purchase, and together they must leave an unowned bus with its
    // buy button and price showing and Play hidden.
    browser().busLocking();
    browser().busUnLocking();
    EXPECT_FALSE(active("/garage/play"));
    EXPECT_TRUE(active("/garage/buy1"));
    EXPECT_EQ(text("/garage/price"), "3000");
    browser().onBuyButtonClick();
    // The switch from the buy button to Play is checked after OK, since the buy button stays up
    // behind the success panel until then.
    browser().onSuccessfulPanelOkButtonClick();
    EXPECT_TRUE(active("/garage/play"));
    EXPECT_FALSE(active("/garage/buy1"));
    EXPECT_FALSE(active("/ok"));
    browser().onPlayButtonClick();
    EXPECT_EQ(getInt("BusToPlayInGame"), 1);
}

// The buy button stays on screen behind the success panel until its OK is pressed: a
// second press there buys nothing and takes no coins.
TEST_F(Purchase, AnOwnedBusIsNotBoughtAgain) {
    // 7000 covers the 3000 price twice, so a wrongly repeated purchase would go through and leave
    // 1000. With a smaller balance, lack of money could stop the second press and hide the
    // mistake.
    setInt("TotalCash", 7000);
    openBrowser();
    showBus(1);
    browser().onBuyButtonClick();
    EXPECT_EQ(cash(), 4000);
    browser().onBuyButtonClick();
    EXPECT_EQ(cash(), 4000);
    EXPECT_EQ(text("/coins1"), "4000");
    EXPECT_EQ(getInt("Bus1Purchased"), 1);
}

TEST_F(Purchase, TheLastBusCannotBeSteppedPast) {
    openBrowser();
    showBus(3);
    EXPECT_FALSE(component<engine::Button>("/garage/right").interactable);
    EXPECT_EQ(getInt("BusToPlay"), 3);
}

// The garage opens on bus 0 with its arrows as the scene left them, so the left arrow may
// still take a press there: the shown bus stays in the list at either end, and Play never
// hands the level a bus it does not have.
TEST_F(Purchase, AnArrowPressedAtEitherEndKeepsTheShownBus) {
    openBrowser();
    // The press below is only worth testing if the arrow can still be pressed on opening, so the
    // test stops here when that no longer holds.
    ASSERT_TRUE(component<engine::Button>("/garage/left").interactable);
    browser().onPreviousButtonClick();
    EXPECT_EQ(getInt("BusToPlay"), 0);
    EXPECT_FALSE(component<engine::Button>("/garage/left").interactable);
    browser().onPlayButtonClick();
    EXPECT_EQ(getInt("BusToPlayInGame"), 0);
    showBus(3);
    // The handler is called directly, past the button's interactable flag, so the handler itself
    // has to keep the index at 3.
    browser().onNextButtonClick();
    EXPECT_EQ(getInt("BusToPlay"), 3);
    EXPECT_EQ(errors(), 0u);
}

class TwoBusSelector : public menus_tests::MenuTest {
protected:
    void openSelector() {
        open(menuController() + "," + plain("bus0") + "," + plain("bus1", false) + "," + plain("lock") + "," + plain("unlock") +
             R"(,{"id":"anim","name":"anim","components":[{"type":"Animator",
                 "states":[{"name":"busgarageaim"},{"name":"bus2"}]}]},
             {"id":"sel","name":"sel","components":[{"type":"NewBusSelectionSystem","bus1":"#anim",
                 "buses":["#bus0","#bus1"],"LockButton":"#lock","Unlock_Bus":"#unlock"}]})");
    }
    NewBusSelectionSystem& selector() { return *NewBusSelectionSystem::Instance; }
};

struct Bus1Case {
    int balance;
    bool bought;
};

class Bus1Price : public TwoBusSelector, public ::testing::WithParamInterface<Bus1Case> {};

TEST_P(Bus1Price, BusOneCostsFiveThousandAndNeverTakesTheBalanceBelowZero) {
    setInt("TotalCash", GetParam().balance);
    openSelector();
    selector().BuyBus1();
    EXPECT_EQ(getInt("Bus1Purchased"), GetParam().bought ? 1 : 0);
    EXPECT_EQ(cash(), GetParam().bought ? GetParam().balance - 5000 : GetParam().balance);
    // The unlock object starts active and goes away with the purchase, so its state is the
    // opposite of the bought flag.
    EXPECT_EQ(active("/unlock"), !GetParam().bought);
}

INSTANTIATE_TEST_SUITE_P(Balances, Bus1Price, ::testing::Values(Bus1Case{4999, false}, Bus1Case{5000, true}));

TEST_F(TwoBusSelector, SteppingForwardShowsButOnlyBackAndSelectChoose) {
    openSelector();
    selector().NextBus();
    EXPECT_TRUE(active("/bus1"));
    EXPECT_TRUE(active("/lock"));  // bus 1 not bought
    EXPECT_EQ(component<engine::Animator>("/anim").currentState(), "busgarageaim");
    // A missing key is checked with hasKey, because reading the value could not tell "not written"
    // from a stored 0, which stands for bus 0.
    EXPECT_FALSE(e().store().hasKey("BusToPlayInGame"));
    selector().SelectCar();
    EXPECT_EQ(getInt("SelectedBus"), 1);
    EXPECT_EQ(getInt("BusToPlayInGame"), 1);
    selector().PrevBus();
    EXPECT_EQ(getInt("BusToPlayInGame"), 0);
    // The animator state names do not follow the bus numbers: stepping forward to bus 1 gives
    // "busgarageaim", and stepping back to bus 0 gives "bus2".
    EXPECT_EQ(component<engine::Animator>("/anim").currentState(), "bus2");
}

}  // namespace
