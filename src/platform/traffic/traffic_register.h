#pragma once

#include "platform/core/registry.h"

namespace engine {

// Registers the waypoint path, the path mover and the music playlist under their scene
// names. Idempotent.
void registerTrafficTypes(Registry& registry);

}  // namespace engine
