#pragma once

#include "platform/core/registry.h"

namespace busline {

// Registers the ad placements of the screens: the banner placements of panels, the
// rewarded-video helpers and the first-start flag. Safe to call more than once.
void registerPlacementTypes(engine::Registry& registry);

}  // namespace busline
