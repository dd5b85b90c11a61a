"""The driving levels' routes as the generated scenes ship them: each level's LevelRoute
follows a chain of its scene's RoadNetwork lanes, turns at junctions from the second
level on, lists its stops in order inside the route with the level's stop poses on
them, keeps the bus clear of every solid collider, and the check-post level passes
through its fixed points. And the placing of the levels' stops and things on their
routes (routes.place_level): in the described order, on clear straight road, apart."""

import json
import math
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "scenegen"))

import levels_drive  # noqa: E402
import network  # noqa: E402
import routes  # noqa: E402

TABLES = (("day", levels_drive.DRIVING), ("night", levels_drive.NIGHT), ("beach", levels_drive.BEACH))
SCENES = ("driving", "night", "beach")
LANE_GAP = 0.3        # a drive line point off its lanes, away from the bays
BAY_GAP = 3.3         # the same inside a bay (the bay moves the bus 3 m towards the kerb)
BAY_REACH = 45.0      # how far along from a stop its bay and tapers reach
BUS_CLEAR = 1.5       # half a bus's width and a little: solid colliders stay this far off
PAST_END = 25.0       # the line runs on at least this far past the last stop
_CACHE = {}


def scene(name):
    if name not in _CACHE:
        with open(os.path.join(ROOT, "content", "scenes", name + ".json"), encoding="utf-8") as f:
            _CACHE[name] = json.load(f)
    return _CACHE[name]


def components(sc, kind):
    for o in sc["objects"]:
        for c in o.get("components", []):
            if c["type"] == kind:
                yield o, c


def seg_gap(p, a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    L2 = dx * dx + dz * dz
    t = 0.0 if L2 < 1e-12 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / L2))
    return math.hypot(p[0] - a[0] - dx * t, p[1] - a[1] - dz * t)


def line_gap(p, pts):
    return min(seg_gap(p, a, b) for a, b in zip(pts, pts[1:]))


def xz(v):
    return (v[0], v[2])


def along(pts, d):
    """The (x, z) point and heading (degrees, 0 = +z) at d along a polyline of (x, y, z)."""
    done = 0.0
    for a, b in zip(pts, pts[1:]):
        step = math.dist(xz(a), xz(b))
        if done + step >= d and step > 0:
            t = (d - done) / step
            return ((a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t),
                    math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])))
        done += step
    raise AssertionError("%.1f is past the end of the line (%.1f)" % (d, done))


def length(pts):
    return sum(math.dist(xz(a), xz(b)) for a, b in zip(pts, pts[1:]))


def levels(sc):
    """(level number, the root object, its LevelRoute), by level number."""
    out = []
    for o, c in components(sc, "LevelRoute"):
        out.append((int(o["name"].split()[-1]), o, c))
    return sorted(out, key=lambda t: t[0])


def world_boxes(sc, root):
    """Footprints (centre x, z, yaw, half size x, half size z) of every still, solid box
    collider that reaches the height of a bus's body while the level under `root` plays
    (the shared world's and that level's own; other levels are off), in world space
    (placements here turn about the vertical only)."""
    by_id = {o["id"]: o for o in sc["objects"]}
    level_roots = {o["id"] for o in sc["objects"] if any(c["type"] == "LevelRoute" for c in o.get("components", []))}

    def level_of(o):
        while o is not None:
            if o["id"] in level_roots:
                return o["id"]
            o = by_id.get(o.get("parent"))
        return None

    def place(o):
        x, y, z, yaw = 0.0, 0.0, 0.0, 0.0
        chain = []
        while o is not None:
            chain.append(o)
            o = by_id.get(o.get("parent"))
        for p in reversed(chain):
            px, py, pz = (p.get("position") or [0, 0, 0])
            r = math.radians(yaw)
            x += px * math.cos(r) + pz * math.sin(r)
            z += -px * math.sin(r) + pz * math.cos(r)
            y += py
            yaw += (p.get("rotation") or [0, 0, 0])[1]
        return x, y, z, yaw

    out = []
    for o in sc["objects"]:
        comps = o.get("components", [])
        if any(c["type"] == "Rigidbody" for c in comps) or level_of(o) not in (None, root):
            continue
        for c in comps:
            if c["type"] == "BoxCollider" and not c.get("isTrigger") and o.get("tag") != "Fuelpump":
                sx, sy, sz = c.get("size", [1, 1, 1])
                x, y, z, yaw = place(o)
                if y - sy / 2 < 3.2 and y + sy / 2 > 0.1:
                    out.append((x, z, yaw, sx / 2, sz / 2))
            if c["type"] == "SceneryInstances" and c.get("collide"):
                ox, oy, oz, oyaw = place(o)
                v = c["instances"]
                for k in range(0, len(v), 8):
                    x, y, z, yaw, sx, sy, sz = v[k:k + 7]
                    if y - sy / 2 < 3.2 and y + sy / 2 > 0.1:
                        r = math.radians(oyaw)
                        out.append((ox + x * math.cos(r) + z * math.sin(r), oz - x * math.sin(r) + z * math.cos(r),
                                    yaw + oyaw, sx / 2, sz / 2))
    return out


