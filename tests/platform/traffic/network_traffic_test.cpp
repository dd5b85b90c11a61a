#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/components/collider.h"
#include "platform/components/physics.h"
#include "platform/components/physics_register.h"
#include "platform/components/rigidbody.h"
#include "platform/core/engine.h"
#include "platform/roads/road_network.h"
#include "platform/roads/roads_register.h"
#include "platform/traffic/road_fixture.h"
#include "platform/traffic/traffic_car.h"
#include "platform/traffic/traffic_control.h"
#include "platform/traffic/traffic_register.h"
#include "platform/traffic/traffic_watch.h"

#include "support/engine_fixture.h"

using namespace engine;

namespace {

struct Registered {
    Registered() {
        registerPhysicsTypes(Registry::global());
        registerRoadTypes(Registry::global());
        registerTrafficTypes(Registry::global());
    }
} registered;

constexpr float kStep = 0.02f;

// The fixture's roads: lane 2r runs from the road's first node to its second, 2r + 1 back.
enum Road { AB = 0, AR = 1, Loop = 2, BD = 3, BS = 4, RD = 5, RN = 6, RW = 7, DE = 8 };
std::int32_t fwd(Road r) {
    return 2 * r;
}
std::int32_t rev(Road r) {
    return 2 * r + 1;
}

class NetworkTrafficTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        build();
    }
    void build() {
        installPhysics(e());
        GameObject& g = object("Road Network");
        net = &g.addComponent<RoadNetwork>();
        traffic_fixture::build(*net);
        ASSERT_TRUE(net->problems().empty()) << net->problems().front();
    }
    TrafficCar& car(std::int32_t lane, float along, float speed = 10, std::string name = "car") {
        GameObject& g = object(std::move(name));
        g.setActive(false);
        g.addComponent<BoxCollider>().size = {1.9f, 1.5f, 4.3f};
        auto& c = g.addComponent<TrafficCar>();
        c.network = net;
        c.lane = lane;
        c.along = along;
        c.speed = speed;
        c.rideHeight = 0.8f;
        g.setActive(true);
        return c;
    }
    // A still box tagged as the player's bus, standing in `lane` at `along`.
    GameObject& bus(std::int32_t lane, float along) {
        GameObject& g = object("bus");
        g.tag = "Player";
        g.addComponent<Rigidbody>().isKinematic = true;
        g.addComponent<BoxCollider>().size = {2.5f, 3, 12};
        const Polyline::Place p = net->line(lane).at(along);
        g.transform().setPosition(p.position + Vector3{0, 1.5f, 0});
        g.transform().setRotation(Quaternion::euler(0, headingOf(p.direction), 0));
        return g;
    }
    // The path through a junction from the end of one road lane to the start of another.
    std::int32_t path(std::int32_t from, std::int32_t to) const {
        for (std::int32_t p : net->lanes[static_cast<std::size_t>(from)].next) {
            const auto& n = net->lanes[static_cast<std::size_t>(p)].next;
            if (std::find(n.begin(), n.end(), to) != n.end())
                return p;
        }
        return -1;
    }
    bool isRing(std::int32_t lane) const {
        const RoadLane& l = net->lanes[static_cast<std::size_t>(lane)];
        if (l.junction != 2)
            return false;
        for (std::int32_t n : l.next)
            if (net->lanes[static_cast<std::size_t>(n)].junction < 0)
                return false;
        for (const RoadLane& o : net->lanes)
            if (o.junction < 0 && std::find(o.next.begin(), o.next.end(), lane) != o.next.end())
                return false;
        return true;
    }
    void step() { e().frame(kStep); }
    // Cars made now start in the next frame and take their places at its physics step.
    void settle() {
        step();
        step();
    }
    RoadNetwork* net = nullptr;
};

