"""The scenery of the driving scenes stays off the roads and has every kind it should.

On a small town-and-country network of the test's own, and on the network of each shipped
driving scene: no solid scenery instance overlaps a keep-clear shape of the network, each
town has at least 150 buildings, and every kind of scenery of the scene's look is there."""

import importlib.util
import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "..", "tools", "scenegen")
SCENES = os.path.join(GEN, "scenes")
sys.path.insert(0, GEN)

import scenery  # noqa: E402
from scenelib import Scene, comp  # noqa: E402
from scenery_geom import Circle, Grid, Poly, Rect, inside_polygon, overlaps  # noqa: E402


class StandInNetwork:
    """A 5 x 5 grid of two-lane streets (a town) with roads out into the country and a beach
    strip along the east edge; keep-clear shapes are the carriageways with their pavements,
    the junctions and two bays."""

    SPACING, N, LANE, HALF = 110.0, 5, 3.0, 9.0  # HALF: centre line to the back of the pavement

    def __init__(self):
        s, n = self.SPACING, self.N
        self.nodes = [(-220 + i * s, -220 + j * s) for j in range(n) for i in range(n)]
        self.roads = []
        for j in range(n):
            for i in range(n):
                if i + 1 < n:
                    self.roads.append((self.nodes[j * n + i], self.nodes[j * n + i + 1]))
                if j + 1 < n:
                    self.roads.append((self.nodes[j * n + i], self.nodes[(j + 1) * n + i]))
        # Country roads out of the town's corners.
        self.roads += [((-220, -220), (-900, -220)), ((-900, -220), (-900, 600)), ((220, 220), (220, 900))]
        self.bays = [{"road": 0, "d": 50, "side": 1, "pos": (-165, 0.06, -229.0), "heading": 90.0},
                     {"road": 1, "d": 50, "side": 1, "pos": (-211.0, 0.06, -165), "heading": 0.0}]
        self.bounds = (-1000, -400, 560, 1000)
        self.areas = [("Town", "town", [(-260, -260), (260, -260), (260, 260), (-260, 260)]),
                      ("Coast", "beach", [(300, -400), (560, -400), (560, 1000), (300, 1000)]),
                      ("Country", "country", [(-1000, -400), (300, -400), (300, 1000), (-1000, 1000)])]

    def keep_clear(self):
        out = []
        for (x0, z0), (x1, z1) in self.roads:
            length = math.hypot(x1 - x0, z1 - z0)
            h = math.degrees(math.atan2(x1 - x0, z1 - z0))
            out.append({"kind": "rect", "centre": ((x0 + x1) / 2, (z0 + z1) / 2), "size": (2 * self.HALF, length),
                        "yaw": h})
        for x, z in {p for r in self.roads for p in r}:
            out.append({"kind": "circle", "centre": (x, z), "radius": 16})
        for b in self.bays:
            out.append({"kind": "rect", "centre": (b["pos"][0], b["pos"][2]), "size": (8, 40), "yaw": b["heading"]})
        return out

    def emit(self, scene, parent):
        lanes = []
        for (x0, z0), (x1, z1) in self.roads:
            for (ax, az), (bx, bz) in (((x0, z0), (x1, z1)), ((x1, z1), (x0, z0))):
                h = math.atan2(bx - ax, bz - az)
                rx, rz = math.cos(h) * self.LANE, -math.sin(h) * self.LANE
                fx, fz = math.sin(h) * 16, math.cos(h) * 16
                lanes.append({"points": [[ax + rx + fx, 0.06, az + rz + fz], [bx + rx - fx, 0.06, bz + rz - fz]],
                              "width": 3.5, "speed": 13.9, "next": [], "junction": -1, "road": 0})
        scene.add("road_network", name="Road Network", parent=parent, components=[comp("RoadNetwork", lanes=lanes)])


keep_shapes = scenery.keep_shapes


def solid_instances(scene):
    """(object name, Rect) of every solid instance under the scenery root."""
    out = []
    for o in scene.objects:
        if not o["id"].startswith("scenery_"):
            continue
        for c in o.get("components", ()):
            if c["type"] == "SceneryInstances" and c.get("collide"):
                v = c["instances"]
                for i in range(0, len(v), 8):
                    x, _, z, yaw, sx, _, sz, _ = v[i:i + 8]
                    out.append((o.get("name"), Rect(x, z, yaw, sx / 2, sz / 2)))
    return out


