#pragma once

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace engine {

// Registers every user-interface component type under its scene name. Safe to call more than once.
void registerUiTypes(Registry& registry);
// Adds the user-interface systems (the tweener) to an engine, once.
void installUiSystems(Engine& engine);

}  // namespace engine
