#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the level controller and the ad loading panel (of the menu and the levels)
// under their scene names. Call before the engine starts so their statics go back to their
// initial values with every engine.
void registerLevelTypes(engine::Registry& registry);

}  // namespace busline
