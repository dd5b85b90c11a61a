#pragma once

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace engine {

// Registers the vehicle controller, the vehicle camera, the mobile controls and their
// controls, and the package settings under their scene names. Idempotent; call before
// the first engine starts so the package's statics are reset with every engine.
void registerVehicleTypes(Registry& registry);

// Adds the system that moves vehicle cameras after the update phase (once).
void installVehicleSystems(Engine& engine);

}  // namespace engine
