#pragma once

#include "platform/core/engine.h"

namespace busline {

// Only marks an object of the scenes; it has no fields and does nothing.
class loadingIconRotator : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<loadingIconRotator>&) {}
};

}  // namespace busline
