#pragma once

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace engine {

// Adds the simulated ad network and the analytics services (reading their settings from
// the data directory); a second call adds nothing.
void installAdServices(Engine& engine);

// Registers the ad SDK's scene component (the consent component). Safe to call more than once.
void registerAdServiceTypes(Registry& registry);

}  // namespace engine
