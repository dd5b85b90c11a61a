"""The scenery of a driving scene, placed off its road network.

    scenery.build(scene, parent_id, net, env)    # after net.emit(scene, ...)

Index:
  Site           what the placing knows: the network's road lanes (read from the emitted
                 RoadNetwork component), its keep-clear shapes, areas and bays, and the
                 footprints placed so far
  Kit            the instance lists of every kind, written as SceneryInstances objects
  _town_street   buildings set back behind the pavement, facing the street, with lamps,
                 benches, trees, front fences and parked cars in the drives between them
  _back_gardens  trees over the middle of the blocks
  _shelters      shelters and stop signs at the bays no level uses
  _windows       the night's lit windows on the street faces
  _snow_banks    the snow mode's banks along the kerbs
  _reserve_level_things  room round what the levels stand beside the road
  scenery_land   the country (fields, farms, tree lines), the beach and the far hills

The snow mode (SnowEnv) adds white caps on roofs, crowns and hills, a layer of snow on
each field and banks along the kerbs.

Everything the bus can hit is a solid instance (`collide`) that stands outside every
keep-clear shape of the network; ground plates, roofs, crowns, lamp heads and far hills
have no collider. Variation comes from hashes of the place, so the same network always
gives the same file.
"""

import math
import re

import scenery_land
from looks import MODELS
from scenelib import instances
from scenery_geom import Circle, Grid, Poly, Rect, axes, inside_polygon

ROAD_LANE_SPACING = 32.0  # metres between street lamps
# Layers the driving camera culls by distance (world/different_camera_far): 9 buildings,
# 10 small things, 11 trees, 13 lamps; 0 (never culled early) for ground plates and hills.
L_BUILDING, L_SMALL, L_TREE, L_LAMP, L_GROUND = 9, 10, 11, 13, 0


def _hash(*xs):
    v = 2166136261
    for x in xs:
        for ch in str(x):
            v = ((v ^ ord(ch)) * 16777619) & 0xFFFFFFFF
    return v


class Lane:
    """A road lane's centre line on the ground with distances along it."""

    def __init__(self, index, pts):
        self.index = index
        self.pts = [(float(p[0]), float(p[2])) for p in pts]
        self.cum = [0.0]
        for (x0, z0), (x1, z1) in zip(self.pts, self.pts[1:]):
            self.cum.append(self.cum[-1] + math.hypot(x1 - x0, z1 - z0))
        self.length = self.cum[-1]

    def at(self, d):
        """(x, z, heading) at distance d, clamped to the lane."""
        d = max(0.0, min(self.length, d))
        lo, hi = 0, len(self.cum) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.cum[mid] <= d:
                lo = mid
            else:
                hi = mid
        (x0, z0), (x1, z1) = self.pts[lo], self.pts[hi]
        seg = self.cum[hi] - self.cum[lo]
        t = 0.0 if seg == 0 else (d - self.cum[lo]) / seg
        return x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, math.degrees(math.atan2(x1 - x0, z1 - z0))


def _shape(item):
    """One keep-clear shape from the network as a Rect, Poly or Circle."""
    if isinstance(item, (Rect, Poly, Circle)):
        return item
    if isinstance(item, dict):
        kind = item.get("kind", "rect")
        c = item.get("centre") or item.get("center")
        if kind == "circle":
            return Circle(c[0], c[-1], item["radius"])
        if kind == "rect":
            w, l = item["size"]
            return Rect(c[0], c[-1], item.get("yaw", item.get("heading", 0.0)), w / 2, l / 2)
        return Poly(item["points"])
    if hasattr(item, "radius") and hasattr(item, "centre"):
        return Circle(item.centre[0], item.centre[-1], item.radius)
    pts = list(getattr(item, "corners", None) or getattr(item, "points", None) or item)
    return Poly([(p[0], p[-1]) for p in pts])


def keep_shapes(net):
    """The network's keep-clear areas as shapes: its rectangles (centre, heading, length
    along, width across) and circles, or a plain list of shapes."""
    kc = net.keep_clear()
    if hasattr(kc, "rects"):
        return ([Rect(cx, cz, h, w / 2, l / 2) for cx, cz, h, l, w in kc.rects] +
                [Circle(cx, cz, r) for cx, cz, r in kc.circles])
    return [_shape(item) for item in kc]


