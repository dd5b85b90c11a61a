#pragma once

// A small road network for the traffic tests, laid out the way the scene generator lays
// out a town: two-way roads with lanes 3 m either side of the centre line, turning paths
// through cross and T junctions, and a roundabout whose ring is driven anticlockwise.
//
//            N dead end
//                |
//   W end ---- (R) roundabout ---------- (D) T ---- E end
//                |                        |
//                |                        |
//   +-------- (A) cross --------------- (B) T
//   |            |                        |
//   +------------+                     S dead end
//
// The road leaving A westward comes back into A from the south (a loop round a block).

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/math.h"
#include "platform/roads/road_network.h"

namespace traffic_fixture {

using engine::JunctionKind;
using engine::RoadLane;
using engine::RoadNetwork;
using engine::Vector3;

constexpr float kLane = 3;
constexpr float kY = 0.06f;
constexpr float kRing = 9;  // roundabout ring's lane centre

inline Vector3 dir(float heading) {
    const float r = heading * engine::kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}
inline Vector3 rightOf(Vector3 d) {
    return {d.z, 0, -d.x};
}
inline float headingTo(Vector3 d) {
    return std::atan2(d.x, d.z) * engine::kRad2Deg;
}

// A quadratic curve from a to b bending towards c, sampled every 4 degrees of turn or so.
inline std::vector<Vector3> curve(Vector3 a, Vector3 c, Vector3 b) {
    std::vector<Vector3> out;
    const int n = 16;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const float u = 1 - t;
        out.push_back(a * (u * u) + c * (2 * u * t) + b * (t * t));
    }
    return out;
}

// Where the line through a along da meets the line through b along db (a's own point
// when they are parallel).
inline Vector3 meet(Vector3 a, Vector3 da, Vector3 b, Vector3 db) {
    const float den = da.x * db.z - da.z * db.x;
    if (std::fabs(den) < 1e-4f)
        return (a + b) * 0.5f;
    const float t = ((b.x - a.x) * db.z - (b.z - a.z) * db.x) / den;
    return a + da * t;
}

struct Builder {
    RoadNetwork& net;
    struct Node {
        Vector3 centre;
        JunctionKind kind = JunctionKind::Cross;
        float radius = 12;
        bool end = false;  // a dead end: no junction
        std::int32_t junction = -1;
        // Lanes that arrive and leave, with the heading of the arm (out of the node).
        struct Arm {
            std::int32_t in = -1, out = -1;
            float heading = 0;
        };
        std::vector<Arm> arms;
    };
    std::vector<Node> nodes;

