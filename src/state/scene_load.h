#pragma once

#include "platform/core/engine.h"

namespace busline {

// Sends whatever scene carries it straight on to the menu scene, with no loading screen.
class SceneLoad : public engine::Behaviour {
public:
    void start() override;

    static void describe(engine::TypeBuilder<SceneLoad>& t);
};

}  // namespace busline
