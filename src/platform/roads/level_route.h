#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/roads/polyline.h"

namespace engine {

// Why a route stops: a stop's pose (riders board or leave), a fuel pump, a toll post's
// barrier, a place where the level holds the bus (a police check, the check post), the
// level's last stop.
enum class RouteStopKind { Stop, Pump, Toll, Hold, End };

inline std::span<const std::string_view> enumNames(RouteStopKind) {
    static constexpr std::array<std::string_view, 5> names{"Stop", "Pump", "Toll", "Hold", "End"};
    return names;
}

enum class TurnDirection { Straight, Left, Right, Roundabout };

inline std::span<const std::string_view> enumNames(TurnDirection) {
    static constexpr std::array<std::string_view, 4> names{"Straight", "Left", "Right", "Roundabout"};
    return names;
}

struct RouteStop {
    float at = 0;  // metres along the route where the bus's centre stands
    RouteStopKind kind = RouteStopKind::Stop;
    std::string name;

    static void describeRecord(RecordBuilder<RouteStop>& r) {
        r.field("at", &RouteStop::at).field("kind", &RouteStop::kind).field("name", &RouteStop::name);
    }
};

// A junction on the route: where it enters it (`at`), what the driver does there and,
// at a roundabout, which exit (1 = the first) it takes.
struct RouteTurn {
    float at = 0;
    TurnDirection direction = TurnDirection::Straight;
    std::int32_t exit = 0;
    std::int32_t junction = -1;

    static void describeRecord(RecordBuilder<RouteTurn>& r) {
        r.field("at", &RouteTurn::at)
            .field("direction", &RouteTurn::direction)
            .field("exit", &RouteTurn::exit)
            .field("junction", &RouteTurn::junction);
    }
};

// The way one level drives through its scene's road network, on the level's root
// object: the centre of the bus's lane from the start pose to past the last stop, the
// places where the bus stops, in order, and the junctions it passes. Written by the
// scene generator from the network; the guidance and the autopilot read it.
class LevelRoute : public Behaviour {
public:
    std::vector<Vector3> points;
    std::vector<RouteStop> stops;     // by `at`
    std::vector<RouteTurn> turns;     // by `at`
    std::vector<std::int32_t> lanes;  // the network's lanes it follows, in order

    const Polyline& line() const;

    void fieldsChanged() override { built_ = false; }

    static void describe(TypeBuilder<LevelRoute>& t);

private:
    mutable Polyline line_;
    mutable bool built_ = false;
};

}  // namespace engine
