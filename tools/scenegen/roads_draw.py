"""The drawn roads of a network (network.py): the RoadNetwork component, asphalt, lines,
kerbs with their colliders, pavements, bus bays, zebra crossings, station and plaza pads,
the walls at the world's edges; and the areas scenery keeps out of.

Repeated pieces are collected in batches of boxes (one palette, one collider rule each)
and written as SceneryInstances components, or as one object per piece while
USE_INSTANCES is off.
"""

import math

import network as N
from scenelib import box_collider, comp, instances, renderer, vec

USE_INSTANCES = True
LAYER = 0  # drawn as far as the camera sees (no cull distance of its own)

ASPHALT_Y = N.ROAD_Y - 0.05   # boxes 0.1 high: the top is the road surface
KERB_H = 0.25
KERB_W = 0.4
KERB_OFF = N.KERB + KERB_W / 2
PAVE_W = 3.5
PAVE_OFF = N.KERB + KERB_W + PAVE_W / 2
WALL_H = 4.0
# The longest piece drawn in one box: the window culls a thing by the distance of its
# centre, so a long straight is cut into pieces that come and go with the view.
MAX_PIECE = 120.0

# The colours are tints over the surfaces' textures (white: the texture as painted).
LOOKS = {
    "day": dict(asphalt=(1, 1, 1, 1), pave=(1, 1, 1, 1), line=(0.95, 0.85, 0.2, 1)),
    "night": dict(asphalt=(0.75, 0.75, 0.8, 1), pave=(0.7, 0.7, 0.72, 1), line=(0.9, 0.8, 0.25, 1)),
    "beach": dict(asphalt=(1.1, 1.08, 1.05, 1), pave=(1.25, 1.18, 1.0, 1), line=(0.98, 0.98, 0.95, 1)),
}
KERB_C = (1, 1, 1, 1)
WHITE = (0.95, 0.95, 0.95, 1)


class Batch:
    """Boxes sharing a shape, a collider rule and a tag."""

    def __init__(self, key, name, palette, collide=False, tag="Untagged", layer=LAYER, shape="Box", texture=None):
        self.key, self.name, self.texture = key, name, texture
        self.palette = [tuple(c) for c in palette]
        self.collide, self.tag, self.layer, self.shape = collide, tag, layer, shape
        self.items = []

    def add(self, x, y, z, yaw, sx, sy, sz, colour=0):
        self.items.append((x, y, z, yaw, sx, sy, sz, colour))

    def segments(self, pts, width, height, y, overlap=0.0, colour=0, min_len=0.05):
        """Boxes along a polyline of (x, z), one per straight run."""
        for a, b in _runs(pts):
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            if L < min_len:
                continue
            n = int(math.ceil(L / MAX_PIECE))
            h = N.heading_of(b[0] - a[0], b[1] - a[1])
            for k in range(n):
                t = (k + 0.5) / n
                self.add(a[0] + (b[0] - a[0]) * t, y, a[1] + (b[1] - a[1]) * t, h, width, height, L / n + overlap, colour)


def _runs(pts):
    """Consecutive segments merged where they are in line."""
    out = []
    start = pts[0]
    for i in range(1, len(pts)):
        if i + 1 < len(pts):
            u = N.norm((pts[i][0] - start[0], pts[i][1] - start[1]))
            v = N.norm((pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]))
            if abs(N.turn_angle(u, v)) < 0.05:
                continue
        out.append((start, pts[i]))
        start = pts[i]
    return out


def _bay_offset(spans, s):
    off = 0.0
    for s0, s1 in spans:
        if s0 <= s <= s1:
            return N.BAY_W
        for a, b, up in ((s0 - N.TAPER, s0, True), (s1, s1 + N.TAPER, False)):
            if a <= s <= b:
                t = (s - a) / N.TAPER
                o = 3 * t * t - 2 * t ** 3
                off = max(off, N.BAY_W * (o if up else 1 - o))
    return off


def _side_line(road, s0, s1, side, base, spans):
    """Points `base` metres to one side of the road's centre line (bays pushed out)."""
    c = road.drawn
    ds = {s0, s1}
    for s in c.s:
        if s0 < s < s1:
            ds.add(s)
    for b0, b1 in spans:
        for a, b in ((b0 - N.TAPER, b0), (b1, b1 + N.TAPER)):
            for i in range(9):
                s = a + (b - a) * i / 8
                if s0 < s < s1:
                    ds.add(s)
    out = []
    for s in sorted(ds):
        x, z, u = c.at(s)
        # At a sample that is a corner of the line, the mitre of the two directions.
        r = N.right_of(u)
        o = side * (base + _bay_offset(spans, s))
        out.append((x + r[0] * o, z + r[1] * o))
    return out


