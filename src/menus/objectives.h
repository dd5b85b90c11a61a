#pragma once

#include "platform/core/engine.h"

namespace busline {

// Marks the objectives panel of a screen; no behaviour.
class Objectives : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<Objectives>&) {}
};

}  // namespace busline