// The car stays on its lane's centre line, and goes only from a lane to one the network
// says goes on from it; the same start takes the same turns again.
TEST_F(NetworkTrafficTest, DrivesItsLanesTakingOnlyTheWaysOnAndRepeatsItsTurns) {
    auto drive = [&](std::vector<std::int32_t>& lanes) {
        TrafficCar& c = car(fwd(AB), 20, 12);
        settle();
        lanes = {c.lane};
        float moved = 0;
        Vector3 last = c.transform().position();
        for (int i = 0; i < 90 * 50; ++i) {
            step();
            const Vector3 on = net->line(c.lane).at(c.along).position;
            const float heading = headingOf(net->line(c.lane).at(c.along).direction);
            if (c.lane != lanes.back()) {
                const auto& next = net->lanes[static_cast<std::size_t>(lanes.back())].next;
                const bool goesOn = std::find(next.begin(), next.end(), c.lane) != next.end();
                // A dead end turns the car into the lane that starts there the other way.
                const bool turnedBack = next.empty() && net->lanes[static_cast<std::size_t>(c.lane)].road ==
                                                            net->lanes[static_cast<std::size_t>(lanes.back())].road;
                ASSERT_TRUE(goesOn || turnedBack) << lanes.back() << " -> " << c.lane;
                lanes.push_back(c.lane);
            }
            const Vector3 at = c.transform().position();
            ASSERT_NEAR(at.x, on.x, 0.01f);
            ASSERT_NEAR(at.z, on.z, 0.01f);
            ASSERT_NEAR(at.y, on.y + 0.8f, 0.01f);
            ASSERT_NEAR(std::remainder(c.transform().eulerAngles().y - heading, 360.0f), 0, 0.5f);
            moved += (at - last).magnitude();
            last = at;
        }
        EXPECT_GT(moved, 600);
        EXPECT_GE(lanes.size(), 8u);
    };
    std::vector<std::int32_t> first, again;
    drive(first);
    restart();
    build();
    drive(again);
    EXPECT_EQ(first, again);
}

TEST_F(NetworkTrafficTest, PathsThatCrossOrMergeConflictAndPathsThatPartOrPassDoNot) {
    // At the cross A: arms east (in 1, out 0), north (in 3, out 2), west (in 5, out 4),
    // south (in 4, out 5).
    const std::int32_t outE = fwd(AB), outN = fwd(AR);
    const std::int32_t inN = rev(AR);
    const std::int32_t inW = rev(Loop), outW = fwd(Loop), inS = fwd(Loop), outS = rev(Loop);
    struct Case {
        const char* what;
        std::int32_t a, b;
        bool conflict;
    };
    TrafficControl& control = TrafficControl::of(*net);
    for (Case c : {
             Case{"south-north crosses west-east", path(inS, outN), path(inW, outE), true},
             Case{"south-north passes north-south", path(inS, outN), path(inN, outS), false},
             Case{"south-north parts from south-east", path(inS, outN), path(inS, outE), false},
             Case{"west-north merges with south-north", path(inW, outN), path(inS, outN), true},
             Case{"right turns of opposite corners pass", path(inS, outE), path(inN, outW), false},
             Case{"a left turn crosses the oncoming straight", path(inS, outW), path(inN, outS), true},
             Case{"a left turn crosses the oncoming right turn's end", path(inS, outW), path(inN, outW), true},
         }) {
        ASSERT_GE(c.a, 0) << c.what;
        ASSERT_GE(c.b, 0) << c.what;
        EXPECT_EQ(control.conflict(c.a, c.b), c.conflict) << c.what;
        EXPECT_EQ(control.conflict(c.b, c.a), c.conflict) << c.what;
    }
    // On the roundabout the way in conflicts with the ring piece it joins at its end, not
    // with the one it goes on to; ring pieces that follow each other do not conflict.
    const std::int32_t wayIn = net->lanes[static_cast<std::size_t>(fwd(AR))].next.front();
    const std::int32_t after = net->lanes[static_cast<std::size_t>(wayIn)].next.front();
    std::int32_t joined = -1;
    for (std::int32_t l = 0; l < net->laneCount(); ++l)
        if (l != wayIn && isRing(l) &&
            (net->lanes[static_cast<std::size_t>(l)].points.back() - net->lanes[static_cast<std::size_t>(wayIn)].points.back())
                    .magnitude() < 0.5f)
            joined = l;
    ASSERT_GE(joined, 0);
    EXPECT_TRUE(control.conflict(wayIn, joined));
    EXPECT_FALSE(control.conflict(wayIn, after));
    EXPECT_FALSE(control.conflict(joined, after));
}

