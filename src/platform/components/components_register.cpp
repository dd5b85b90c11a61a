/*
 * Ties component types to the names they are registered under, and gives an engine the systems it
 * lacks. The two functions share no state here: one fills a Registry, the other works on an
 * Engine.
 */
#include "platform/components/components_register.h"

#include "platform/components/animation.h"
#include "platform/components/animator.h"
#include "platform/components/audio.h"
#include "platform/components/camera.h"
#include "platform/components/nav_agent.h"
#include "platform/components/particle_system.h"
#include "platform/components/renderer.h"
#include "platform/components/scenery_instances.h"
#include "platform/components/timeline.h"

namespace engine {

void registerComponentTypes(Registry& registry) {
    registry.add<Renderer>("Renderer");
    registry.add<RenderSettings>("RenderSettings");
    registry.add<Light>("Light");
    registry.add<Camera>("Camera");
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
    registry.add<Animator>("Animator");
    registry.add<Animation>("Animation");
    registry.add<PlayableDirector>("PlayableDirector");
    registry.add<ParticleSystem>("ParticleSystem");
    registry.add<NavMeshAgent>("NavMeshAgent");
    registry.add<SceneryInstances>("SceneryInstances");
}

void installComponentSystems(Engine& engine) {
    // Each system is looked up before it is added, so one that is already there is kept, with its
    // state, rather than joined by a second.
    if (!engine.system<AudioLog>())
        engine.addSystem<AudioLog>();
    if (!engine.system<SceneLighting>())
        engine.addSystem<SceneLighting>();
}

}  // namespace engine