def _corner_curves(net, node):
    """The kerb round each corner of a junction, from one arm's kerb to the next arm's."""
    out = []
    arms = node.arm_list
    S = node.radius + N.CORNER_SETBACK
    c = (node.x, node.z)
    for i in range(len(arms)):
        h0, u0 = arms[i][0], arms[i][1]
        h1, u1 = arms[(i + 1) % len(arms)][0], arms[(i + 1) % len(arms)][1]
        gap = (h1 - h0) % 360.0
        if gap > 200:
            raise ValueError("%s: junction %s leaves %d degrees between roads" % (net.env, node.name, gap))
        n0, n1 = N.right_of(u0), N.right_of(u1)
        p0 = (c[0] + u0[0] * S + n0[0] * KERB_OFF, c[1] + u0[1] * S + n0[1] * KERB_OFF)
        p1 = (c[0] + u1[0] * S - n1[0] * KERB_OFF, c[1] + u1[1] * S - n1[1] * KERB_OFF)
        out.append(N.bezier(p0, (-u0[0], -u0[1]), p1, u1, step=4.0, deg=9.0))
    return out


def draw(net):
    """The batches of everything drawn for the network."""
    look = LOOKS[net.env]
    B = {}

    def batch(key, *a, **k):
        B[key] = Batch(key, *a, **k)
        return B[key]

    # The window draws each batch with its texture (content/textures), in metres.
    asphalt = batch("asphalt", "Asphalt", [look["asphalt"]], texture="asphalt")
    lines = batch("lines", "Road Markings", [look["line"], WHITE], texture="lane_paint")
    kerbs = batch("kerbs", "Kerbs", [KERB_C], collide=True, tag="Kerb", texture="kerb")
    paves = batch("paves", "Pavements", [look["pave"]], texture="pavement")
    pads = batch("pads", "Forecourts", [(0.85, 0.85, 0.85, 1), (1.1, 1.1, 1.15, 1)], texture="concrete")
    discs = batch("discs", "Roundabouts", [look["asphalt"]], shape="Cylinder", texture="asphalt")
    islands = batch("islands", "Roundabout Islands", [(1, 1, 1, 1)], shape="Cylinder", texture="grass")
    walls = batch("walls", "World Edge", [(0.9, 0.85, 0.8, 1)], collide=True, tag="Untagged", texture="concrete")
    bays = net.merged_bays()
    for road in net.roads:
        road.drawn = N.Line(N.simplify(road.centre.pts))
        c = road.drawn
        na, nb = net.nodes[road.a], net.nodes[road.b]
        a0 = N.RING_OUTER - 1.0 if na.kind == "Roundabout" else 0.0
        a1 = c.length - (N.RING_OUTER - 1.0 if nb.kind == "Roundabout" else 0.0)
        asphalt.segments(c.sub(a0, a1), N.ROAD_W, 0.1, ASPHALT_Y, overlap=0.6)
        s0, s1 = road.trim(net)
        lines.segments(c.sub(s0 + 1, s1 - 1), 0.2, 0.02, N.ROAD_Y + 0.015, colour=0)
        for side in (1, -1):
            spans = bays.get((road.index, side), [])
            k0, k1 = s0 + N.CORNER_SETBACK, s1 - N.CORNER_SETBACK
            lines.segments(_side_line(road, s0 + 1, s1 - 1, side, N.KERB - 0.45, []), 0.15, 0.02, N.ROAD_Y + 0.015,
                           colour=1)
            kerbs.segments(_side_line(road, k0, k1, side, KERB_OFF, spans), KERB_W, KERB_H, N.ROAD_Y + KERB_H / 2 - 0.05,
                           overlap=0.3)
            paves.segments(_side_line(road, k0, k1, side, PAVE_OFF, spans), PAVE_W, 0.1, N.ROAD_Y + 0.02, overlap=0.6)
            for b0, b1 in spans:
                # The bay's surface, as wide as the kerb is set back.
                full = _side_line(road, b0, b1, side, N.KERB + N.BAY_W / 2, [])
                asphalt.segments(full, N.BAY_W + 0.4, 0.1, ASPHALT_Y, overlap=0.6)
                for a, b in ((b0 - N.TAPER, b0), (b1, b1 + N.TAPER)):
                    for i in range(6):
                        sa, sb = a + (b - a) * i / 6, a + (b - a) * (i + 1) / 6
                        o = _bay_offset(spans, (sa + sb) / 2)
                        piece = _side_line(road, sa, sb, side, N.KERB + o / 2, [])
                        asphalt.segments(piece, o + 0.4, 0.1, ASPHALT_Y, overlap=0.3)
    for node in net.nodes:
        c = (node.x, node.z)
        curves = _corner_curves(net, node)
        for cv in curves:
            kerbs.segments(cv, KERB_W, KERB_H, N.ROAD_Y + KERB_H / 2 - 0.05, overlap=0.3)
            asphalt.segments(N.offset_line(cv, 2.6), 5.0, 0.1, ASPHALT_Y, overlap=0.6)
            paves.segments(N.offset_line(cv, -(KERB_W / 2 + PAVE_W / 2)), PAVE_W, 0.1, N.ROAD_Y + 0.02, overlap=0.6)
        if node.kind == "Roundabout":
            discs.add(c[0], ASPHALT_Y, c[1], 0, N.RING_OUTER * 2, 0.1, N.RING_OUTER * 2)
            islands.add(c[0], 0.2, c[1], 0, N.ISLAND_R * 2 - 0.6, 0.3, N.ISLAND_R * 2 - 0.6, 0)
            ring = N.arc(c, N.ISLAND_R - KERB_W / 2, 0, 360)
            kerbs.segments(ring, KERB_W, KERB_H, N.ROAD_Y + KERB_H / 2 - 0.05, overlap=0.3)
        elif node.kind == "Cross":
            for h, u, _, _, _ in node.arm_list:
                # A zebra crossing just outside the junction on each road.
                s = node.radius + N.CORNER_SETBACK + 2.5
                r = N.right_of(u)
                for k in range(10):
                    o = -5.4 + 1.2 * k
                    lines.add(c[0] + u[0] * s + r[0] * o, N.ROAD_Y + 0.016, c[1] + u[1] * s + r[1] * o, h, 0.6, 0.02, 4.0,
                              1)
    for site in net.sites:
        (x, z), h = site["pos"], site["heading"]
        pads.add(x, N.ROAD_Y - 0.03 if site["kind"] == "fuel" else N.ROAD_Y - 0.04, z, h, site["width"], 0.1,
                 site["length"], 0 if site["kind"] == "fuel" else 1)
    x0, z0, x1, z1 = net.bounds
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    for a, b in (((x0 - 1, z0), (x1 + 1, z0)), ((x0 - 1, z1), (x1 + 1, z1)), ((x0, z0 - 1), (x0, z1 + 1)),
                 ((x1, z0 - 1), (x1, z1 + 1))):
        walls.segments([a, b], 2.0, WALL_H, WALL_H / 2)
    return [b for b in B.values() if b.items]