// Many cars round the junctions for two minutes: no two are ever on conflicting paths at
// once, some of them have to give way, a car on the ring is never held up by one coming
// in, and no car ever overlaps another.
TEST_F(NetworkTrafficTest, NoTwoCarsAreOnConflictingPathsAtOnceAndTheRingHasTheRightOfWay) {
    std::vector<TrafficCar*> cars;
    const std::int32_t approaches[] = {rev(AB), rev(AR), rev(Loop), fwd(Loop), fwd(AR), rev(RD), rev(RN), rev(RW)};
    for (std::int32_t lane : approaches)
        for (float along : {10.0f, 30.0f, 50.0f})
            if (along + 10 < net->line(lane).length())
                cars.push_back(&car(lane, along, 12));
    settle();
    TrafficControl& control = TrafficControl::of(*net);
    TrafficWatch watch;
    int gaveWay = 0, onRing = 0;
    for (int i = 0; i < 120 * 50; ++i) {
        step();
        watch.look(e());
        for (TrafficCar* a : cars) {
            gaveWay += a->waiting() == TrafficWait::GiveWay;
            if (isRing(a->lane)) {
                ++onRing;
                ASSERT_NE(a->waiting(), TrafficWait::GiveWay) << "a car on the ring waits for one coming in";
            }
            for (TrafficCar* b : cars)
                ASSERT_FALSE(a != b && control.conflict(a->lane, b->lane))
                    << a->gameObject().name << " on " << a->lane << " and another on " << b->lane;
        }
    }
    EXPECT_GT(gaveWay, 0);
    EXPECT_GT(onRing, 0);
    EXPECT_EQ(watch.figures().carOverlaps, 0) << watch.summary();
    EXPECT_LT(watch.figures().longestStill, 30) << watch.summary();
    EXPECT_GT(watch.figures().metres, 30.0f * 600) << watch.summary();
}

// Cars put down inside a junction (as a scene may) hold the paths they stand on, even
// paths that conflict with each other's, and no one else is let onto a conflicting path
// until they have gone.
TEST_F(NetworkTrafficTest, CarsPutDownInsideAJunctionHoldTheirPathsUntilTheyHaveGone) {
    const std::int32_t outE = fwd(AB), outN = fwd(AR), inN = rev(AR), inW = rev(Loop), inS = fwd(Loop), outS = rev(Loop);
    const std::int32_t northbound = path(inS, outN), eastbound = path(inW, outE), southbound = path(inN, outS);
    TrafficControl& control = TrafficControl::of(*net);
    ASSERT_TRUE(control.conflict(northbound, eastbound));
    ASSERT_TRUE(control.conflict(southbound, eastbound));
    TrafficCar& x = car(northbound, 4, 0, "x");
    TrafficCar& y = car(eastbound, 4, 0, "y");
    TrafficCar& z = car(inN, 20, 0, "z");
    settle();
    EXPECT_EQ(control.holder(northbound), &x);
    EXPECT_EQ(control.holder(eastbound), &y);
    const std::int32_t way[] = {southbound};
    EXPECT_FALSE(control.reserve(z, way, -1));
    y.gameObject().setActive(false);
    x.gameObject().setActive(false);
    EXPECT_EQ(control.holder(eastbound), nullptr);
    EXPECT_TRUE(control.reserve(z, way, -1));
    EXPECT_EQ(control.holder(southbound), &z);
}