def bay_poses(net):
    """(x, z, heading, reach) of each bus bay: its middle on its road's centre line, facing
    so that the bay is on the right, and how far along the road either way it and its
    tapers reach."""
    out = []
    if hasattr(net, "merged_bays"):
        for (road, side), spans in sorted(net.merged_bays().items()):
            centre = net.roads[road].centre
            for s0, s1 in spans:
                x, z, u = centre.at((s0 + s1) / 2)
                h = math.degrees(math.atan2(u[0], u[1]))
                out.append((x, z, h if side > 0 else h + 180.0, (s1 - s0) / 2 + 12.0))
        return out
    for bay in getattr(net, "bays", ()):
        pos = bay["pos"]
        out.append((float(pos[0]), float(pos[-1]), float(bay["heading"]), float(bay.get("length", 30.0)) / 2 + 12.0))
    return out


def _road_network(scene):
    for o in scene.objects:
        for c in o.get("components", ()):
            if c["type"] == "RoadNetwork":
                return c
    raise ValueError("%s: scenery needs the road network emitted first" % scene.name)


class Site:
    def __init__(self, scene, net, env):
        self.scene = scene
        self.env = env
        rn = _road_network(scene)
        self.lanes = [Lane(i, ln["points"]) for i, ln in enumerate(rn["lanes"])
                      if ln.get("junction", -1) < 0 and len(ln["points"]) >= 2]
        self.keep = Grid(24.0)
        for shape in keep_shapes(net):
            self.keep.add(shape)
        self.taken = Grid(16.0)
        self.areas = [(name, kind, [(p[0], p[-1]) for p in poly]) for name, kind, poly in net.areas]
        self.bounds = tuple(net.bounds)
        self.bays = bay_poses(net)

    def area(self, x, z):
        for _, kind, poly in self.areas:
            if inside_polygon(x, z, poly):
                return kind
        return None

    def clear(self, shape, margin=0.3):
        """True when the shape (grown by margin) is off every keep-clear shape and off what
        was placed before."""
        grown = shape.grown(margin) if isinstance(shape, Rect) else shape
        return not self.keep.hits(grown) and not self.taken.hits(shape)

    def take(self, shape):
        self.taken.add(shape)

    def place(self, shape, margin=0.3):
        if self.clear(shape, margin):
            self.take(shape)
            return True
        return False

    def edge(self, x, z, h, start=1.5, reach=30.0):
        """Right of (x, z) facing h: how far out the ground first comes clear of the keep-clear
        shapes (the back of the pavement), or None within reach."""
        (rx, rz), _ = axes(h)
        off = start
        while off <= reach:
            probe = Rect(x + rx * (off + 0.25), z + rz * (off + 0.25), h, 0.25, 1.0)
            if not self.keep.hits(probe):
                return off
            off += 0.5
        return None


def offset(x, z, h, right, ahead=0.0):
    (rx, rz), (fx, fz) = axes(h)
    return x + rx * right + fx * ahead, z + rz * right + fz * ahead