def box_gap(p, b):
    x, z, yaw, hx, hz = b
    r = math.radians(yaw)
    dx, dz = p[0] - x, p[1] - z
    # Into the box's own axes: local x is the box's right, local z its forward.
    lx = dx * math.cos(r) - dz * math.sin(r)
    lz = dx * math.sin(r) + dz * math.cos(r)
    return math.hypot(max(abs(lx) - hx, 0.0), max(abs(lz) - hz, 0.0))


class Placing(unittest.TestCase):
    def test_things_keep_their_order_on_clear_straight_road_apart(self):
        for env, table in TABLES:
            net = network.build(env)
            for i, spec in enumerate(table):
                with self.subTest(env=env, level=i + 1):
                    route, placed = routes.place_level(net, spec)
                    stop, dest = placed["stop"], placed["dest"]
                    self.assertLess(abs(dest - spec["length"]), 150)
                    stretches = [(d - routes.BAY_ROOM, d + routes.BAY_ROOM)
                                 for d in [stop, dest] + [placed[k] for k in ("drop", "depot") if k in placed]]
                    if spec.get("metres"):
                        self.assertEqual(placed["along"], [tuple(a) for a in spec["along"]])
                        continue
                    # The kinds come in the order of their shares of the way, every one of them.
                    self.assertEqual([a[0] for a in placed["along"]],
                                     [a[0] for a in sorted(spec["along"], key=lambda a: a[1])])
                    ds = [a[1] for a in placed["along"]]
                    self.assertEqual(ds, sorted(ds))
                    for item in placed["along"]:
                        before, after = routes._room(item)
                        d = item[1]
                        self.assertTrue(routes._fits(route, d, before, after), item)
                        stretches.append((d - before, d + after))
                    stretches.sort()
                    for (a0, a1), (b0, b1) in zip(stretches, stretches[1:]):
                        self.assertGreaterEqual(b0 - a1, routes.GAP - 1e-6, (a0, a1, b0, b1))
                    self.assertTrue(stop < placed.get("drop", stop + 1) < placed.get("depot", dest) <= dest)

    def test_a_level_without_room_is_refused(self):
        # Things asked for more road than the route has between its stops: the placing
        # says so rather than piling them up.
        net = network.build("day")
        spec = dict(levels_drive.DRIVING[0], length=400,
                    along=[("tunnel", 0.5, 150), ("tunnel", 0.6, 150), ("tunnel", 0.7, 150)])
        with self.assertRaisesRegex(ValueError, "no room"):
            routes.place_level(net, spec)