def instance_counts(scene):
    out = {}
    for o in scene.objects:
        for c in o.get("components", ()):
            if c["type"] == "SceneryInstances" and o["id"].startswith("scenery_"):
                out[o["id"][len("scenery_"):]] = len(c["instances"]) // 8
    return out


def overlapping(scene, shapes):
    grid = Grid(24.0)
    for s in shapes:
        grid.add(s)
    return [(name, (round(r.cx, 1), round(r.cz, 1))) for name, r in solid_instances(scene) if grid.hits(r)]


# The buildings of a town, one component per facade.
BUILDING_KINDS = ("scenery_buildings", "scenery_houses", "scenery_offices")


def buildings_in(scene, poly):
    count = 0
    for o in scene.objects:
        if o["id"] in BUILDING_KINDS:
            v = o["components"][0]["instances"]
            count += sum(1 for i in range(0, len(v), 8) if inside_polygon(v[i], v[i + 2], poly))
    return count


TOWN_KINDS = {"buildings", "roofs", "doors", "trunks", "crowns", "lamps", "lamp_heads", "benches", "shelters", "signs",
              "fences", "cars"}
LOOK_KINDS = {
    "day": TOWN_KINDS | {"snow_roofs", "snow_banks", "snow_crowns", "snow_hills", "snow_fields", "fields", "hills",
                         "farms"},
    "night": TOWN_KINDS | {"windows"},
    "beach": TOWN_KINDS | {"sand", "sea", "palms", "fronds", "promenade", "huts", "umbrellas"},
}


class GeometryTest(unittest.TestCase):
    def test_overlap_table(self):
        a = Rect(0, 0, 0, 1, 2)  # 2 wide in x, 4 long in z
        cases = [
            (Rect(1.9, 0, 0, 1, 1), True),
            (Rect(2.1, 0, 0, 1, 1), False),
            (Rect(2.0, 0, 0, 1, 1), False),           # touching is apart
            (Rect(2.3, 2.3, 45, 1, 1), False),        # the turned square's corner stays short of a's corner
            (Rect(1.5, 2.5, 45, 1, 1), True),
            (Circle(1.5, 0, 0.6), True),
            (Circle(1.5, 2.5, 0.6), False),          # off the corner, though inside the bounding boxes
            (Poly([(0.5, 0.5), (3, 0.5), (3, 3)]), True),
            (Poly([(1.2, -3), (3, -3), (3, 3)]), False),
        ]
        for shape, want in cases:
            with self.subTest(shape=type(shape).__name__, box=shape.box):
                self.assertEqual(overlaps(a, shape), want)
                self.assertEqual(overlaps(shape, a), want)

    def test_inside_polygon_of_a_concave_outline(self):
        ell = [(0, 0), (10, 0), (10, 4), (4, 4), (4, 10), (0, 10)]
        for (x, z), want in [((2, 2), True), ((8, 2), True), ((2, 8), True), ((8, 8), False), ((-1, 5), False)]:
            self.assertEqual(inside_polygon(x, z, ell), want, (x, z))


def build_on(net, env):
    s = Scene("test")
    s.add("world", name="World")
    if env == "day":
        s.add("SnowEnv", name="Snow Environment", active=False)
    net.emit(s, "world")
    scenery.build(s, "world", net, env)
    return s