class Kit:
    """The instance lists of one scene's scenery, by kind."""

    KINDS = {
        # kind: (name, shape, layer, collide, group)
        "buildings": ("Buildings", "Box", L_BUILDING, True, None),
        "houses": ("Houses", "Box", L_BUILDING, True, None),
        "offices": ("Office Blocks", "Box", L_BUILDING, True, None),
        "roofs": ("Roofs", "Box", L_BUILDING, False, None),
        "doors": ("Doors", "Box", L_BUILDING, False, None),
        "windows": ("Lit Windows", "Box", L_BUILDING, False, "NightEnv"),
        "farms": ("Farm Buildings", "Box", L_BUILDING, True, None),
        "trunks": ("Tree Trunks", "Cylinder", L_TREE, True, None),
        "crowns": ("Trees", "Sphere", L_TREE, False, None),
        "pines": ("Pine Trees", "Sphere", L_TREE, False, None),
        "palms": ("Palm Trunks", "Cylinder", L_TREE, True, None),
        "fronds": ("Palm Trees", "Sphere", L_TREE, False, None),
        "lamps": ("Lamp Posts", "Cylinder", L_LAMP, True, None),
        "lamp_heads": ("Street Lamps", "Box", L_LAMP, False, None),
        "benches": ("Bench Footprints", "Box", L_SMALL, True, None),
        "bench_models": ("Benches", "Box", L_SMALL, False, None),
        "shelters": ("Bus Shelter Walls", "Box", L_SMALL, True, None),
        "shelter_models": ("Bus Shelters", "Box", L_SMALL, False, None),
        "signs": ("Stop Sign Posts", "Cylinder", L_SMALL, True, None),
        "sign_plates": ("Stop Signs", "Box", L_SMALL, False, None),
        "fences": ("Fences", "Box", L_SMALL, True, None),
        "cars": ("Parked Car Bodies", "Box", L_SMALL, True, None),
        "parked_cars": ("Parked Cars", "Box", L_SMALL, False, None),
        "fields": ("Fields", "Box", L_GROUND, False, None),
        "hills": ("Hills", "Sphere", L_GROUND, False, None),
        "far_ground": ("Land Beyond the Edge", "Box", L_GROUND, False, None),
        "sea": ("Sea", "Box", L_GROUND, False, None),
        "sand": ("Wet Sand", "Box", L_GROUND, False, None),
        "promenade": ("Promenade", "Box", L_GROUND, False, None),
        "huts": ("Beach Huts", "Box", L_SMALL, True, None),
        "umbrella_poles": ("Umbrella Poles", "Cylinder", L_SMALL, True, None),
        "umbrellas": ("Umbrellas", "Box", L_SMALL, False, None),
        "snow_roofs": ("Snow on Roofs", "Box", L_BUILDING, False, "SnowEnv"),
        "snow_banks": ("Snow Banks", "Box", L_SMALL, False, "SnowEnv"),
        "snow_crowns": ("Snow on Crowns", "Sphere", L_TREE, False, "SnowEnv"),
        "snow_hills": ("Snow on Hills", "Sphere", L_GROUND, False, "SnowEnv"),
        "snow_fields": ("Snow on Fields", "Box", L_GROUND, False, "SnowEnv"),
        "snow_far_ground": ("Snow Beyond the Edge", "Box", L_GROUND, False, "SnowEnv"),
    }

    # How the window draws a kind (headless runs read none of it): the model each instance
    # is (fitted to its box), the texture on its faces (in metres), drawn at its own colour
    # whatever the light, a lamp lighting the ground within `light` metres at night (the
    # lamp model's own lamp glows then; the model is not emissive as a whole). A kind
    # whose palette is see-through (alpha 0) is never drawn: those are the colliders under a
    # model that is bigger than what the bus may hit (the trunk under a crown, the pole of a
    # lamp, the walls of a shelter, a parked car's body).
    LOOKS = {
        "buildings": dict(texture="facade_brick"),
        "houses": dict(texture="facade_plaster"),
        "offices": dict(texture="facade_office"),
        "roofs": dict(texture="roof"),
        "windows": dict(emissive=True),
        "farms": dict(texture="wood"),
        "crowns": dict(model="tree_broad"),
        "pines": dict(model="tree_pine"),
        "fronds": dict(model="palm"),
        "lamp_heads": dict(model="lamp_post", light=14),
        "bench_models": dict(model="bench"),
        "shelter_models": dict(model="shelter"),
        "sign_plates": dict(model="stop_sign"),
        "fences": dict(texture="wood"),
        "parked_cars": dict(model="parked_car"),
        "fields": dict(texture="field"),
        "hills": dict(texture="grass"),
        "far_ground": dict(texture="grass"),
        "sea": dict(texture="sea"),
        "sand": dict(texture="wet_sand"),
        "promenade": dict(texture="pavement"),
        "huts": dict(model="beach_hut"),
        "umbrellas": dict(model="umbrella"),
        "snow_roofs": dict(texture="snow"),
        "snow_banks": dict(texture="snow"),
        "snow_hills": dict(texture="snow"),
        "snow_fields": dict(texture="snow"),
        "snow_far_ground": dict(texture="snow"),
    }

    def __init__(self, palettes, env="day"):
        self.palettes = palettes
        self.env = env
        self.items = {k: [] for k in self.KINDS}

    def add(self, kind, x, y, z, yaw, sx, sy, sz, colour=0):
        self.items[kind].append((x, y, z, yaw, sx, sy, sz, colour % len(self.palettes[kind])))

    def emit(self, scene, root):
        for kind, (name, shape, layer, collide, group) in self.KINDS.items():
            items = self.items[kind]
            if not items:
                continue
            parent = group if group and scene.has(group) else root
            look = dict(self.LOOKS.get(kind, {}))
            if kind == "far_ground" and self.env == "beach":
                look["texture"] = "sand"
            scene.add("scenery_" + kind, name=name, parent=parent, layer=layer or None,
                      components=[instances(shape, self.palettes[kind], items, collide=collide,
                                            tag="Scenery" if collide else None, **look)])