def ground(net, colour, margin=100.0, tile=200.0, height=-0.06, texture=None):
    """Tiles of ground under the whole network and past its edges, centred `height` up,
    drawn with `texture` (a name of content/textures) in the window."""
    x0, z0, x1, z1 = net.bounds
    x0, z0, x1, z1 = x0 - margin, z0 - margin, x1 + margin, z1 + margin
    nx, nz = int(math.ceil((x1 - x0) / tile)), int(math.ceil((z1 - z0) / tile))
    sx, sz = (x1 - x0) / nx, (z1 - z0) / nz
    items = [(x0 + sx * (i + 0.5), height, z0 + sz * (j + 0.5), 0, sx, 0.1, sz, 0) for i in range(nx) for j in range(nz)]
    return instances("Box", [colour], items, texture=texture)


def _r(v):
    return round(v, 3)


def network_component(net):
    roads = [{"name": r.name, "lanes": 2, "width": N.ROAD_W} for r in net.roads]
    junctions = [{"centre": vec(_r(n.x), N.ROAD_Y, _r(n.z)), "radius": n.radius, "kind": n.kind} for n in net.junctions]
    lanes = []
    for lane in net.lanes:
        lanes.append({"points": [vec(_r(p[0]), N.ROAD_Y, _r(p[1])) for p in lane.line.pts], "width": N.LANE_W,
                      "speed": lane.speed, "next": list(lane.next), "junction": lane.junction, "road": lane.road})
    return comp("RoadNetwork", roads=roads, junctions=junctions, lanes=lanes)


def emit(net, scene, parent):
    problems = net.problems()
    if problems:
        raise ValueError("%s road network: %s" % (net.env, "; ".join(problems[:5])))
    root = scene.add("road_network", name="Road Network", parent=parent, components=[network_component(net)])
    for b in draw(net):
        oid = "roads_" + b.key
        if USE_INSTANCES:
            scene.add(oid, name=b.name, parent=root, layer=b.layer,
                      components=[instances(b.shape, b.palette, b.items, collide=b.collide, tag=b.tag,
                                            texture=b.texture)])
            continue
        scene.add(oid, name=b.name, parent=root)
        for k, (x, y, z, yaw, sx, sy, sz, ci) in enumerate(b.items):
            comps = [renderer(b.shape, (_r(sx), _r(sy), _r(sz)), b.palette[ci], texture=b.texture)]
            if b.collide:
                comps.append(box_collider((_r(sx), _r(sy), _r(sz))))
            scene.add("%s%d" % (oid, k), name=b.name, parent=oid, pos=(_r(x), _r(y), _r(z)), rot=(0, _r(yaw), 0),
                      layer=b.layer, tag=b.tag if b.collide and b.tag != "Untagged" else None, components=comps)
    return root


