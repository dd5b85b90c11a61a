/*
 * Converts map points to canvas units by shifting them to the centre, turning them by the heading
 * and scaling.
 */
#include "platform/ui/map_view.h"

#include <cmath>

namespace engine {

Vector2 MapView::toView(Vector2 point, float width) const {
    // An unusable span gives scale 0, which puts finite points in the middle.
    const float scale = span > 0 && std::isfinite(span) ? width / span : 0.0f;
    const float dx = point.x - centre.x, dy = point.y - centre.y;
    // Turn by -heading: the direction `heading` (clockwise from up) ends up pointing up.
    const float a = heading * kDeg2Rad;
    // With heading 90, width 200 and span 400, a point 100 along x lands at (0, 50).
    const float c = std::cos(a), s = std::sin(a);
    return {(dx * c - dy * s) * scale, (dx * s + dy * c) * scale};
}

void MapView::describe(TypeBuilder<MapView>& t) {
    t.field("line", &MapView::line)
        .field("lineColor", &MapView::lineColor)
        .field("lineWidth", &MapView::lineWidth)
        .field("markers", &MapView::markers)
        .field("centre", &MapView::centre)
        .field("span", &MapView::span)
        .field("heading", &MapView::heading);
}

}  // namespace engine
