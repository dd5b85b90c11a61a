/*
 * Gives the walker's navigation agent the target's position at scene start.
 */
#include "world/navmesh_manager.h"

#include "platform/components/nav_agent.h"

namespace busline {

void NavmeshManager::describe(engine::TypeBuilder<NavmeshManager>& t) {
    t.field("navmeshAgent", &NavmeshManager::navmeshAgent).field("target", &NavmeshManager::target);
}

void NavmeshManager::start() {
    engine::GameObject& walker = navmeshAgent.deref();
    auto* agent = walker.getComponent<engine::NavMeshAgent>();
    // Without an agent nothing can walk, so this throws instead of warning.
    if (!agent)
        throw engine::MissingReference("NavmeshManager: " + walker.path() + " has no NavMeshAgent");
    // The position is read once; a target that moves later isn't followed.
    agent->setDestination(target.deref().transform().position());
}

}  // namespace busline
