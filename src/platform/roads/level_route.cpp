/*
 * Describes the route's fields to the engine and builds its line on first use, then again after
 * fieldsChanged() clears the flag.
 */
#include "platform/roads/level_route.h"

namespace engine {

void LevelRoute::describe(TypeBuilder<LevelRoute>& t) {
    t.field("points", &LevelRoute::points)
        .field("stops", &LevelRoute::stops)
        .field("turns", &LevelRoute::turns)
        .field("lanes", &LevelRoute::lanes);
}

const Polyline& LevelRoute::line() const {
    if (!built_) {
        line_ = Polyline(points);
        built_ = true;
    }
    return line_;
}

}  // namespace engine