# ---------------------------------------------------------------- keep-clear areas

class KeepClear:
    """Rectangles (cx, cz, heading, length, width) and circles (cx, cz, radius) that
    scenery stays out of, bucketed on a grid for quick tests."""

    CELL = 50.0

    def __init__(self, rects, circles):
        self.rects = rects
        self.circles = circles
        self._grid = {}
        for k, (cx, cz, h, L, W) in enumerate(rects):
            self._put(("r", k), cx, cz, math.hypot(L, W) / 2)
        for k, (cx, cz, R) in enumerate(circles):
            self._put(("c", k), cx, cz, R)

    def _put(self, key, cx, cz, R):
        C = self.CELL
        for i in range(int(math.floor((cx - R) / C)), int(math.floor((cx + R) / C)) + 1):
            for j in range(int(math.floor((cz - R) / C)), int(math.floor((cz + R) / C)) + 1):
                self._grid.setdefault((i, j), []).append(key)

    def is_clear(self, x, z, radius=0.0):
        """True when a circle of `radius` at (x, z) touches none of the areas."""
        C = self.CELL
        seen = set()
        for i in range(int(math.floor((x - radius) / C)), int(math.floor((x + radius) / C)) + 1):
            for j in range(int(math.floor((z - radius) / C)), int(math.floor((z + radius) / C)) + 1):
                for key in self._grid.get((i, j), ()):
                    if key in seen:
                        continue
                    seen.add(key)
                    if key[0] == "c":
                        cx, cz, R = self.circles[key[1]]
                        if math.hypot(x - cx, z - cz) < R + radius:
                            return False
                    else:
                        cx, cz, h, L, W = self.rects[key[1]]
                        u = N.dir_of(h)
                        r = N.right_of(u)
                        dx, dz = x - cx, z - cz
                        a = abs(dx * u[0] + dz * u[1]) - L / 2
                        b = abs(dx * r[0] + dz * r[1]) - W / 2
                        if (a <= 0 and b <= 0) or math.hypot(max(a, 0.0), max(b, 0.0)) < radius:
                            return False
        return True

    def polygons(self):
        """Every area as a polygon of (x, z) (circles as 16-gons)."""
        out = []
        for cx, cz, h, L, W in self.rects:
            u = N.dir_of(h)
            r = N.right_of(u)
            out.append([(cx + u[0] * a * L / 2 + r[0] * b * W / 2, cz + u[1] * a * L / 2 + r[1] * b * W / 2)
                        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1))])
        for cx, cz, R in self.circles:
            out.append([(cx + R * math.sin(math.radians(a)), cz + R * math.cos(math.radians(a))) for a in range(0, 360, 22)])
        return out


def keep_clear(net):
    rects, circles = [], []
    width = N.ROAD_W + 2 * (KERB_W + PAVE_W) + 1.0
    bays = net.merged_bays()
    for road in net.roads:
        for a, b in _runs(road.centre.pts):
            L = math.hypot(b[0] - a[0], b[1] - a[1])
            rects.append(((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, N.heading_of(b[0] - a[0], b[1] - a[1]), L + 1.0, width))
        for (ri, side), spans in bays.items():
            if ri != road.index:
                continue
            for s0, s1 in spans:
                for s in _frange(s0 - N.TAPER, s1 + N.TAPER, 6.0):
                    x, z, u = road.centre.at(s)
                    r = N.right_of(u)
                    o = side * (width / 2 + N.BAY_W / 2)
                    rects.append((x + r[0] * o, z + r[1] * o, N.heading_of(*u), 6.5, N.BAY_W + 0.5))
    for node in net.nodes:
        R = node.radius + N.CORNER_SETBACK + KERB_W + PAVE_W
        circles.append((node.x, node.z, R if node.kind != "Roundabout" else R))
    for site in net.sites:
        (x, z), h = site["pos"], site["heading"]
        rects.append((x, z, h, site["length"] + 4, site["width"] + 4))
    return KeepClear(rects, circles)


def _frange(a, b, step):
    n = max(1, int(math.ceil((b - a) / step)))
    return [a + (b - a) * i / n for i in range(n + 1)]
