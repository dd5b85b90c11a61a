#include "world/route_guide.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/roads/level_route.h"
#include "platform/roads/road_network.h"
#include "platform/ui/map_view.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_settings.h"

#include "script_scene.h"

namespace {

using engine::RouteStopKind;
using engine::TurnDirection;
using engine::Vector3;

// A route 400 m long: 200 m north from the origin, then 200 m east. Its stops and
// turns are where a level would put them.
class RouteGuideTest : public world_testing::ScriptScene {
protected:
    engine::GameObject* level = nullptr;
    engine::LevelRoute* route = nullptr;
    engine::VehicleController* bus = nullptr;
    busline::RouteGuide* guide = nullptr;
    engine::Text* turnText = nullptr;
    engine::Text* stopText = nullptr;
    engine::MapView* map = nullptr;
    engine::GameObject* panel = nullptr;

    void SetUp() override {
        ScriptScene::SetUp();
        registerAll();
        level = &levelRoot("Level 1", {{0, 0.06f, 0}, {0, 0.06f, 200}, {200, 0.06f, 200}, {400, 0.06f, 200}});
        route = level->getComponent<engine::LevelRoute>();
        route->stops = {
            {50, RouteStopKind::Stop, "Pick-up Stop"}, {300, RouteStopKind::Stop, "Market"}, {380, RouteStopKind::End, ""}};
        route->turns = {
            {120, TurnDirection::Straight, 0, 3}, {190, TurnDirection::Right, 0, 4}, {330, TurnDirection::Roundabout, 2, 5}};
        bus = &playerBus();
        bus->getComponent<engine::Rigidbody>()->isKinematic = true;
        engine::GameObject& g = object("Route Guide");
        guide = &g.addComponent<busline::RouteGuide>();
        panel = &object("Guide Panel", &g);
        turnText = &object("Turn", panel).addComponent<engine::Text>();
        stopText = &object("Stop", panel).addComponent<engine::Text>();
        map = &object("Map", panel).addComponent<engine::MapView>();
        guide->panel = panel;
        guide->turnText = turnText;
        guide->stopText = stopText;
        guide->map = map;
    }

    // A level's root with its route through `corners`, sampled every 2 m as the scene
    // generator writes it.
    engine::GameObject& levelRoot(const std::string& name, const std::vector<Vector3>& corners) {
        engine::GameObject& root = object(name);
        root.addComponent<engine::LevelRoute>().points = sampled(corners);
        return root;
    }
    static std::vector<Vector3> sampled(const std::vector<Vector3>& corners) {
        std::vector<Vector3> points{corners.front()};
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const Vector3 a = corners[i - 1], b = corners[i];
            const int n = std::max(1, static_cast<int>(std::lround((b - a).magnitude() / 2)));
            for (int k = 1; k <= n; ++k) points.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
        }
        return points;
    }

    // The bus in its lane at a place (x, z), facing `heading` degrees.
    void place(float x, float z, float heading) {
        bus->transform().setPosition({x, 1.2f, z});
        bus->transform().setRotation(engine::Quaternion::euler(0, heading, 0));
        frames(1);
    }
    // Drives the bus along the route in 4 m steps to `to` metres, a frame each, a little
    // to the right of the line as a bus in its lane would be.
    void driveTo(float to) {
        for (float d = guide->distance; d < to; d += 4) placeAt(std::min(d + 4, to));
    }
    void placeAt(float d) {
        engine::Polyline::Place at = route->line().at(d);
        const Vector3 right{at.direction.z, 0, -at.direction.x};
        Vector3 p = at.position + right * 0.5f;
        place(p.x, p.z, engine::headingOf(at.direction));
    }
};

