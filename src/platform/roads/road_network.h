#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/roads/polyline.h"

namespace engine {

enum class JunctionKind { Tee, Cross, Roundabout };

inline std::span<const std::string_view> enumNames(JunctionKind) {
    static constexpr std::array<std::string_view, 3> names{"Tee", "Cross", "Roundabout"};
    return names;
}

// One lane of the network, in its direction of travel: the centre of the lane, sampled
// densely enough that straight segments between points follow curves within a few
// centimetres. A lane of a road runs from one junction's edge to the next; a lane inside
// a junction (a turning path, or a piece of a roundabout's ring) joins the end of one road
// lane to the start of another and names the junction it crosses.
struct RoadLane {
    std::vector<Vector3> points;
    float width = 3.5f;              // metres
    float speed = 13.9f;             // the speed limit, metres per second
    std::vector<std::int32_t> next;  // lanes that go on from the last point
    std::int32_t junction = -1;      // the junction this path crosses; -1 on a road
    std::int32_t road = -1;          // the road a road lane belongs to; -1 inside a junction

    static void describeRecord(RecordBuilder<RoadLane>& r) {
        r.field("points", &RoadLane::points)
            .field("width", &RoadLane::width)
            .field("speed", &RoadLane::speed)
            .field("next", &RoadLane::next)
            .field("junction", &RoadLane::junction)
            .field("road", &RoadLane::road);
    }
};

struct RoadJunction {
    Vector3 centre;
    float radius = 10;  // metres from the centre to where the roads' lanes end
    JunctionKind kind = JunctionKind::Cross;

    static void describeRecord(RecordBuilder<RoadJunction>& r) {
        r.field("centre", &RoadJunction::centre).field("radius", &RoadJunction::radius).field("kind", &RoadJunction::kind);
    }
};

struct RoadInfo {
    std::string name;
    std::int32_t lanes = 2;  // both directions together
    float width = 12;        // kerb to kerb

    static void describeRecord(RecordBuilder<RoadInfo>& r) {
        r.field("name", &RoadInfo::name).field("lanes", &RoadInfo::lanes).field("width", &RoadInfo::width);
    }
};

// A scene's road network: the roads, the lanes on them and the paths through the
// junctions, written by the scene generator from the same description that lays out the
// drawn roads, the kerbs and every level's route. Traffic drives its lanes; the level's
// guidance and the scenario runner's autopilot read it.
class RoadNetwork : public Behaviour {
public:
    std::vector<RoadLane> lanes;
    std::vector<RoadJunction> junctions;
    std::vector<RoadInfo> roads;

    // The lane's line (built once from its points; an index outside the network gives an
    // empty line).
    const Polyline& line(std::int32_t lane) const;
    std::int32_t laneCount() const { return static_cast<std::int32_t>(lanes.size()); }

    // The lane nearest to `p` whose direction is within `maxAngle` degrees of `heading`
    // (a ground direction), no farther than `maxGap` metres; none when nothing qualifies.
    struct LanePlace {
        std::int32_t lane = -1;
        Polyline::Projection on;
    };
    std::optional<LanePlace> nearestLane(Vector3 p, Vector3 heading, float maxAngle = 60, float maxGap = 8) const;

    // Problems of the data (a `next` or `junction` index outside the network, a lane of
    // fewer than two points, a lane whose end is not where a next lane starts); empty when
    // the network is sound. The scene checker and the tests use it.
    std::vector<std::string> problems() const;

    // A scenario that edits the fields makes the lines be built again.
    void fieldsChanged() override { built_ = false; }

    static void describe(TypeBuilder<RoadNetwork>& t);

private:
    void buildLines() const;
    mutable std::vector<Polyline> lines_;
    // Each line's box on the ground (x and z of its least and greatest corners).
    mutable std::vector<std::pair<Vector3, Vector3>> bounds_;
    mutable bool built_ = false;
};

}  // namespace engine
