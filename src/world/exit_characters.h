#pragma once

#include "platform/core/engine.h"

namespace busline {

// On a leaving passenger: the end of its exit walk takes it out of the scene.
class exitCharacters : public engine::Behaviour {
public:
    void turnOffCharacter();

    static void describe(engine::TypeBuilder<exitCharacters>& t);
};

}  // namespace busline
