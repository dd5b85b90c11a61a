#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the level controller under its scene name. Call before the engine starts so
// its statics go back to their initial values with every engine.
void registerLevelTypes(engine::Registry& registry);

}  // namespace busline
