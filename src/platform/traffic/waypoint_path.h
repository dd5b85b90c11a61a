#pragma once

#include <optional>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

// A route drawn in the scene: its points are the world positions of the object's
// children, in child order, read afresh each time so that moving a child (or the whole
// path) moves the route.
class WaypointPath : public Behaviour {
public:
    int count() const { return transform().childCount(); }
    // Empty when the index is outside the path.
    std::optional<Vector3> point(int index) const;
    std::vector<Vector3> points() const;

    static void describe(TypeBuilder<WaypointPath>&) {}
};

}  // namespace engine
