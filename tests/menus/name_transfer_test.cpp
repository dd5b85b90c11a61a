/*
 * Checks how a player name travels from the input field to the store and the labels, and from the
 * store to the labels at start. Opening the profile runs the start hooks, so a name to be restored
 * must be stored before that.
 */
#include "menus/name_transfer.h"

#include <string>

#include "platform/ui/input_field.h"

#include "menus_fixture.h"

namespace {

class Profile : public menus_tests::MenuTest {
protected:
    void openProfile(const std::string& theName) {
        // The labels start as "Player" and the save button starts hidden, so a screen where no
        // name was applied can be told from one where it was.
        open(R"({"id":"field","name":"field","components":[{"type":"InputField"}]},
                {"id":"n1","name":"n1","components":[{"type":"Text","text":"Player"}]},
                {"id":"n2","name":"n2","components":[{"type":"Text","text":"Player"}]},
                {"id":"save","name":"save","active":false},
                {"id":"nt","name":"nt","components":[{"type":"NameTransfer","TheName":")" +
             theName + R"(","InputField":"#field","TextDisplay":["#n1","#n2"],"Save_Button":"#save"}]})");
    }
};

TEST_F(Profile, ANameSavedEarlierIsShownAtStartWithTheSaveButton) {
    e().store().setString("name", "Ayesha");
    openProfile("");
    EXPECT_EQ(text("/n1"), "Ayesha");
    EXPECT_EQ(text("/n2"), "Ayesha");
    EXPECT_TRUE(active("/save"));
}

TEST_F(Profile, AnEmptyStoreAndNameLeaveTheLabelsAndSavingAnEmptyInputBlanksThem) {
    openProfile("");
    EXPECT_EQ(text("/n1"), "Player");
    EXPECT_FALSE(active("/save"));
    busline::NameTransfer::Instance->StorName();
    // Saving an empty input is a real write: the key must exist although its value is empty.
    EXPECT_TRUE(e().store().hasKey("name"));
    EXPECT_EQ(e().store().getString("name"), "");
    EXPECT_EQ(text("/n1"), "");
    EXPECT_TRUE(busline::NameTransfer::Instance->Name);

    component<engine::InputField>("/field").setText("Bilal the bus driver of the long night route");
    busline::NameTransfer::Instance->StorName();
    EXPECT_EQ(text("/n2"), "Bilal the bus driver of the long night route");
}

}  // namespace
