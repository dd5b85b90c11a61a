#pragma once

#include <string>

#include "platform/core/engine.h"

namespace busline {

// Menu buttons that choose the level type and the mode.
class typeSelectionManager : public engine::Behaviour {
public:
    void onTypeSelect(int typeToPlay);
    void modeToPlay(int modeToPlay);
    void linkOpener(std::string linkToOpen);  // no click sound here
    void back();                              // bound in the scene; does nothing

    static void describe(engine::TypeBuilder<typeSelectionManager>& t);
};

}  // namespace busline