TEST_F(RouteGuideTest, FollowsTheBusAlongTheRoute) {
    struct Case {
        float at;
        const char* stop;
        float stopDistance;
        const char* turn;
        float turnDistance;
        const char* turnLine;
        const char* stopLine;
    };
    const std::vector<Case> cases = {
        {10, "Pick-up Stop", 40, "Straight on", 110, "Straight on in 110 m", "Pick-up Stop 40 m"},
        // At a stop it reads 0 until the bus has gone past it.
        {50, "Pick-up Stop", 0, "Straight on", 70, "Straight on in 70 m", "Pick-up Stop 0 m"},
        {54, "Pick-up Stop", 0, "Straight on", 66, "Straight on in 66 m", "Pick-up Stop 0 m"},
        {60, "Market", 240, "Straight on", 60, "Straight on in 60 m", "Market 240 m"},
        // Past a junction the next one shows.
        {130, "Market", 170, "Turn right", 60, "Turn right in 60 m", "Market 170 m"},
        {190, "Market", 110, "Turn right", 0, "Turn right now", "Market 110 m"},
        {210, "Market", 90, "Roundabout: 2nd exit", 120, "Roundabout: 2nd exit in 120 m", "Market 90 m"},
        // A stop with no name goes by its kind; with no turn left the way is the road.
        {340, "Destination", 40, "", -1, "Follow the road", "Destination 40 m"},
        // Past the last stop there is nothing to show.
        {390, "", -1, "", -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        driveTo(c.at);
        EXPECT_TRUE(guide->showing);
        EXPECT_NEAR(guide->distance, c.at, 0.01);
        EXPECT_EQ(guide->nextStop, c.stop);
        EXPECT_NEAR(guide->nextStopDistance, c.stopDistance, 0.01);
        EXPECT_EQ(guide->nextTurn, c.turn);
        EXPECT_NEAR(guide->nextTurnDistance, c.turnDistance, 0.01);
        EXPECT_EQ(turnText->text, c.turnLine);
        EXPECT_EQ(stopText->text, c.stopLine);
    }
    EXPECT_EQ(guide->nextStopKind, "");
}

TEST_F(RouteGuideTest, TheMapFollowsTheBusAndMarksTheNextStop) {
    driveTo(20);
    EXPECT_TRUE(map->enabled());
    ASSERT_EQ(map->line.size(), route->points.size());
    EXPECT_FLOAT_EQ(map->line[100].y, 200);
    EXPECT_FLOAT_EQ(map->line.back().x, 400);
    // Heading up: the route ahead of the bus is drawn above it.
    EXPECT_NEAR(map->heading, 0, 0.01);
    EXPECT_NEAR(map->centre.x, 0.5, 0.01);
    EXPECT_NEAR(map->centre.y, 20, 0.01);
    // The next stop, and the bus over it.
    ASSERT_EQ(map->markers.size(), 2u);
    EXPECT_TRUE(map->markers[1].arrow);
    EXPECT_NEAR(map->markers[1].heading, 0, 0.01);
    EXPECT_NEAR(map->markers[0].position.y, 50, 0.01);
    EXPECT_GT(map->toView(map->markers[0].position, 200).y, 0);
    driveTo(250);
    EXPECT_NEAR(map->heading, 90, 0.01);
    EXPECT_NEAR(map->markers[0].position.x, 100, 0.01);
    EXPECT_NEAR(map->markers[1].heading, 90, 0.01);
    // The stop ahead (east) is drawn straight up from the bus.
    engine::Vector2 ahead = map->toView(map->markers[0].position, 200);
    EXPECT_NEAR(ahead.x, -0.5 * 200 / map->span, 0.01);
    EXPECT_GT(ahead.y, 0);
    driveTo(390);
    ASSERT_EQ(map->markers.size(), 1u);
    EXPECT_TRUE(map->markers[0].arrow);
}

// At a junction of the scene's network the turn stays until the bus has left it: half
// way round a roundabout its exit is still to come.
TEST_F(RouteGuideTest, ATurnStaysUntilTheBusLeavesItsJunction) {
    auto& network = object("Road Network").addComponent<engine::RoadNetwork>();
    network.junctions = {{{0, 0.06f, 200}, 14, engine::JunctionKind::Roundabout}};
    route->turns = {{186, TurnDirection::Roundabout, 2, 0}, {330, TurnDirection::Right, 0, -1}};
    struct Case {
        float at;
        const char* turn;
        const char* line;
    };
    const std::vector<Case> cases = {
        {180, "Roundabout: 2nd exit", "Roundabout: 2nd exit in 6 m"},
        {195, "Roundabout: 2nd exit", "Roundabout: 2nd exit now"},
        {214, "Roundabout: 2nd exit", "Roundabout: 2nd exit now"},
        // Out of the ring (14 m and a metre's margin from its centre): the next turn.
        {218, "Turn right", "Turn right in 110 m"},
        // A turn at no junction of the network goes a few metres past where it starts.
        {334, "Turn right", "Turn right now"},
        {336, "", "Follow the road"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        driveTo(c.at);
        EXPECT_EQ(guide->nextTurn, c.turn);
        EXPECT_EQ(turnText->text, c.line);
    }
}

TEST_F(RouteGuideTest, AStopOrTurnPassedStaysPassedWhenTheBusBacksUp) {
    driveTo(60);
    EXPECT_EQ(guide->nextStop, "Market");
    placeAt(45);
    EXPECT_NEAR(guide->distance, 45, 0.01);
    EXPECT_EQ(guide->nextStop, "Market");
    EXPECT_NEAR(guide->nextStopDistance, 255, 0.01);
}

// A route that comes back beside itself: going out the bus is 6 m from the way back, yet
// the guide keeps to the leg it is on; moved far ahead (as a level hands the bus back
// further on) it is found again ahead, never behind.
TEST_F(RouteGuideTest, KeepsToTheLegTheBusIsOnAndFindsAMovedBusAhead) {
    route->points = sampled({{0, 0.06f, 0}, {0, 0.06f, 200}, {6, 0.06f, 200}, {6, 0.06f, 0}});
    route->fieldsChanged();
    route->stops = {{150, RouteStopKind::Stop, "Out"}, {400, RouteStopKind::Hold, "Back"}};
    route->turns = {};
    // A bus placed on the way back before it has gone out is first found where it is.
    driveTo(100);
    EXPECT_NEAR(guide->distance, 100, 0.01);
    // Half way between the legs, a little nearer the way back: still going out.
    place(3.2f, 110, 0);
    EXPECT_NEAR(guide->distance, 110, 0.01);
    EXPECT_EQ(guide->nextStop, "Out");
    // Moved 30 m out to the side: too far to be anywhere, the place holds.
    place(40, 112, 0);
    EXPECT_NEAR(guide->distance, 110, 0.01);
    // Handed back on the way back, 276 m on.
    place(6.5f, 20, 180);
    EXPECT_NEAR(guide->distance, 386, 0.01);
    EXPECT_EQ(guide->nextStop, "Back");
    EXPECT_EQ(guide->nextStopKind, "Hold");
    EXPECT_NEAR(guide->nextStopDistance, 14, 0.01);
}

TEST_F(RouteGuideTest, HidesWithoutALevelRouteAndFollowsTheNextLevel) {
    driveTo(130);
    EXPECT_TRUE(panel->activeSelf());
    level->setActive(false);
    frames(1);
    EXPECT_FALSE(guide->showing);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(guide->nextStop, "");
    EXPECT_FLOAT_EQ(guide->nextStopDistance, -1);
    EXPECT_EQ(guide->nextTurn, "");
    EXPECT_FLOAT_EQ(guide->nextTurnDistance, -1);
    EXPECT_EQ(turnText->text, "");
    EXPECT_EQ(stopText->text, "");

    // The next level: a route of its own, followed from its start.
    engine::GameObject& next = levelRoot("Level 2", {{-100, 0.06f, 0}, {-100, 0.06f, 300}});
    auto& second = *next.getComponent<engine::LevelRoute>();
    second.stops = {{80, RouteStopKind::Stop, "School"}};
    second.turns = {{40, TurnDirection::Left, 0, 1}};
    place(-100, 10, 0);
    EXPECT_TRUE(guide->showing);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NEAR(guide->distance, 10, 0.01);
    EXPECT_EQ(guide->nextStop, "School");
    EXPECT_EQ(guide->nextTurn, "Turn left");
    EXPECT_EQ(map->line.size(), second.points.size());

    // No bus: hidden too.
    engine::VehicleSettings::activePlayerVehicle.reset();
    frames(1);
    EXPECT_FALSE(guide->showing);
    EXPECT_EQ(guide->nextStop, "");
    // Back again, further on: found where it is.
    bus->makeActivePlayerVehicle();
    place(-100, 150, 0);
    EXPECT_TRUE(guide->showing);
    EXPECT_NEAR(guide->distance, 150, 0.01);
    EXPECT_EQ(guide->nextStop, "");
    EXPECT_EQ(guide->nextTurn, "");
}

TEST(RouteGuideWords, TurnsAndDistances) {
    using busline::RouteGuide;
    EXPECT_EQ(RouteGuide::turnWords(TurnDirection::Roundabout, 1), "Roundabout: 1st exit");
    EXPECT_EQ(RouteGuide::turnWords(TurnDirection::Roundabout, 3), "Roundabout: 3rd exit");
    EXPECT_EQ(RouteGuide::turnWords(TurnDirection::Roundabout, 4), "Roundabout: 4th exit");
    EXPECT_EQ(RouteGuide::turnWords(TurnDirection::Roundabout, 0), "Roundabout");
    const std::vector<std::pair<float, std::string>> distances = {
        {0, "0 m"},     {7.4f, "7 m"},   {99.4f, "99 m"},  {104, "100 m"},     {236, "240 m"},
        {994, "990 m"}, {995, "1.0 km"}, {1260, "1.3 km"}, {12345, "12.3 km"}, {-3, "0 m"},
    };
    for (const auto& [metres, words] : distances) EXPECT_EQ(RouteGuide::distanceWords(metres), words) << metres;
}

}  // namespace
