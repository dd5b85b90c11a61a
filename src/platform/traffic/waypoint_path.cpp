/*
 * Reads a route from the positions of an object's children and advances a traveller along it.
 * travel spends its distance point by point, asking goOn for the next index at each point reached.
 */
#include "platform/traffic/waypoint_path.h"

namespace engine {

std::optional<Vector3> WaypointPath::point(int index) const {
    if (Transform* c = transform().child(index))
        return c->position();
    return std::nullopt;
}

std::vector<Vector3> WaypointPath::points() const {
    std::vector<Vector3> out;
    out.reserve(transform().children().size());
    for (const Transform* c : transform().children()) out.push_back(c->position());
    return out;
}

WaypointPath::Travel WaypointPath::travel(Vector3 from, Vector3 heading, float distance, std::int32_t& index, bool keepHeight,
                                          const std::function<bool(std::int32_t&)>& goOn) const {
    Travel t{from, heading};
    // The bound keeps a path of coincident points finite.
    for (int guard = 0, n = count(); guard <= n; ++guard) {
        // An index outside the path makes the current position the target, so it counts as reached
        // at once.
        Vector3 target = point(index).value_or(t.position);
        if (keepHeight)
            target.y = t.position.y;
        Vector3 d = target - t.position;
        float dist = d.magnitude();
        if (dist > 1e-6f)
            t.heading = d / dist;
        if (dist > distance) {
            t.position += t.heading * distance;
            break;
        }
        t.position = target;
        // With 5 metres to go and a point 2 away, 3 are left for the next leg.
        distance -= dist;
        if (!goOn(index)) {
            t.stopped = true;
            break;
        }
    }
    return t;
}

}  // namespace engine
