#pragma once

#include "platform/core/engine.h"

namespace busline {

// A development level picker: stores the level and goes to the menu scene.
class dummyLevelManager : public engine::Behaviour {
public:
    void selectLevel(int levelToPlay);

    static void describe(engine::TypeBuilder<dummyLevelManager>& t);
};

}  // namespace busline