def _lighten(c, k):
    """The colour `k` of the way to white."""
    return tuple(round(v + (1 - v) * k, 3) for v in c[:3]) + (c[3],)


# The colour of instances that only collide (a model drawn over them shows what they are).
UNSEEN = (0, 0, 0, 0)


def palettes(env):
    p = {k: [(0.6, 0.6, 0.6, 1)] for k in Kit.KINDS}
    walls = {
        "day": [(0.78, 0.56, 0.45, 1), (0.86, 0.8, 0.7, 1), (0.56, 0.6, 0.7, 1), (0.72, 0.7, 0.64, 1),
                (0.9, 0.72, 0.52, 1), (0.62, 0.42, 0.36, 1), (0.8, 0.82, 0.78, 1)],
        "night": [(0.26, 0.26, 0.36, 1), (0.32, 0.28, 0.3, 1), (0.22, 0.24, 0.32, 1), (0.36, 0.31, 0.26, 1),
                  (0.3, 0.33, 0.35, 1)],
        "beach": [(0.96, 0.92, 0.8, 1), (0.62, 0.86, 0.9, 1), (0.96, 0.72, 0.62, 1), (0.86, 0.92, 0.62, 1),
                  (1, 1, 0.96, 1), (0.95, 0.85, 0.55, 1)],
    }[env]
    # Textured kinds take tints over their textures (white: as painted): plaster takes the
    # wall colours; brick, office glass and roof tiles lighter tints of them.
    p["houses"] = walls
    p["buildings"] = [_lighten(c, 0.6) for c in walls]
    p["offices"] = [_lighten(c, 0.75) for c in walls]
    p["roofs"] = [(1, 1, 1, 1), (0.75, 0.78, 0.85, 1), (1.1, 0.95, 0.9, 1)]
    p["doors"] = [(0.35, 0.22, 0.14, 1), (0.2, 0.3, 0.45, 1), (0.55, 0.15, 0.12, 1), (0.25, 0.35, 0.25, 1)]
    p["windows"] = [(1, 0.9, 0.55, 1), (1, 0.97, 0.8, 1), (0.85, 0.93, 1, 1)]
    p["farms"] = [(1.3, 1.25, 1.15, 1), (1.2, 0.45, 0.35, 1), (1, 1, 1, 1)]
    p["trunks"] = [UNSEEN]
    p["crowns"] = [(0.2, 0.5, 0.2, 1), (0.25, 0.56, 0.22, 1), (0.16, 0.42, 0.18, 1)]
    p["pines"] = [(0.12, 0.36, 0.2, 1), (0.16, 0.4, 0.22, 1)]
    p["palms"] = [UNSEEN]
    p["fronds"] = [(0.22, 0.62, 0.26, 1), (0.3, 0.68, 0.24, 1)]
    p["lamps"] = [UNSEEN]
    p["lamp_heads"] = [(0.28, 0.3, 0.32, 1)]
    p["benches"] = [UNSEEN]
    p["bench_models"] = [(0.5, 0.34, 0.2, 1), (0.3, 0.42, 0.3, 1)]
    p["shelters"] = [UNSEEN]
    p["shelter_models"] = [(0.3, 0.5, 0.8, 1)]
    p["signs"] = [UNSEEN]
    p["sign_plates"] = [(0.1, 0.45, 0.85, 1)]
    p["fences"] = [(1.5, 1.5, 1.45, 1), (1, 1, 1, 1)]
    p["cars"] = [UNSEEN]
    p["parked_cars"] = [(0.8, 0.15, 0.15, 1), (0.15, 0.3, 0.75, 1), (0.85, 0.85, 0.85, 1), (0.15, 0.15, 0.17, 1),
                        (0.2, 0.55, 0.3, 1), (0.9, 0.75, 0.2, 1)]
    p["fields"] = [(1, 1, 1, 1), (1.35, 1.1, 0.75, 1), (0.85, 0.95, 0.8, 1), (1.05, 0.8, 0.7, 1),
                   (1.15, 1.1, 0.85, 1)]
    if env == "beach":
        # Dune grass and scrub on the sand.
        p["fields"] = [(1.2, 1.15, 0.8, 1), (1.05, 1.05, 0.75, 1), (1.3, 1.15, 0.85, 1)]
    p["hills"] = [(0.85, 0.95, 0.85, 1), (0.95, 1.0, 0.9, 1), (1.05, 0.95, 0.9, 1)]
    p["sea"] = [(1, 1, 1, 1)]
    p["sand"] = [(1, 1, 1, 1)]
    p["promenade"] = [(1.2, 1.15, 1.05, 1)]
    p["huts"] = [(0.95, 0.35, 0.35, 1), (0.3, 0.6, 0.9, 1), (0.98, 0.85, 0.3, 1), (0.4, 0.8, 0.5, 1),
                 (1, 1, 1, 1)]
    p["umbrella_poles"] = [UNSEEN]
    p["umbrellas"] = [(0.95, 0.3, 0.3, 1), (0.2, 0.5, 0.95, 1), (1, 0.85, 0.2, 1), (0.3, 0.8, 0.5, 1)]
    p["snow_roofs"] = [(0.95, 0.97, 1, 1)]
    p["snow_banks"] = [(0.92, 0.95, 1, 1)]
    p["snow_crowns"] = [(0.95, 0.97, 1, 1)]
    p["snow_hills"] = [(0.9, 0.93, 0.97, 1)]
    p["snow_fields"] = [(0.93, 0.95, 1.0, 1)]
    p["snow_far_ground"] = [(0.93, 0.95, 1.0, 1)]
    p["far_ground"] = [{"day": (1, 1, 1, 1), "night": (0.55, 0.6, 0.55, 1), "beach": (1, 1, 1, 1)}[env]]
    return p


