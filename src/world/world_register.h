#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the driving world's scripts under their scene names. Call before the engine
// starts so their statics go back to their initial values with every engine.
void registerWorldTypes(engine::Registry& registry);

}  // namespace busline
