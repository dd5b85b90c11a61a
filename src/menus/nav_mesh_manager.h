#pragma once

#include "platform/core/engine.h"

namespace busline {

// Marks the object that held the walkable area of a scene; no behaviour.
class NavMeshManager : public engine::Behaviour {
public:
    static void describe(engine::TypeBuilder<NavMeshManager>&) {}
};

}  // namespace busline
