#pragma once

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace engine {

// Registers Rigidbody, Collider and BoxCollider under their scene names. Idempotent.
void registerPhysicsTypes(Registry& registry);

// Adds the Physics system to an engine (once); engine.system<Physics>() finds it.
void installPhysics(Engine& engine);

}  // namespace engine