class LevelRoutes(unittest.TestCase):
    def test_every_level_follows_a_chain_of_network_lanes(self):
        for name in SCENES:
            sc = scene(name)
            (_, net), = list(components(sc, "RoadNetwork"))
            lanes = net["lanes"]
            found = levels(sc)
            self.assertEqual([n for n, _, _ in found], list(range(1, 11)))
            for n, root, lr in found:
                with self.subTest(scene=name, level=n):
                    chain = lr["lanes"]
                    self.assertTrue(chain)
                    for a, b in zip(chain, chain[1:]):
                        self.assertIn(b, lanes[a]["next"], "lane %d does not lead to lane %d" % (a, b))
                    line = [xz(p) for k in chain for p in lanes[k]["points"]]
                    pts = lr["points"]
                    stops = [s["at"] for s in lr["stops"] if s["kind"] in ("Stop", "End")]
                    done = 0.0
                    for a, b in zip([None] + pts, pts):
                        if a is not None:
                            done += math.dist(xz(a), xz(b))
                        in_bay = any(abs(done - s) < BAY_REACH for s in stops)
                        self.assertLess(line_gap(xz(b), line), BAY_GAP if in_bay else LANE_GAP,
                                        "point %s (%.0f m along) is off the route's lanes" % (b, done))

    def test_turns_stops_and_poses(self):
        for name in SCENES:
            sc = scene(name)
            by_id = {o["id"]: o for o in sc["objects"]}
            (_, net), = list(components(sc, "RoadNetwork"))
            for n, root, lr in levels(sc):
                with self.subTest(scene=name, level=n):
                    pts = lr["points"]
                    total = length(pts)
                    turns = [t for t in lr["turns"] if t["direction"] != "Straight"]
                    if n >= 2:
                        self.assertGreaterEqual(len(turns), 2)
                    junctions = {net["lanes"][k]["junction"] for k in lr["lanes"]}
                    for t in lr["turns"]:
                        self.assertIn(t["junction"], junctions)
                        self.assertTrue(0 < t["at"] < total)
                    stops = lr["stops"]
                    ats = [s["at"] for s in stops]
                    self.assertEqual(ats, sorted(ats))
                    self.assertEqual(stops[0]["kind"], "Stop")
                    self.assertEqual(stops[-1]["kind"], "End")
                    self.assertEqual([s["kind"] for s in stops].count("End"), 1)
                    self.assertGreater(ats[0], 0)
                    self.assertGreaterEqual(total, ats[-1] + PAST_END)
                    # The start pose is where the line begins, the pick-up pose where its
                    # first stop is, facing along the line.
                    i = n - 1
                    for pose, at in (("start%d" % i, 0.0), ("pick%d" % i, ats[0])):
                        o = by_id[pose]
                        p, h = along(pts, at)
                        self.assertLess(math.dist(xz(o["position"]), p), 0.5, pose)
                        yaw = (o.get("rotation") or [0, 0, 0])[1]
                        self.assertLess(abs((yaw - h + 180) % 360 - 180), 5.0, pose)
                    end = stops[-1]
                    if end["name"] == "Destination":
                        p, _ = along(pts, end["at"])
                        self.assertLess(math.dist(xz(by_id["drop%d" % i]["position"]), p), 0.5)

    def test_drive_lines_keep_clear_of_solid_colliders(self):
        for name in SCENES:
            sc = scene(name)
            for n, root, lr in levels(sc):
                grid = {}
                for b in world_boxes(sc, root["id"]):
                    reach = math.hypot(b[3], b[4]) + BUS_CLEAR
                    for gx in range(int((b[0] - reach) // 20), int((b[0] + reach) // 20) + 1):
                        for gz in range(int((b[1] - reach) // 20), int((b[1] + reach) // 20) + 1):
                            grid.setdefault((gx, gz), []).append(b)
                with self.subTest(scene=name, level=n):
                    pts = lr["points"]
                    for a, b in zip(pts, pts[1:]):
                        steps = max(1, int(math.dist(xz(a), xz(b)) // 1.0))
                        for k in range(steps + 1):
                            t = k / steps
                            p = (a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t)
                            for box in grid.get((int(p[0] // 20), int(p[1] // 20)), ()):
                                self.assertGreater(box_gap(p, box), BUS_CLEAR, "the line at %s meets %s" % (p, box))

    def test_check_post_level_keeps_its_fixed_points(self):
        for name in SCENES:
            sc = scene(name)
            (_, net), = list(components(sc, "RoadNetwork"))
            n, root, lr = levels(sc)[4]
            pts = lr["points"]
            # The bus comes back at (-868, -623) facing west: on the line, past the check
            # post's hold and heading west there.
            done, best = 0.0, None
            for a, b in zip(pts, pts[1:]):
                step = math.dist(xz(a), xz(b))
                g = seg_gap((-868.0, -623.0), xz(a), xz(b))
                if best is None or g < best[0]:
                    best = (g, done + abs(-868.0 - a[0]), math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])))
                done += step
            self.assertLess(best[0], 0.05, name)
            self.assertAlmostEqual(best[2], -90.0, delta=0.5)
            holds = [s["at"] for s in lr["stops"] if s["kind"] == "Hold"]
            self.assertEqual(len(holds), 2)
            self.assertLess(holds[-1], best[1])
            # The patrol car's point lies in a south-bound lane of the network's north road.
            patrol = (-1146.4, -470.3)
            south = [lane for lane in net["lanes"] if lane["junction"] < 0
                     and line_gap(patrol, [xz(p) for p in lane["points"]]) < 0.3]
            self.assertTrue(south, name)
            p = south[0]["points"]
            self.assertLess(p[-1][2], p[0][2])
            self.assertAlmostEqual(p[0][0], p[-1][0], delta=0.5)


if __name__ == "__main__":
    unittest.main()