TEST_F(NetworkTrafficTest, KeepsItsGapBehindASlowerCar) {
    TrafficCar& slow = car(fwd(Loop), 50, 4, "slow");
    TrafficCar& fast = car(fwd(Loop), 10, 13, "fast");
    settle();
    float closest = 1e9f;
    for (int i = 0; i < 25 * 50; ++i) {
        step();
        ASSERT_FALSE(boxesOverlap(slow.box(), fast.box()));
        ASSERT_EQ(fast.lane, slow.lane);
        closest = std::min(closest, slow.along - fast.along);
    }
    // It slows to the pace of the car ahead and stays behind it, with both cars' half
    // lengths, its standing gap and half a second of travel between them at the least.
    EXPECT_NEAR(fast.currentSpeed(), 4, 0.2f);
    EXPECT_EQ(fast.waiting(), TrafficWait::CarAhead);
    EXPECT_GE(closest, 4.3f + 2.5f + 2 - 0.1f);
    EXPECT_LT(slow.along - fast.along, 16);
}

// The bus standing in the lane ahead, or across the junction the car goes into: the car
// stops short of it and goes on once it has gone.
TEST_F(NetworkTrafficTest, StopsShortOfTheBusInItsWayAndGoesOnWhenItHasGone) {
    struct Case {
        const char* where;
        std::int32_t busLane;
        float busAlong;
        std::int32_t carLane;
        float carAlong;
    };
    // -1: the path through the junction the car means to take.
    for (Case c : {Case{"in the lane", fwd(AB), 90, fwd(AB), 20}, Case{"across the junction", -1, 5, rev(AB), 90}}) {
        SCOPED_TRACE(c.where);
        restart();
        build();
        TrafficCar& t = car(c.carLane, c.carAlong, 12);
        t.speed = 0;
        for (int i = 0; i < 3; ++i) step();
        t.speed = 12;
        std::int32_t busLane = c.busLane;
        for (std::int32_t l : t.plannedLanes())
            if (busLane < 0 && net->lanes[static_cast<std::size_t>(l)].junction >= 0)
                busLane = l;
        ASSERT_GE(busLane, 0);
        GameObject& b = bus(busLane, c.busAlong);
        for (int i = 0; i < 15 * 50; ++i) {
            step();
            auto contact = testBoxes(t.box(), b.getComponent<BoxCollider>()->worldBox());
            ASSERT_FALSE(contact && contact->depth > 0) << "into the bus at step " << i;
        }
        EXPECT_EQ(t.currentSpeed(), 0);
        EXPECT_EQ(t.waiting(), TrafficWait::Obstacle);
        if (c.carLane == busLane) {
            // Its gap short of the bus's tail, to within the metre it looks ahead in.
            EXPECT_GE((c.busAlong - 6) - (t.along + 2.15f), 2.5f - 1);
        }
        const float stood = t.along;
        const std::int32_t lane = t.lane;
        b.setActive(false);
        for (int i = 0; i < 3 * 50; ++i) step();
        EXPECT_TRUE(t.lane != lane || t.along > stood + 5) << "it goes on";
    }
}

TEST_F(NetworkTrafficTest, TurnsBackAtADeadEnd) {
    TrafficCar& t = car(fwd(BS), 60, 10);
    settle();
    for (int i = 0; i < 20 * 50 && t.lane == fwd(BS); ++i) step();
    EXPECT_EQ(t.lane, rev(BS));
    const float at = t.along;
    for (int i = 0; i < 2 * 50; ++i) step();
    EXPECT_GT(t.along, at + 5);
}

