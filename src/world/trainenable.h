#pragma once

#include "platform/core/engine.h"

namespace busline {

// Marks the train of a level; it has no behaviour of its own.
class TRAINENABLE : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<TRAINENABLE>&) {}
};

}  // namespace busline
