#include "platform/components/physics_register.h"

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/rigidbody.h"

namespace engine {

void registerPhysicsTypes(Registry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    // The base first, so that box colliders lend its fields and scenes may name either.
    registry.add<Collider>("Collider");
    registry.add<BoxCollider, Collider>("BoxCollider");
}

void installPhysics(Engine& engine) {
    if (!engine.system<Physics>())
        engine.addSystem<Physics>(engine);
}

}  // namespace engine
