/*
 * Keeps the player's name in step between the saved store, TheName and the labels that display it.
 * StorName takes the typed text, saves it and then has namesaved copy it to the labels; start
 * compares TheName with the saved name and refreshes the labels only when they differ.
 */
#include "menus/name_transfer.h"

#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

#include "state/saved_keys.h"

namespace busline {

void NameTransfer::start() {
    Instance = this;
    // Matching names end start here, leaving the labels and the save button as they are.
    if (TheName == engine::store().getString(keys::Name))
        return;
    namesaved();
    if (auto* button = Save_Button.get())
        button->setActive(true);
}

// Reads the store rather than TheName, so a new name must be saved before this is called. Unset
// entries and objects without a Text are skipped.
void NameTransfer::namesaved() {
    const std::string name = engine::store().getString(keys::Name);
    for (const auto& display : TextDisplay)
        if (auto* g = display.get())
            if (auto* label = g->getComponent<engine::Text>())
                label->text = name;
}

std::string NameTransfer::typedText() const {
    engine::GameObject& field = InputField.deref();
    if (auto* input = field.getComponent<engine::InputField>())
        return input->text();
    // A plain label standing in for the field.
    if (auto* label = field.getComponent<engine::Text>())
        return label->text;
    // Thrown before StorName has assigned or saved anything, so the previous name survives.
    throw engine::MissingReference("NameTransfer: InputField " + field.path() + " has no InputField or Text");
}

void NameTransfer::StorName() {
    // Whatever was typed, as it is: no length limit or filter beyond the field's own.
    TheName = typedText();
    engine::store().setString(keys::Name, TheName);
    Name = true;
    namesaved();
}

void NameTransfer::describe(engine::TypeBuilder<NameTransfer>& t) {
    // The field AgeSet is exposed as "Age", the same string as the method Age, because a C++ class
    // cannot give both one name.
    t.staticField("Instance", &NameTransfer::Instance)
        .field("TheName", &NameTransfer::TheName)
        .field("InputField", &NameTransfer::InputField)
        .field("TextDisplay", &NameTransfer::TextDisplay)
        .field("Name", &NameTransfer::Name)
        .field("Age", &NameTransfer::AgeSet)
        .field("Character", &NameTransfer::Character)
        .field("Save_Button", &NameTransfer::Save_Button)
        .method("namesaved", &NameTransfer::namesaved)
        .method("StorName", &NameTransfer::StorName)
        .method("Age", &NameTransfer::Age)
        .method("character", &NameTransfer::character)
        .method("ResetName", &NameTransfer::ResetName)
        .method("BackFromPrfile", &NameTransfer::BackFromPrfile);
}

}  // namespace busline
