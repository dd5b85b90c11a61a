#pragma once

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace engine {

// Registers the renderer, camera, audio, animation, timeline, particle and navigation
// types under their scene names. Idempotent; call before the first engine starts so
// their statics are reset with every engine.
void registerComponentTypes(Registry& registry);

// Adds the per-engine systems these components report to (the audio log).
void installComponentSystems(Engine& engine);

}  // namespace engine
