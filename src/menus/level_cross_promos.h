#pragma once

#include "platform/core/engine.h"

namespace busline {

// Marks the cross-promotion corner of a screen; no behaviour.
class LevelCrossPromos : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<LevelCrossPromos>&) {}
};

}  // namespace busline