// The spawner spreads the cars over every road lane at even spaces; with the saved level
// type of a level without traffic it places and wakes none.
TEST_F(NetworkTrafficTest, TheSpawnerSpreadsItsCarsOverTheRoadLanes) {
    for (int levelType : {0, 1}) {
        restart();
        build();
        e().store().setInt("TypeToPlay", levelType);
        auto& spawner = object("traffic").addComponent<TrafficSpawner>();
        spawner.network = net;
        spawner.savedKey = "TypeToPlay";
        std::vector<TrafficCar*> cars;
        for (int i = 0; i < 30; ++i) {
            GameObject& g = object("car " + std::to_string(i));
            g.setActive(false);
            g.addComponent<BoxCollider>().size = {1.9f, 1.5f, 4.3f};
            auto& c = g.addComponent<TrafficCar>();
            c.network = net;
            c.rideHeight = 0.8f;
            spawner.cars.emplace_back(&g);
            cars.push_back(&c);
        }
        frames(3);
        if (levelType != 0) {
            for (TrafficCar* c : cars) EXPECT_FALSE(c->gameObject().activeSelf());
            continue;
        }
        std::vector<bool> roads(net->roads.size());
        for (TrafficCar* a : cars) {
            ASSERT_TRUE(a->onNetwork());
            ASSERT_EQ(net->lanes[static_cast<std::size_t>(a->lane)].junction, -1);
            roads[static_cast<std::size_t>(net->lanes[static_cast<std::size_t>(a->lane)].road)] = true;
            for (TrafficCar* b : cars)
                if (a != b && a->lane == b->lane) {
                    EXPECT_GT(std::fabs(a->along - b->along), 20);
                }
        }
        EXPECT_EQ(std::count(roads.begin(), roads.end(), true), static_cast<long>(roads.size()));
    }
}

// A car whose body something made dynamic is driven by velocity: a wall across its lane
// stops it, and it follows where the physics let it go.
TEST_F(NetworkTrafficTest, AReleasedCarStopsAgainstAWallAcrossItsLane) {
    TrafficCar& t = car(fwd(AB), 10, 10);
    step();
    t.getComponent<Rigidbody>()->isKinematic = false;
    t.getComponent<Rigidbody>()->useGravity = false;
    GameObject& wall = object("wall");
    wall.transform().setPosition(net->line(fwd(AB)).at(40).position + Vector3{0, 1, 0});
    wall.addComponent<BoxCollider>().size = {1, 4, 20};
    for (int i = 0; i < 8 * 50; ++i) step();
    EXPECT_LT(t.along, 40 - 2.1f);
    EXPECT_GT(t.along, 36);
}

// Far from everything tagged as the player's bus a kinematic car's own box and its
// sensor's trigger are off, on again when the bus comes back within range (the gap
// between the two ranges keeps it from flickering) or when its body turns dynamic.
TEST_F(NetworkTrafficTest, AFarCarSwitchesItsCollidersOffAndBackOnWithinRange) {
    TrafficCar& t = car(fwd(AB), 20, 0);
    settle();
    GameObject& b = object("bus");
    b.tag = "Player";
    b.addComponent<BoxCollider>().size = {2.5f, 3, 12};
    BoxCollider& own = *t.getComponent<BoxCollider>();
    BoxCollider& sensor = *t.transform().find("Sensor")->gameObject().getComponent<BoxCollider>();
    struct Case {
        float distance;
        bool off;
    };
    // From near to far and back: off only past the far range, on only inside the near one.
    for (const Case c :
         {Case{100, false}, Case{280, false}, Case{320, true}, Case{280, true}, Case{240, false}, Case{400, true}}) {
        b.transform().setPosition(t.transform().position() + Vector3{c.distance, 0, 0});
        // Long enough for the car to find the bus again and to take its turn.
        for (int i = 0; i < 6 * 50; ++i) step();
        EXPECT_EQ(t.farOff(), c.off) << c.distance;
        EXPECT_EQ(own.enabled(), !c.off) << c.distance;
        EXPECT_EQ(sensor.enabled(), !c.off) << c.distance;
    }
    t.getComponent<Rigidbody>()->isKinematic = false;
    t.getComponent<Rigidbody>()->useGravity = false;
    for (int i = 0; i < 5; ++i) step();
    EXPECT_FALSE(t.farOff());
    EXPECT_TRUE(own.enabled() && sensor.enabled());
    // Switched off when the car itself goes, they come back with it.
    t.getComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 10; ++i) step();
    ASSERT_TRUE(t.farOff());
    t.gameObject().setActive(false);
    EXPECT_TRUE(own.enabled() && sensor.enabled());
}

