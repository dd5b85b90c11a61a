#pragma once

#include <vector>

#include "platform/components/scenery_instances.h"

#include "app/desktop/lighting.h"

namespace app::desktop {

// The street lamps of one scenery component, added to `out`: with `light` > 0 every drawn
// instance is a lamp whose head is the top of its box (its centre raised by half its
// height), in world space, lighting the ground within `light` metres (times the object's
// largest scale) from the height of its box above the ground. Nothing for a component without light or with a broken transform.
void appendLamps(const engine::SceneryInstances& scenery, std::vector<SceneLamp>& out);

}  // namespace app::desktop
