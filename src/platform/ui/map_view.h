#pragma once

#include <vector>

#include "platform/core/engine.h"

namespace engine {

// A mark on a MapView: a dot, or an arrow pointing along `heading` (degrees, 0 = up the
// map's y, 90 = along its x).
struct MapMarker {
    Vector2 position;
    Color color = Color::white();
    float size = 10;  // canvas units across
    bool arrow = false;
    float heading = 0;

    static void describeRecord(RecordBuilder<MapMarker>& r) {
        r.field("position", &MapMarker::position)
            .field("color", &MapMarker::color)
            .field("size", &MapMarker::size)
            .field("arrow", &MapMarker::arrow)
            .field("heading", &MapMarker::heading);
    }
};

// A small map drawn inside its RectTransform: one line and a few markers in a flat space
// of its own (metres; x to the right, y up), looked at from `centre` with `span` metres
// across the rect's width and turned so that the direction `heading` points up. What
// falls outside the rect is cut off. A disabled map is not drawn.
class MapView : public Behaviour {
public:
    std::vector<Vector2> line;
    Color lineColor = Color::white();
    float lineWidth = 4;  // canvas units
    std::vector<MapMarker> markers;
    Vector2 centre;
    float span = 400;
    float heading = 0;

    // Where a point of the map lands, in canvas units from the middle of a rect `width`
    // units wide (y up).
    Vector2 toView(Vector2 point, float width) const;
    // The direction a heading of the map's space points on screen, in the same degrees.
    float viewHeading(float mapHeading) const { return mapHeading - heading; }

    static void describe(TypeBuilder<MapView>& t);
};

}  // namespace engine
