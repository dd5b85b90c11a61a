"""The road networks of the driving scenes, as the scene generator builds them: sound
lane data, one connected graph, the size of the world, junctions a bus can take, the
check post's fixed points in their lanes, and routes, bays and sites along them."""

import json
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "scenegen"))

import network as N  # noqa: E402
import roads_draw as D  # noqa: E402

ENVS = ("day", "night", "beach")
CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "scenes")
SCENES = {"day": "driving.json", "night": "night.json", "beach": "beach.json"}
NETS = {}


def net(env):
    if env not in NETS:
        NETS[env] = N.build(env)
    return NETS[env]


def radii(pts):
    """The radius of the circle through each three consecutive points."""
    out = []
    for a, b, c in zip(pts, pts[1:], pts[2:]):
        cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        if abs(cross) > 1e-9:
            out.append(math.dist(a, b) * math.dist(b, c) * math.dist(a, c) / (2 * abs(cross)))
    return out


def reach(n, forward=True):
    edges = [[] for _ in n.lanes]
    for i, lane in enumerate(n.lanes):
        for k in lane.next:
            if forward:
                edges[i].append(k)
            else:
                edges[k].append(i)
    seen = {0}
    todo = [0]
    while todo:
        i = todo.pop()
        for k in edges[i]:
            if k not in seen:
                seen.add(k)
                todo.append(k)
    return seen


def kerb_segments(n):
    out = []
    for b in D.draw(n):
        if b.key == "kerbs":
            for x, y, z, yaw, sx, sy, sz, c in b.items:
                u = N.dir_of(yaw)
                out.append(((x - u[0] * sz / 2, z - u[1] * sz / 2), (x + u[0] * sz / 2, z + u[1] * sz / 2), sx / 2,
                            (x, z), sz / 2 + 20))
    return out


