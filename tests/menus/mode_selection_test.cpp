/*
 * Checks which mode buttons and coming-soon marks are shown for the stored type and mode, and that
 * a social reward already paid is not paid twice. The tests write the store first and show the
 * screen afterwards, so that it sets itself up from those values. The result is read back as short
 * strings with one character per button or mark.
 */
#include "menus/mode_selection.h"

#include <string>

#include "menus_fixture.h"

namespace {

class ModeScreen : public menus_tests::MenuTest {
protected:
    // The mode screen as a module object that the menu switches on and off.
    void openScreen(bool shown) {
        std::string objects = menuController();
        // The screen starts inactive, which keeps the ModeSelection object under it inactive until
        // show(true).
        objects += "," + plain("screen", false);
        for (const char* id : {"day", "autumn", "snow", "night", "beach"}) objects += "," + button(id, "screen");
        for (const char* id : {"soon1", "soon2", "soon3"}) objects += "," + plain(id, false, "screen");
        objects += R"(,{"id":"logic","name":"logic","parent":"screen","components":[{"type":"ModeSelection",
            "modesButtons":["#day","#autumn","#snow","#night","#beach"],
            "comingSoon1":"#soon1","comingsSoon2":"#soon2","comingSoon3":"#soon3"}]})";
        open(objects);
        show(shown);
    }
    void show(bool shown) {
        find("/screen").setActive(shown);
        frames(1);
    }
    // Per mode button: '-' hidden, 'o' usable, 'x' shown but not usable.
    std::string buttons() {
        std::string out;
        for (const char* id : {"day", "autumn", "snow", "night", "beach"}) {
            const std::string path = std::string("/screen/") + id;
            // Visibility in the hierarchy is tested first, so with the screen itself off the
            // string is "-----" whatever the buttons' own state.
            if (!active(path))
                out += '-';
            else
                out += component<engine::Button>(path).isPressable() ? 'o' : 'x';
        }
        return out;
    }
    std::string marks() {
        std::string out;
        for (const char* id : {"soon1", "soon2", "soon3"}) out += active(std::string("/screen/") + id) ? '1' : '0';
        return out;
    }
};

TEST_F(ModeScreen, ParkingOffersOnlyTheDayButtonAndDrivingGetsAllFourBackOnReEntry) {
    setInt("TypeToPlay", 1);
    setInt("ModeToPlay", 4);  // parking ignores the last driving mode
    openScreen(true);
    EXPECT_EQ(buttons(), "oxxx-");
    EXPECT_EQ(marks(), "111");

    show(false);
    setInt("TypeToPlay", 0);
    setInt("ModeToPlay", 2);
    // The second showing has to undo what parking left: the three locked buttons become usable and
    // the marks go. Without a new setup the string would still be "oxxx-".
    show(true);
    EXPECT_EQ(buttons(), "oooo-");
    EXPECT_EQ(marks(), "000");
}

TEST_F(ModeScreen, ADrivingPlayerLastOnTheBeachSeesBeachInPlaceOfDay) {
    setInt("TypeToPlay", 0);
    setInt("ModeToPlay", 4);
    openScreen(true);
    EXPECT_EQ(buttons(), "-xxxo");
    EXPECT_EQ(marks(), "111");
}

TEST_F(ModeScreen, ASocialRewardPaidOnAnotherScreenIsNotPaidAgain) {
    setInt("CoinsGivenOnShareClick", 1);
    openScreen(true);
    busline::ModeSelection::instance->shareButton();
    busline::ModeSelection::instance->facebookLikeButton();
    // Two buttons were pressed, but the share key was already 1, so the 100 coins come from the
    // like button alone.
    EXPECT_EQ(cash(), 100);
    EXPECT_EQ(getInt("CoinsGivenOnFaceBookClick"), 1);
}

}  // namespace
