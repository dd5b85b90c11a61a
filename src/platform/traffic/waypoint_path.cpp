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

}  // namespace engine