class NetworkShape(unittest.TestCase):
    def test_lanes_are_sound_and_connected(self):
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                self.assertEqual(n.problems(), [])
                everyone = set(range(len(n.lanes)))
                # Every lane reaches every other, and is reached from every other.
                self.assertEqual(reach(n, True), everyone)
                self.assertEqual(reach(n, False), everyone)

    def test_size_junctions_and_roundabouts(self):
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                self.assertGreaterEqual(n.total_road_length(), 6000)
                self.assertGreaterEqual(len(n.junctions), 20)
                kinds = {j.kind for j in n.junctions}
                self.assertEqual(kinds, {"Tee", "Cross", "Roundabout"})
                for name, kind, poly in n.areas:
                    if kind != "town":
                        continue
                    xs, zs = [p[0] for p in poly], [p[1] for p in poly]
                    inside = [j for j in n.junctions if j.kind == "Roundabout"
                              and min(xs) < j.x < max(xs) and min(zs) < j.z < max(zs)]
                    self.assertTrue(inside, "%s: no roundabout in %s" % (env, name))
                # Straights and curves both.
                curved = sum(1 for r in n.roads if len(r.centre.pts) > 2)
                self.assertGreater(curved, 5)

    def test_junction_paths_are_wide_enough_for_a_bus(self):
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                for i, lane in enumerate(n.lanes):
                    r = radii(lane.line.pts)
                    if r:
                        self.assertGreaterEqual(min(r), 9.0, "%s lane %d (%s)" % (env, i, lane.kind))
                    # Sampled finely enough on curves.
                    pts = lane.line.pts
                    for a, b, c in zip(pts, pts[1:], pts[2:]):
                        t = abs(N.turn_angle(N.norm((b[0] - a[0], b[1] - a[1])), N.norm((c[0] - b[0], c[1] - b[1]))))
                        self.assertLessEqual(t, 5.01)

    def test_every_lane_keeps_clear_of_the_kerbs(self):
        # The lane's centre stays 3 m from every kerb's face (a bus is 2.6 m wide).
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                cell = 40.0
                grid = {}
                for a, b, w, m, r in kerb_segments(n):
                    # Every cell the segment's box (and 10 m round it) touches.
                    for i in range(int((min(a[0], b[0]) - 10) // cell), int((max(a[0], b[0]) + 10) // cell) + 1):
                        for j in range(int((min(a[1], b[1]) - 10) // cell), int((max(a[1], b[1]) + 10) // cell) + 1):
                            grid.setdefault((i, j), []).append((a, b, w))
                worst = 99.0
                for lane in n.lanes:
                    d = 0.0
                    while d <= lane.line.length:
                        x, z, _ = lane.line.at(d)
                        for a, b, w in grid.get((int(x // cell), int(z // cell)), ()):
                            worst = min(worst, N.seg_dist((x, z), a, b)[0] - w)
                        d += 1.0
                self.assertGreater(worst, 2.7)

    def test_kerbs_line_every_road_and_walls_close_the_world(self):
        # Every metre of both edges of every road, between its junctions' corners, lies
        # inside a kerb box; every lane lies inside the walls.
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                batches = {b.key: b for b in D.draw(n)}
                kerbs = batches["kerbs"].items
                self.assertTrue(batches["kerbs"].collide)
                grid = {}
                for it in kerbs:
                    grid.setdefault((int(it[0] // 50), int(it[2] // 50)), []).append(it)

                def in_kerb(x, z):
                    for i in range(int(x // 50) - 3, int(x // 50) + 4):
                        for j in range(int(z // 50) - 3, int(z // 50) + 4):
                            for bx, by, bz, yaw, sx, sy, sz, c in grid.get((i, j), ()):
                                u = N.dir_of(yaw)
                                r = N.right_of(u)
                                dx, dz = x - bx, z - bz
                                if abs(dx * u[0] + dz * u[1]) <= sz / 2 and abs(dx * r[0] + dz * r[1]) <= sx / 2 + 0.01:
                                    return True
                    return False

                for road in n.roads:
                    s0, s1 = road.trim(n)
                    line = road.drawn
                    s = s0 + N.CORNER_SETBACK + 0.5
                    while s < s1 - N.CORNER_SETBACK - 0.5:
                        x, z, u = line.at(s)
                        r = N.right_of(u)
                        for side in (1, -1):
                            o = side * D.KERB_OFF
                            self.assertTrue(in_kerb(x + r[0] * o, z + r[1] * o), "%s: %s at %.0f" % (env, road.name, s))
                        s += 1.0
                x0, z0, x1, z1 = n.bounds
                walls = batches["walls"].items
                self.assertTrue(batches["walls"].collide)
                self.assertGreaterEqual(min(w[0] for w in walls), x0 - 1.5)
                self.assertLessEqual(max(w[0] for w in walls), x1 + 1.5)
                for lane in n.lanes:
                    for x, z in lane.line.pts:
                        self.assertTrue(x0 + 20 < x < x1 - 20 and z0 + 20 < z < z1 - 20)
                # The walls run the whole way round.
                length = sum(w[6] for w in walls)
                self.assertGreaterEqual(length, 2 * ((x1 - x0) + (z1 - z0)))

    def test_roundabouts_keep_the_island_on_the_left(self):
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                rings = [lane for lane in n.lanes if lane.kind == "ring"]
                self.assertTrue(rings)
                for lane in rings:
                    j = n.junctions[lane.junction]
                    a, b = lane.line.pts[0], lane.line.pts[1]
                    u = N.norm((b[0] - a[0], b[1] - a[1]))
                    left = (-N.right_of(u)[0], -N.right_of(u)[1])
                    to_centre = N.norm((j.x - a[0], j.z - a[1]))
                    self.assertGreater(left[0] * to_centre[0] + left[1] * to_centre[1], 0.99)

    def test_check_post_points_lie_in_their_lanes(self):
        # The bus handed back at (-868, -623) facing west; the patrol car's point in the
        # south-bound lane of the road north.
        for env in ENVS:
            with self.subTest(env=env):
                n = net(env)
                for p, heading in (((-868.0, -623.0), -90.0), ((-1146.4, -470.3), 180.0)):
                    found = n.lane_at(p, heading)
                    self.assertIsNotNone(found)
                    lane, s, gap = found
                    self.assertLess(gap, 0.05)
                    self.assertEqual(n.lanes[lane].junction, -1)


class ShippedScenes(unittest.TestCase):
    def test_each_driving_scene_carries_its_network_as_built(self):
        # The component the engine reads: on one object "Road Network", every index in
        # range, every lane of two points or more whose end is where its nexts start (as
        # the engine's own check has it, within 0.5 m), all at the road's height.
        for env in ENVS:
            with self.subTest(env=env):
                with open(os.path.join(CONTENT, SCENES[env]), encoding="utf-8") as f:
                    objects = json.load(f)["objects"]
                holders = [o for o in objects for c in o.get("components", []) if c["type"] == "RoadNetwork"]
                self.assertEqual([o.get("name") for o in holders], ["Road Network"])
                rn = [c for c in holders[0]["components"] if c["type"] == "RoadNetwork"][0]
                lanes, junctions, roads = rn["lanes"], rn["junctions"], rn["roads"]
                built = net(env)
                self.assertEqual((len(lanes), len(junctions), len(roads)),
                                 (len(built.lanes), len(built.junctions), len(built.roads)))
                for i, lane in enumerate(lanes):
                    self.assertGreaterEqual(len(lane["points"]), 2)
                    self.assertTrue(lane["next"])
                    self.assertTrue(-1 <= lane["junction"] < len(junctions))
                    self.assertTrue(-1 <= lane["road"] < len(roads))
                    self.assertNotEqual(lane["junction"] < 0, lane["road"] < 0)  # one or the other
                    self.assertTrue(all(p[1] == N.ROAD_Y for p in lane["points"]))
                    for k in lane["next"]:
                        self.assertTrue(0 <= k < len(lanes))
                        a, b = lane["points"][-1], lanes[k]["points"][0]
                        self.assertLess(math.dist((a[0], a[2]), (b[0], b[2])), 0.5, "lane %d to %d" % (i, k))
                self.assertEqual({j["kind"] for j in junctions}, {"Tee", "Cross", "Roundabout"})


class Routes(unittest.TestCase):
    def test_routes_follow_their_turns(self):
        n = net("day")
        # (start, heading, turns, length, [(d, expected heading)])
        table = [
            ((-600, -623), -90, ["right"], 800, [(268, -90), (700, 0)]),
            ((253, -200), 0, ["straight", ("roundabout", 3)], 700, [(200, 0), (650, -90)]),
            ((253, -200), 0, ["straight", "right"], 500, [(480, 90)]),
            ((-197, 0), 0, ["right"], 350, [(330, 90)]),
        ]
        for start, heading, turns, length, checks in table:
            with self.subTest(start=start, turns=turns):
                r = n.route(start, heading, turns, length)
                self.assertEqual(len(r.turns), len([t for t in r.turns if t[0] < length + 60]))
                (x, _, z), h = r.point(0, right=N.LANE)
                self.assertAlmostEqual(x, start[0], places=2)
                self.assertAlmostEqual(z, start[1], places=2)
                for d, want in checks:
                    self.assertAlmostEqual(N.wrap(r.at(d)[2] - want), 0.0, delta=1.0)
                # The lanes it follows are linked, and its path has no gaps.
                for a, b in zip(r.lanes, r.lanes[1:]):
                    self.assertIn(b, n.lanes[a].next)
                # The drawn path is the lanes end to end (no bays here): as long as they are.
                pts = r.lane_points()
                walked = sum(math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(pts, pts[1:]))
                lane_sum = sum(n.lanes[k].line.length for k in r.lanes[1:]) + r._lane_start[1]
                self.assertAlmostEqual(walked, lane_sum, delta=0.01)
        r = n.route((-600, -623), -90, ["right"], 800)
        self.assertEqual(r.point(268, right=N.LANE)[0], (-868.0, 0.0, -623.0))
        self.assertEqual([t[1] for t in r.turns], ["Right"])

    def test_clear_stretches_stop_at_junctions(self):
        n = net("day")
        # (start, turns, length, d, margin, clear): the x = 250 street's north-bound lane
        # starts 16 m past the tee at z = -450 and ends 16 m before the cross at z = -100.
        table = [
            ((253, -420), [], 300, 0, 10, True),
            ((253, -420), [], 300, 0, 20, False),     # reaches back into the tee
            ((253, -420), [], 300, 150, 160, False),  # into the cross
            ((253, -420), [], 300, 150, 150 - 14 - 2, True),
            ((253, -420), [], 300, 304, 2, False),    # inside the cross
        ]
        for start, turns, length, d, margin, want in table:
            with self.subTest(d=d, margin=margin):
                self.assertEqual(n.route(start, 0, turns, length).clear(d, margin), want)

    def test_route_mistakes_are_refused(self):
        n = net("day")
        bad = [
            ((-600, -610), -90, [], 100),                 # not on a lane
            ((-600, -623), 90, [], 100),                  # against the lane's direction
            ((253, -200), 0, [("roundabout", 1)], 300),   # a cross is not a roundabout
            ((253, -200), 0, ["straight", ("roundabout", 0)], 400),  # exits count from 1
            ((253, -200), 0, ["sideways"], 300),
            ((-600, -623), -90, ["right", "left", "left", "left", "left"], 300),  # turns never reached
            ((-600, -623), -90, ["right"], 527.4 + 5),    # ends inside a junction
        ]
        for start, heading, turns, length in bad:
            with self.subTest(start=start, turns=turns, length=length):
                with self.assertRaises(ValueError):
                    n.route(start, heading, turns, length)

    def test_a_bay_moves_the_stop_to_the_kerb_and_is_drawn(self):
        n = N.build("day")
        r = n.route((-600, -623), -90, ["right"], 800)
        before = [r.point(d, right=N.LANE)[0] for d in (100, 150, 200)]
        self.assertEqual(r.pull_in(150), 150)
        after = [r.point(d, right=N.LANE)[0] for d in (100, 150, 200)]
        self.assertEqual(before[0], after[0])
        self.assertEqual(before[2], after[2])
        self.assertAlmostEqual(after[1][2] - before[1][2], N.BAY_W, places=3)  # west-bound: right is +z
        pts = r.lane_points()
        steps = [math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(pts, pts[1:])]
        self.assertTrue(all(s > 0 for s in steps))
        # Distances along the drawn path grow by the bay's tapers, only after them.
        self.assertEqual(r.along(100), 100)
        self.assertGreater(r.along(300), 300)
        self.assertLess(r.along(300), 301)
        walked = sum(math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(pts, pts[1:]))
        self.assertAlmostEqual(walked, r.along(r.path.length), delta=0.05)
        # The drawn kerb steps back behind the bay; the bay keeps clear of scenery.
        self.assertEqual(len(n.merged_bays()), 1)
        self.assertEqual([(b["d"], b["side"]) for b in n.bays], [(150, 1)])
        kc = n.keep_clear()
        (x, _, z), _ = r.point(150, right=N.KERB + 1.5)
        self.assertFalse(kc.is_clear(x, z, 0.5))
        # A second bay over the first merges with it.
        r2 = n.route((-620, -623), -90, [], 300)
        r2.pull_in(140)
        self.assertEqual(len(list(n.merged_bays().values())[0]), 1)
        # Not on a junction.
        with self.assertRaises(ValueError):
            r.pull_in(527)

    def test_sites_and_keep_clear(self):
        n = N.build("day")
        r = n.route((-600, -623), -90, ["right"], 800)
        fuel = n.add_site("fuel", r, 330)
        toll = n.add_site("toll", r, 420)
        self.assertEqual([s["kind"] for s in n.sites], ["fuel", "toll"])
        kc = n.keep_clear()
        for site in (fuel, toll):
            self.assertFalse(kc.is_clear(site["pos"][0], site["pos"][1]))
        # Every lane is kept clear; open ground between the roads is not.
        for lane in n.lanes[::7]:
            x, z, _ = lane.line.at(lane.line.length / 2)
            self.assertFalse(kc.is_clear(x, z))
        self.assertTrue(kc.is_clear(-850, -400, 5))
        self.assertTrue(kc.is_clear(100, 400, 5))
        with self.assertRaises(ValueError):
            n.add_site("fuel", r, 530)

    def test_output_is_deterministic(self):
        a = D.network_component(N.build("night"))
        b = D.network_component(N.build("night"))
        self.assertEqual(a, b)


if __name__ == "__main__":
    unittest.main()
