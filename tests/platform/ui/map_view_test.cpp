#include "platform/ui/map_view.h"

#include <vector>

#include "ui_fixture.h"

namespace {

using engine::MapView;
using engine::Vector2;

class MapViewTest : public ui_test::UiTest {};

// A map 400 m across drawn 200 units wide: half a unit a metre.
TEST_F(MapViewTest, PlacesPointsAroundItsCentreTurnedSoTheHeadingPointsUp) {
    MapView& map = object("Map").addComponent<MapView>();
    struct Case {
        float heading;
        Vector2 point;
        Vector2 shown;
    };
    const std::vector<Case> cases = {
        {0, {100, 50}, {0, 0}},      // the centre
        {0, {100, 90}, {0, 20}},     // north is up
        {0, {140, 50}, {20, 0}},     // east to the right
        {90, {140, 50}, {0, 20}},    // facing east: east is up
        {90, {100, 90}, {-20, 0}},   // and north to the left
        {180, {100, 90}, {0, -20}},  // facing south: north is down
        {-90, {100, 90}, {20, 0}},   // facing west: north to the right
        {45, {120, 70}, {0, 14.142f}},
    };
    for (const Case& c : cases) {
        map.centre = {100, 50};
        map.span = 400;
        map.heading = c.heading;
        Vector2 v = map.toView(c.point, 200);
        EXPECT_NEAR(v.x, c.shown.x, 1e-3) << c.heading;
        EXPECT_NEAR(v.y, c.shown.y, 1e-3) << c.heading;
    }
    map.heading = 30;
    EXPECT_FLOAT_EQ(map.viewHeading(120), 90);
    // A span of nothing shows everything at the centre rather than dividing by it.
    map.span = 0;
    Vector2 v = map.toView({5, 5}, 200);
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.y, 0);
}

}  // namespace
