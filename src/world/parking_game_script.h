#pragma once

#include "platform/core/engine.h"

namespace busline {

// Marks the parking scene's script holder; it has no behaviour of its own.
class ParkingGameScript : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<ParkingGameScript>&) {}
};

}  // namespace busline