# ---------------------------------------------------------------- towns

# The tree models' boxes (width, height): a tree is drawn at its model's proportions, as
# tall as its trunk and crown reach.
TREE_BROAD, TREE_PINE, PALM = [(MODELS[m][0], MODELS[m][1]) for m in ("tree_broad", "tree_pine", "palm")]


def model_tree(kit, kind, x, z, yaw, top, model_size, colour):
    """One tree model instance of `kind` standing at (x, z), `top` metres tall."""
    w, hgt = model_size
    k = top / hgt
    kit.add(kind, x, top / 2, z, yaw, w * k, top, w * k, colour)


def _tree(kit, site, x, z, h, key, snowy):
    trunk = Rect(x, z, h, 0.3, 0.3)
    if not site.place(trunk):
        return False
    v = _hash("tree", key)
    tall = 3.0 + v % 3
    crown = 3.5 + (v >> 3) % 3
    kit.add("trunks", x, tall / 2, z, 0, 0.5, tall, 0.5, v >> 6)
    # One tree in four a pine; the snow caps sit on the broad crowns.
    yaw = (v >> 10) % 360
    if (v >> 12) % 4 == 0:
        model_tree(kit, "pines", x, z, yaw, tall + crown * 0.9, TREE_PINE, v >> 8)
    else:
        model_tree(kit, "crowns", x, z, yaw, tall + crown * 0.8, TREE_BROAD, v >> 8)
        if snowy:
            kit.add("snow_crowns", x, tall + crown * 0.55, z, 0, crown * 0.85, crown * 0.55, crown * 0.85)
    # Room round the crown for the next tree.
    site.take(Circle(x, z, crown * 0.45))
    return True


def _lamp(kit, site, x, z, h, edge):
    """A lamp post at the back of the pavement with its arm and head over the pavement."""
    px, pz = offset(x, z, h, edge + 0.35)
    if not site.place(Rect(px, pz, h, 0.2, 0.2), margin=0.1):
        return False
    lamp_post(kit, px, pz, h, *offset(x, z, h, edge - 1.3))
    return True


