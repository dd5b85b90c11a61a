#pragma once

#include "platform/core/engine.h"

namespace busline {

// Sends a walker to a target on the walkable ground when the scene starts.
class NavmeshManager : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> navmeshAgent;  // carries the navigation agent
    engine::Ref<engine::GameObject> target;

    void start() override;

    static void describe(engine::TypeBuilder<NavmeshManager>& t);
};

}  // namespace busline