    int node(Vector3 c, JunctionKind kind, float radius = 12) {
        Node n;
        n.centre = c;
        n.kind = kind;
        n.radius = radius;
        n.junction = static_cast<std::int32_t>(net.junctions.size());
        net.junctions.push_back({c, radius, kind});
        nodes.push_back(n);
        return static_cast<int>(nodes.size()) - 1;
    }
    int deadEnd(Vector3 c) {
        Node n;
        n.centre = c;
        n.end = true;
        n.radius = 0;
        nodes.push_back(n);
        return static_cast<int>(nodes.size()) - 1;
    }
    std::int32_t addLane(std::vector<Vector3> pts, std::int32_t junction, std::int32_t road, float speed) {
        RoadLane l;
        for (Vector3& p : pts) p.y = kY;
        l.points = std::move(pts);
        l.junction = junction;
        l.road = road;
        l.speed = speed;
        l.width = 3.5f;
        net.lanes.push_back(std::move(l));
        return static_cast<std::int32_t>(net.lanes.size()) - 1;
    }
    // A two-way road from node u to node v through the given corner points (straight
    // legs; corners rounded with a 20 m curve).
    void road(int u, int v, std::vector<Vector3> via = {}) {
        const auto r = static_cast<std::int32_t>(net.roads.size());
        net.roads.push_back({"Road " + std::to_string(r), 2, 12});
        std::vector<Vector3> centre{nodes[static_cast<std::size_t>(u)].centre};
        centre.insert(centre.end(), via.begin(), via.end());
        centre.push_back(nodes[static_cast<std::size_t>(v)].centre);
        // Trim the ends to the junctions' edges, round the corners.
        auto trimmed = [&](std::vector<Vector3> c) {
            const float ru = nodes[static_cast<std::size_t>(u)].radius;
            const float rv = nodes[static_cast<std::size_t>(v)].radius;
            c.front() = c.front() + (c[1] - c.front()).normalized() * ru;
            c.back() = c.back() + (c[c.size() - 2] - c.back()).normalized() * rv;
            std::vector<Vector3> out{c.front()};
            for (std::size_t i = 1; i + 1 < c.size(); ++i) {
                const Vector3 a = c[i] + (c[i - 1] - c[i]).normalized() * 20;
                const Vector3 b = c[i] + (c[i + 1] - c[i]).normalized() * 20;
                for (Vector3 p : curve(a, c[i], b)) out.push_back(p);
            }
            out.push_back(c.back());
            return out;
        };
        const std::vector<Vector3> line = trimmed(centre);
        // The lane on the right of each direction of travel.
        auto offset = [&](const std::vector<Vector3>& pts) {
            std::vector<Vector3> out;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const Vector3 a = pts[i == 0 ? 0 : i - 1];
                const Vector3 b = pts[i + 1 < pts.size() ? i + 1 : i];
                out.push_back(pts[i] + rightOf((b - a).normalized()) * kLane);
            }
            return out;
        };
        std::vector<Vector3> back(line.rbegin(), line.rend());
        const std::int32_t fwd = addLane(offset(line), -1, r, 13.9f);
        const std::int32_t rev = addLane(offset(back), -1, r, 13.9f);
        nodes[static_cast<std::size_t>(u)].arms.push_back({rev, fwd, headingTo(line[1] - line[0])});
        nodes[static_cast<std::size_t>(v)].arms.push_back({fwd, rev, headingTo(line[line.size() - 2] - line.back())});
    }
    // The turning paths of every junction (no U-turns), or the ring of a roundabout.
    void finish() {
        for (Node& n : nodes) {
            if (n.end)
                continue;
            if (n.kind == JunctionKind::Roundabout) {
                ring(n);
                continue;
            }
            for (const Node::Arm& in : n.arms)
                for (const Node::Arm& out : n.arms) {
                    if (&in == &out)
                        continue;
                    const RoadLane& a = net.lanes[static_cast<std::size_t>(in.in)];
                    const RoadLane& b = net.lanes[static_cast<std::size_t>(out.out)];
                    const Vector3 p = a.points.back();
                    const Vector3 q = b.points.front();
                    const Vector3 dp = (a.points.back() - a.points[a.points.size() - 2]).normalized();
                    const Vector3 dq = (b.points[1] - b.points.front()).normalized();
                    const std::int32_t path = addLane(curve(p, meet(p, dp, q, dq), q), n.junction, -1, 8);
                    net.lanes[static_cast<std::size_t>(path)].next.push_back(out.out);
                    net.lanes[static_cast<std::size_t>(in.in)].next.push_back(path);
                }
        }
    }
    void ring(Node& n) {
        // Round the ring anticlockwise seen from above (headings decreasing): at each arm a
        // car meets the way out first, then the way in joins.
        std::vector<Node::Arm> arms = n.arms;
        std::sort(arms.begin(), arms.end(), [](auto& a, auto& b) { return a.heading > b.heading; });
        const float spread = 22;  // degrees either side of the arm
        auto at = [&](float h) { return n.centre + dir(h) * kRing; };
        auto arc = [&](float from, float to) {
            while (to > from) to -= 360;
            std::vector<Vector3> out;
            const int steps = std::max(2, static_cast<int>(std::ceil((from - to) / 4)));
            for (int i = 0; i <= steps; ++i) out.push_back(at(from + (to - from) * static_cast<float>(i) / steps));
            return out;
        };
        const std::size_t k = arms.size();
        std::vector<std::int32_t> outAt(k), inAt(k);  // ring pieces starting at each arm's out and in
        for (std::size_t i = 0; i < k; ++i) {
            const float h = arms[i].heading;
            const float hn = arms[(i + 1) % k].heading;
            outAt[i] = addLane(arc(h + spread, h - spread), n.junction, -1, 7);
            inAt[i] = addLane(arc(h - spread, hn + spread), n.junction, -1, 7);
        }
        for (std::size_t i = 0; i < k; ++i) {
            const float h = arms[i].heading;
            const RoadLane& a = net.lanes[static_cast<std::size_t>(arms[i].in)];
            const RoadLane& b = net.lanes[static_cast<std::size_t>(arms[i].out)];
            // In: from the arriving lane's end onto the ring where the ring piece in starts.
            const Vector3 e = at(h - spread);
            const Vector3 de = (a.points.back() - a.points[a.points.size() - 2]).normalized();
            const Vector3 re = dir(h - spread - 90);
            const std::int32_t in = addLane(curve(a.points.back(), meet(a.points.back(), de, e, re), e), n.junction, -1, 7);
            net.lanes[static_cast<std::size_t>(arms[i].in)].next.push_back(in);
            net.lanes[static_cast<std::size_t>(in)].next.push_back(inAt[i]);
            const Vector3 x = at(h + spread);
            const Vector3 rx = dir(h + spread - 90);
            const Vector3 dx = (b.points[1] - b.points.front()).normalized();
            const std::int32_t out = addLane(curve(x, meet(x, rx, b.points.front(), dx), b.points.front()), n.junction, -1, 7);
            net.lanes[static_cast<std::size_t>(out)].next.push_back(arms[i].out);
            net.lanes[static_cast<std::size_t>(outAt[i])].next.push_back(inAt[i]);
            const std::size_t prev = (i + k - 1) % k;
            net.lanes[static_cast<std::size_t>(inAt[prev])].next.push_back(out);
            net.lanes[static_cast<std::size_t>(inAt[prev])].next.push_back(outAt[i]);
        }
    }
};

// The network drawn above; the junction indices are A 0, B 1, R 2, D 3.
inline void build(RoadNetwork& net) {
    Builder b{net, {}};
    const int a = b.node({0, 0, 0}, JunctionKind::Cross);
    const int bj = b.node({160, 0, 0}, JunctionKind::Tee);
    const int r = b.node({0, 0, 160}, JunctionKind::Roundabout, 16);
    const int d = b.node({160, 0, 160}, JunctionKind::Tee);
    const int s = b.deadEnd({160, 0, -100});
    const int nEnd = b.deadEnd({0, 0, 300});
    const int w = b.deadEnd({-140, 0, 160});
    const int e = b.deadEnd({300, 0, 160});
    b.road(a, bj);
    b.road(a, r);
    b.road(a, a, {{-120, 0, 0}, {-120, 0, -120}, {0, 0, -120}});
    b.road(bj, d);
    b.road(bj, s);
    b.road(r, d);
    b.road(r, nEnd);
    b.road(r, w);
    b.road(d, e);
    b.finish();
}

}  // namespace traffic_fixture