# The lamp post model's box: its pole stands LAMP_POLE metres behind the box's middle
# (towards -z), its arm reaching forward to the head.
LAMP_SIZE = MODELS["lamp_post"]
LAMP_POLE = 0.6


def lamp_post(kit, px, pz, h, hx, hz):
    """A street lamp: its pole (a collider only, turned to `h`) at (px, pz), the lamp model
    over it with its head reaching towards (hx, hz); the lamp lights the ground at night."""
    kit.add("lamps", px, 3.5, pz, h, 0.25, 7, 0.25)
    dx, dz = hx - px, hz - pz
    reach = math.hypot(dx, dz) or 1.0
    yaw = math.degrees(math.atan2(dx, dz))
    sx, sy, sz = LAMP_SIZE
    kit.add("lamp_heads", px + dx / reach * LAMP_POLE, sy / 2, pz + dz / reach * LAMP_POLE, yaw, sx, sy, sz)


def _bench(kit, site, x, z, h, edge, key):
    bx, bz = offset(x, z, h, edge + 0.6)
    if site.place(Rect(bx, bz, h, 0.3, 0.9), margin=0.1):
        bench(kit, bx, bz, h, h + 180, _hash("bench", key))


def bench(kit, x, z, h, facing, colour):
    """A bench at (x, z): its footprint (a collider only) turned to `h`, the bench model
    over it with the sitter looking along yaw `facing` + 90 (the model's back is at its -x
    side: a bench turned to yaw y faces the way y's +x points)."""
    kit.add("benches", x, 0.45, z, h, 0.6, 0.9, 1.8)
    kit.add("bench_models", x, 0.45, z, facing, 0.6, 0.9, 1.8, colour)


# Blocks this tall or taller are office blocks (their own facade); lower ones brick.
OFFICE_HEIGHT = 20.0


def _building(kit, site, x, z, h, front, width, depth, height, colour, key, env, house=False):
    cx, cz = offset(x, z, h, front + depth / 2)
    rect = Rect(cx, cz, h, depth / 2, width / 2)
    if not site.place(rect, margin=0.5):
        return None
    kind = "houses" if house else ("offices" if height >= OFFICE_HEIGHT else "buildings")
    kit.add(kind, cx, height / 2, cz, h, depth, height, width, colour)
    kit.add("roofs", cx, height + 0.15, cz, h, depth + 0.3, 0.3, width + 0.3, key)
    if env == "day":
        kit.add("snow_roofs", cx, height + 0.4, cz, h, depth + 0.5, 0.25, width + 0.5)
    return cx, cz