// A far car drives on by the same rules, a few steps at a time: it covers the way a car
// with no bus anywhere covers, on the same lanes.
TEST_F(NetworkTrafficTest, AFarCarKeepsDrivingItsLanesAtItsPace) {
    auto drive = [&](bool busFar, std::vector<std::int32_t>& lanes) {
        TrafficCar& t = car(fwd(AB), 20, 12);
        settle();
        if (busFar) {
            GameObject& b = object("bus");
            b.tag = "Player";
            b.addComponent<BoxCollider>().size = {2.5f, 3, 12};
            b.transform().setPosition(t.transform().position() + Vector3{2000, 0, 0});
        }
        lanes = {t.lane};
        float moved = 0;
        Vector3 last = t.transform().position();
        for (int i = 0; i < 40 * 50; ++i) {
            step();
            if (t.lane != lanes.back())
                lanes.push_back(t.lane);
            moved += (t.transform().position() - last).magnitude();
            last = t.transform().position();
        }
        EXPECT_EQ(t.farOff(), busFar);
        return moved;
    };
    std::vector<std::int32_t> near, far;
    const float alone = drive(false, near);
    restart();
    build();
    const float away = drive(true, far);
    EXPECT_GT(alone, 300);
    EXPECT_NEAR(away, alone, 0.03f * alone);
    EXPECT_EQ(far, near);
}

// A long run of dense traffic with a bus going round among it, standing at stops.
TEST_F(NetworkTrafficTest, SoakOfDenseTrafficWithABus) {
    auto& spawner = object("traffic").addComponent<TrafficSpawner>();
    spawner.network = net;
    for (int i = 0; i < 50; ++i) {
        GameObject& g = object("car " + std::to_string(i));
        g.setActive(false);
        g.addComponent<BoxCollider>().size = i % 7 == 6 ? Vector3{2.5f, 3, 10} : Vector3{1.9f, 1.5f, 4.3f};
        auto& c = g.addComponent<TrafficCar>();
        c.network = net;
        c.rideHeight = 0.8f;
        c.speed = i % 3 == 0 ? 8 : 12;
        spawner.cars.emplace_back(&g);
    }
    // The bus goes round the block south-west of A and on to the east and back.
    std::vector<Vector3> round;
    for (std::int32_t l : {fwd(Loop), path(fwd(Loop), fwd(AB)), fwd(AB)})
        for (Vector3 p : net->lanes[static_cast<std::size_t>(l)].points) round.push_back(p);
    GameObject& b = object("bus");
    b.tag = "Player";
    b.addComponent<Rigidbody>().isKinematic = true;
    b.addComponent<BoxCollider>().size = {2.5f, 3, 12};
    auto& walker = b.addComponent<RouteWalker>();
    walker.line = Polyline(round);
    walker.standEvery = 150;
    walker.standSeconds = 15;
    TrafficWatch watch;
    for (int i = 0; i < 4 * 60 * 50; ++i) {
        step();
        watch.look(e());
    }
    const auto& f = watch.figures();
    EXPECT_EQ(f.cars, 50);
    EXPECT_EQ(f.carOverlaps, 0) << watch.summary();
    EXPECT_EQ(f.busOverlaps, 0) << watch.summary();
    EXPECT_LT(f.longestStill, 30) << watch.summary();
    EXPECT_LT(f.longestUnexplained, 1) << watch.summary();
    EXPECT_GT(walker.travelled() + 1, 0);
    EXPECT_GT(f.metres, 50.0f * 4 * 60 * 3) << watch.summary();
}

}  // namespace
