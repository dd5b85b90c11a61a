#pragma once

#include "platform/core/engine.h"

namespace busline {

// On the exit question: the medium rectangle at the bottom left while it is open.
class exit : public engine::Behaviour {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<exit>&) {}
};

}  // namespace busline