def _windows(kit, x, z, h, front, width, height, key):
    """Lit windows on the street face above the door: a few per floor, some left dark."""
    floors = max(1, int((height - 2.6) // 3.2))
    per = max(1, int(width // 5.0))
    for f in range(floors):
        for n in range(per):
            v = _hash("win", key, f, n)
            if v % 10 < 4:
                continue
            ahead = -width / 2 + (n + 0.5) * width / per
            wx, wz = offset(x, z, h, front - 0.06, ahead)
            kit.add("windows", wx, 3.2 + f * 3.2, wz, h, 0.12, 1.4, min(1.8, width / per - 0.8), v >> 4)


def _town_street(kit, site, lane, env, counts):
    """Both sides of every street are lined by the lanes along them: this lane's right side."""
    snowy = env == "day"
    lamp_next = 8.0 + _hash("lamp", lane.index) % 12
    d = 6.0
    slot = 0
    while d < lane.length - 6.0:
        x, z, h = lane.at(d)
        if site.area(x, z) != "town":
            d += 10.0
            lamp_next = d
            continue
        edge = site.edge(x, z, h)
        if edge is None:
            d += 4.0
            continue
        if d >= lamp_next:
            if _lamp(kit, site, x, z, h, edge) and _hash("bench?", lane.index, slot) % 3 == 0:
                bx, bz, bh = lane.at(d + 2.5)
                be = site.edge(bx, bz, bh)
                if be is not None:
                    _bench(kit, site, bx, bz, bh, be, (lane.index, slot))
            lamp_next = d + ROAD_LANE_SPACING
        v = _hash("plot", lane.index, slot)
        slot += 1
        pick = v % 10
        if pick == 0:
            # A tree in the gap.
            _tree(kit, site, *offset(x, z, h, edge + 1.2), h, (lane.index, slot), snowy)
            d += 6.0
            continue
        if pick == 1:
            # A drive with a parked car, nose to the street.
            cx, cz = offset(x, z, h, edge + 3.2)
            if site.place(Rect(cx, cz, h + 90, 0.95, 2.3), margin=0.2):
                kit.add("cars", cx, 0.55, cz, h + 90, 1.9, 1.1, 4.4)
                kit.add("parked_cars", cx, 0.75, cz, h - 90, 1.9, 1.5, 4.4, v >> 4)
                counts["cars"] += 1
            d += 4.5
            continue
        width = 9.0 + (v >> 4) % 10
        depth = 8.0 + (v >> 8) % 8
        house = env != "night" and (v >> 12) % 3 == 0
        if house:
            height = 5.0 + (v >> 14) % 4
            setback = 4.5 + (v >> 17) % 3
        else:
            height = {"day": 8.0, "night": 10.0, "beach": 6.0}[env] + (v >> 14) % 20
            setback = 2.0 + (v >> 17) % 3
        mx, mz, mh = lane.at(d + width / 2)
        front = None
        for tries in range(5):
            got = _building(kit, site, mx, mz, mh, edge + setback + tries * 1.5, width, depth, height,
                            v >> 20, v >> 24, env, house)
            if got:
                front = edge + setback + tries * 1.5
                break
        if front is None:
            d += 3.0
            continue
        counts["buildings"] += 1
        # The front door, on the face towards the street.
        dx, dz = offset(mx, mz, mh, front - 0.05, ((v >> 5) % 5 - 2) * width / 6)
        kit.add("doors", dx, 1.1, dz, mh, 0.12, 2.2, 1.3 if house else 2.4, v >> 9)
        if env == "night":
            _windows(kit, *offset(mx, mz, mh, front), mh, 0.0, width, height, (lane.index, slot))
        if house:
            # A low fence along the front garden.
            fx, fz = offset(mx, mz, mh, front - 1.2)
            if site.place(Rect(fx, fz, mh, 0.08, width / 2 - 1.0), margin=0.1):
                kit.add("fences", fx, 0.5, fz, mh, 0.15, 1.0, width - 2.0, 0)
        d += width + 1.0 + (v >> 26) % 4


def _back_gardens(kit, site, env):
    """Trees scattered over the middle of the town's blocks, behind the buildings."""
    snowy = env == "day"
    for name, kind, poly in site.areas:
        if kind != "town":
            continue
        xs, zs = [p[0] for p in poly], [p[1] for p in poly]
        step = 28.0
        gx = min(xs) + step / 2
        while gx < max(xs):
            gz = min(zs) + step / 2
            while gz < max(zs):
                v = _hash("garden", name, int(gx), int(gz))
                x, z = gx + (v >> 4) % 11 - 5, gz + (v >> 8) % 11 - 5
                if v % 4 == 0 and inside_polygon(x, z, poly) and site.clear(Circle(x, z, 4.0)):
                    _tree(kit, site, x, z, 0.0, (name, int(gx), int(gz)), snowy)
                gz += step
            gx += step


def _world_xz(scene, oid):
    """The ground position of an object, through its parents' places and yaws."""
    chain = []
    while oid is not None:
        o = scene._ids[oid]
        chain.append(o)
        oid = o.get("parent")
    x = z = 0.0
    for o in chain:
        px, _, pz = o.get("position", (0, 0, 0))
        yaw = o.get("rotation", (0, 0, 0))[1]
        (rx, rz), (fx, fz) = axes(yaw)
        x, z = px + rx * x + fx * z, pz + rz * x + fz * z
    return x, z


def _level_shelters(scene):
    out = []
    for o in scene.objects:
        if "Shelter" in o.get("name", "") and not o["id"].startswith("scenery_"):
            out.append(_world_xz(scene, o["id"]))
    return out


def _shelter(kit, site, x, z, h, key):
    edge = site.edge(x, z, h, start=1.0)
    if edge is None:
        return False
    sx, sz = offset(x, z, h, edge + 1.6)
    if not site.place(Rect(sx, sz, h, 0.9, 3.6), margin=0.2):
        return False
    bx, bz = offset(x, z, h, edge + 2.4)
    kit.add("shelters", bx, 1.3, bz, h, 0.15, 2.6, 7.0)
    for side in (-1, 1):
        ex, ez = offset(x, z, h, edge + 1.6, side * 3.4)
        kit.add("shelters", ex, 1.3, ez, h, 1.6, 2.6, 0.12)
    # The shelter model over its walls, turned so that its open side (the model's +x) faces
    # the road.
    rx, rz = offset(x, z, h, edge + 1.6)
    kit.add("shelter_models", rx, 1.3, rz, h + 180, 1.6, 2.6, 7.0)
    px, pz = offset(x, z, h, edge + 0.4, 5.0)
    if site.place(Rect(px, pz, h, 0.1, 0.1), margin=0.1):
        kit.add("signs", px, 1.4, pz, 0, 0.12, 2.8, 0.12)
        # The sign's plate faces the buses coming.
        kit.add("sign_plates", px, 1.4, pz, h, 0.6, 2.8, 0.12)
    return True


def _shelters(kit, site, counts):
    """Shelters at the bays no level uses (a level's own stop brings its shelter)."""
    used = _level_shelters(site.scene)
    for n, (x, z, h, _) in enumerate(site.bays):
        if any(math.hypot(x - ux, z - uz) < 20 for ux, uz in used):
            continue
        if _shelter(kit, site, x, z, h, n):
            counts["shelters"] += 1
    if counts["shelters"]:
        return
    # No free bay: a few kerbside stops along the town streets instead.
    for lane in site.lanes:
        if counts["shelters"] >= 4:
            break
        x, z, h = lane.at(lane.length / 2)
        if site.area(x, z) == "town" and _shelter(kit, site, x, z, h, lane.index):
            counts["shelters"] += 1


def _snow_banks(kit, site):
    """Low banks of snow on the pavement along the kerbs (no colliders: the bus may brush them)."""
    bays = site.bays
    for lane in site.lanes:
        d = 6.0
        while d < lane.length - 14.0:
            x, z, h = lane.at(d + 6.0)
            if not any(math.hypot(x - bx, z - bz) < reach + 8.0 for bx, bz, _, reach in bays):
                v = _hash("bank", lane.index, d)
                bx, bz = offset(x, z, h, 4.1)
                kit.add("snow_banks", bx, 0.15, bz, h, 0.9, 0.3 + (v % 3) * 0.05, 11.6)
            d += 12.0


LEVEL_ROOT = re.compile(r"^(L\d+|Cutscenes|Poses)$")


def _reserve_level_things(site):
    """Room round what the levels and their cut-scenes stand beside the road (shelters,
    waiting riders, drivers, props): scenery keeps 5 m away from each."""
    scene = site.scene
    roots = {}
    for o in scene.objects:
        parent = o.get("parent")
        roots[o["id"]] = roots.get(parent) if parent else (o["id"] if LEVEL_ROOT.match(o["id"]) else None)
        if roots[o["id"]] and parent and "position" in o:
            x, z = _world_xz(scene, o["id"])
            if not site.keep.hits(Circle(x, z, 0.1)):
                site.take(Circle(x, z, 5.0))


def build(scene, parent_id, net, env):
    """Places the scenery of a driving scene ("day", "night" or "beach") under parent_id."""
    site = Site(scene, net, env)
    _reserve_level_things(site)
    kit = Kit(palettes(env), env)
    counts = {"buildings": 0, "cars": 0, "shelters": 0}
    # The kerbside things first (shelters, lamps), then what stands behind them.
    _shelters(kit, site, counts)
    for lane in site.lanes:
        _town_street(kit, site, lane, env, counts)
    _back_gardens(kit, site, env)
    scenery_land.country(kit, site, env)
    if env == "beach":
        scenery_land.beach(kit, site)
    scenery_land.hills(kit, site, env)
    if env == "day":
        _snow_banks(kit, site)
    root = scene.add("scenery", name="Scenery", parent=parent_id)
    kit.emit(scene, root)
    return counts
