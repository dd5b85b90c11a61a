#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace busline {

// The profile panel's name entry: stores the typed name under "name" and writes it into
// every name label of the menu.
class NameTransfer : public engine::Behaviour {
public:
    using GameObjectRef = engine::Ref<engine::GameObject>;

    static inline engine::Ref<NameTransfer> Instance;

    std::string TheName;
    GameObjectRef InputField;                // carries the InputField the player types into
    std::vector<GameObjectRef> TextDisplay;  // each carries a Text
    bool Name = false;
    bool AgeSet = false;  // the scene's "Age" flag (Age() is also a bound call)
    bool Character = false;
    GameObjectRef Save_Button;

    void start() override;

    void namesaved();
    void StorName();
    void Age() { AgeSet = true; }
    void character() { Character = true; }
    void ResetName() {}
    void BackFromPrfile() {}

    static void describe(engine::TypeBuilder<NameTransfer>& t);

private:
    std::string typedText() const;
};

}  // namespace busline