class StandInSceneryTest(unittest.TestCase):
    def test_each_look_on_the_stand_in_network(self):
        net = StandInNetwork()
        shapes = keep_shapes(net)
        for env in ("day", "night", "beach"):
            with self.subTest(env=env):
                s = build_on(net, env)
                self.assertEqual(overlapping(s, shapes), [])
                counts = instance_counts(s)
                self.assertEqual(sorted(LOOK_KINDS[env] - set(counts)), [])
                self.assertGreaterEqual(buildings_in(s, net.areas[0][2]), 150)
                if env == "day":
                    snow = [o for o in s.objects if o.get("parent") == "SnowEnv"]
                    self.assertEqual(sorted(o["id"] for o in snow),
                                     ["scenery_snow_banks", "scenery_snow_crowns", "scenery_snow_far_ground",
                                      "scenery_snow_fields", "scenery_snow_hills", "scenery_snow_roofs"])

    def test_shelters_at_free_bays_only(self):
        net = StandInNetwork()
        s = Scene("test")
        s.add("world", name="World")
        net.emit(s, "world")
        # A level's own shelter beside the first bay (under a moved, turned parent).
        s.add("lvl", name="Level 1", pos=(-165, 0, -229.0), rot=(0, 90, 0))
        s.add("lvl_shelter", name="Bus Shelter", parent="lvl", pos=(-9, 0, 0))
        scenery.build(s, "world", net, "day")
        walls = [o for o in s.objects if o["id"] == "scenery_shelters"][0]["components"][0]["instances"]
        centres = [(walls[i], walls[i + 2]) for i in range(0, len(walls), 8)]
        near = [[c for c in centres if math.hypot(c[0] - b["pos"][0], c[1] - b["pos"][2]) < 15] for b in net.bays]
        self.assertEqual([len(n) for n in near], [0, 3])

    def test_level_things_beside_the_road_keep_their_room(self):
        net = StandInNetwork()
        spot = (-150.0, -236.0)  # behind the pavement of the first street, where a row of buildings stands
        bare = build_on(net, "day")
        self.assertTrue(any(math.hypot(r.cx - spot[0], r.cz - spot[1]) < 5 for _, r in solid_instances(bare)))
        s = Scene("test")
        s.add("world", name="World")
        net.emit(s, "world")
        s.add("L0", name="Level 1", active=False)
        s.add("L0_stop", name="Stop", parent="L0", pos=(spot[0], 0, spot[1] + 10))
        s.add("L0_rider", name="Rider", parent="L0_stop", pos=(0, 0, -10))
        scenery.build(s, "world", net, "day")
        self.assertEqual([n for n, r in solid_instances(s) if math.hypot(r.cx - spot[0], r.cz - spot[1]) < 5], [])

    def test_same_network_same_scenery(self):
        net = StandInNetwork()
        self.assertEqual(build_on(net, "night").to_json(), build_on(net, "night").to_json())


class ShippedScenesTest(unittest.TestCase):
    """Each driving scene as the generator builds it, with the network its levels filled in."""

    SCENES = [("driving", "day"), ("night", "night"), ("beach", "beach")]

    @classmethod
    def setUpClass(cls):
        cls.built = {}
        seen = []
        real = scenery.build

        def spy(scene, parent, net, env):
            seen.append(net)
            return real(scene, parent, net, env)

        scenery.build = spy
        try:
            for name, env in cls.SCENES:
                spec = importlib.util.spec_from_file_location("scene_" + name, os.path.join(SCENES, name + ".py"))
                mod = importlib.util.module_from_spec(spec)
                spec.loader.exec_module(mod)
                scene = mod.build()
                cls.built[name] = (scene, seen[-1], env)
        finally:
            scenery.build = real

    def test_no_solid_scenery_on_the_network(self):
        for name, (scene, net, _) in self.built.items():
            with self.subTest(scene=name):
                self.assertEqual(overlapping(scene, keep_shapes(net)), [])
                # The same asked of the network's own test, at the corners, edge middles and
                # centre of every solid footprint (a check that shares no code with ours).
                kc = net.keep_clear()
                inside = []
                for name, r in solid_instances(scene):
                    pts = [(r.cx, r.cz)] + [((x + r.cx) / 2, (z + r.cz) / 2) for x, z in r.corners]
                    pts += [(x + (r.cx - x) * 0.01, z + (r.cz - z) * 0.01) for x, z in r.corners]
                    pts += [((x0 + x1) / 2, (z0 + z1) / 2) for (x0, z0), (x1, z1) in zip(r.corners, r.corners[1:] + r.corners[:1])]
                    if not all(kc.is_clear(x, z, 0.0) for x, z in pts):
                        inside.append((name, round(r.cx, 1), round(r.cz, 1)))
                self.assertEqual(inside, [])

    def test_towns_are_built_up_and_every_kind_is_there(self):
        for name, (scene, net, env) in self.built.items():
            with self.subTest(scene=name):
                towns = [(n, buildings_in(scene, poly)) for n, kind, poly in net.areas if kind == "town"]
                self.assertTrue(towns)
                for town, count in towns:
                    self.assertGreaterEqual(count, 150, town)
                self.assertEqual(sorted(LOOK_KINDS[env] - set(instance_counts(scene))), [])


if __name__ == "__main__":
    unittest.main()
