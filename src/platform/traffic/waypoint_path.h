#pragma once

#include <cstdint>
#include <functional>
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

    // One step of travel: from `from`, `distance` metres towards point `index` and on past
    // every point it reaches, as long as `goOn(index)` moves `index` to the next point and
    // answers true; whatever distance is left at a point carries on to the next, so the
    // pace does not depend on the step. `keepHeight` travels at the height of `from`.
    struct Travel {
        Vector3 position;
        Vector3 heading;       // the last direction of travel; the given one when it stood still
        bool stopped = false;  // goOn refused to go past a point reached
    };
    Travel travel(Vector3 from, Vector3 heading, float distance, std::int32_t& index, bool keepHeight,
                  const std::function<bool(std::int32_t&)>& goOn) const;

    static void describe(TypeBuilder<WaypointPath>&) {}
};

}  // namespace engine
