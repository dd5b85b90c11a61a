/*
 * Answers questions about the lanes of a network and checks its data. line() and nearestLane()
 * first call buildLines(), which keeps a Polyline and a ground box for each lane, under the lane's
 * own index. problems() reads the raw fields instead, so it needs no built lines.
 */
#include "platform/roads/road_network.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

void RoadNetwork::describe(TypeBuilder<RoadNetwork>& t) {
    t.field("lanes", &RoadNetwork::lanes).field("junctions", &RoadNetwork::junctions).field("roads", &RoadNetwork::roads);
}

void RoadNetwork::buildLines() const {
    // The size test also catches lanes added or removed without fieldsChanged(); moved points are
    // noticed only through that call. A rebuild ends the life of references that line() returned
    // earlier.
    if (built_ && lines_.size() == lanes.size())
        return;
    lines_.clear();
    lines_.reserve(lanes.size());
    bounds_.clear();
    for (const RoadLane& l : lanes) {
        lines_.emplace_back(l.points);
        // A lane without points gets a box at the origin, which nearestLane() never uses because
        // it skips empty lines first.
        Vector3 lo = l.points.empty() ? Vector3{} : l.points.front(), hi = lo;
        for (const Vector3& q : l.points) {
            lo = {std::min(lo.x, q.x), 0, std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), 0, std::max(hi.z, q.z)};
        }
        bounds_.emplace_back(lo, hi);
    }
    built_ = true;
}

const Polyline& RoadNetwork::line(std::int32_t lane) const {
    static const Polyline none;
    buildLines();
    if (lane < 0 || static_cast<std::size_t>(lane) >= lines_.size())
        return none;
    return lines_[static_cast<std::size_t>(lane)];
}

std::optional<RoadNetwork::LanePlace> RoadNetwork::nearestLane(Vector3 p, Vector3 heading, float maxAngle, float maxGap) const {
    buildLines();
    Vector3 h{heading.x, 0, heading.z};
    h = h.normalized();
    // Comparing cosines saves an arc cosine for each lane: 60 degrees becomes 0.5, and a dot
    // product below that is too far off.
    float cosMax = std::cos(maxAngle * kDeg2Rad);
    std::optional<LanePlace> best;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Polyline& line = lines_[i];
        if (line.empty())
            continue;
        // A line whose ground box is farther off than the gap allowed (or than the best
        // so far) has no point nearer either.
        const auto& [lo, hi] = bounds_[i];
        // Zero while p is between the box's sides: for x from 10 to 20, p.x = 4 gives 6 and p.x =
        // 15 gives 0.
        const float dx = std::max({lo.x - p.x, p.x - hi.x, 0.0f}), dz = std::max({lo.z - p.z, p.z - hi.z, 0.0f});
        const float within = best ? std::min(maxGap, best->on.gap) : maxGap;
        if (dx * dx + dz * dz > within * within)
            continue;
        Polyline::Projection on = line.project(p);
        // On equal gaps the lane with the lower index stays.
        if (on.gap > maxGap || (best && on.gap >= best->on.gap))
            continue;
        // A zero heading accepts lanes of any direction. The test comes before best is set, so a
        // near lane running the wrong way cannot shut out a farther one that fits.
        if (h != Vector3::zero() && Vector3::dot(line.at(on.distance).direction, h) < cosMax)
            continue;
        best = LanePlace{static_cast<std::int32_t>(i), on};
    }
    return best;
}

std::vector<std::string> RoadNetwork::problems() const {
    std::vector<std::string> out;
    auto count = static_cast<std::int32_t>(lanes.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const RoadLane& l = lanes[static_cast<std::size_t>(i)];
        if (l.points.size() < 2)
            out.push_back(fmt::format("lane {} has {} point(s); a lane needs two", i, l.points.size()));
        // Only the upper bound is tested here and for roads, since -1 means none.
        if (l.junction >= static_cast<std::int32_t>(junctions.size()))
            out.push_back(fmt::format("lane {} names junction {}, which the network does not have", i, l.junction));
        if (l.road >= static_cast<std::int32_t>(roads.size()))
            out.push_back(fmt::format("lane {} names road {}, which the network does not have", i, l.road));
        for (std::int32_t n : l.next) {
            if (n < 0 || n >= count) {
                out.push_back(fmt::format("lane {} goes on to lane {}, which the network does not have", i, n));
                // An index outside the network must not reach the lookup below.
                continue;
            }
            const RoadLane& m = lanes[static_cast<std::size_t>(n)];
            if (l.points.empty() || m.points.empty())
                continue;
            Vector3 gap = m.points.front() - l.points.back();
            gap.y = 0;
            // Half a metre of play is allowed, and a difference in height is ignored.
            if (gap.magnitude() > 0.5f)
                out.push_back(
                    fmt::format("lane {} ends {:.2f} m from the start of lane {}, which goes on from it", i, gap.magnitude(), n));
        }
    }
    return out;
}

}  // namespace engine
