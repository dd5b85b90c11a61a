"""Scenery: trees (each with a cheap far version, "_lod1"), street furniture and the seaside
props. Everything static, one node per model. Props are drawn thousands of times, so they stay
lean: boxes and few-sided round shapes, flat colours. Axes: front at -Y (the engine's +z),
up +Z, standing on z = 0. Trees are drawn by eye and stretched onto their nominal box.
"""

import math

import kit
from kit import Mesh


def _one(mesh):
    kit.make_object("body", mesh)


# ------------------------------------------------------------------ trees

def tree_broad():
    m = Mesh()
    m.lathe([(0.28, 0.0), (0.2, 1.2), (0.16, 3.2)], 6, "Bark")
    m.blob((0.0, 0.0, 5.0), (1.55, 1.55, 1.7), "Leaves", seed=3, lump=0.14)
    m.blob((0.75, 0.5, 4.2), (1.2, 1.2, 1.1), "LeavesDark", seed=5, lump=0.15)
    m.blob((-0.8, -0.45, 4.4), (1.15, 1.1, 1.05), "Leaves", seed=9, lump=0.15)
    _one(m)
    return {"fit": True}


def tree_broad_lod1():
    m = Mesh()
    m.cylinder((0.0, 0.0, 1.6), 0.22, 3.2, "z", 4, "Bark", caps=False, r1=0.15)
    m.blob((0.0, 0.0, 5.0), (1.55, 1.55, 1.7), "Leaves", subdiv=0, seed=3, lump=0.1)
    m.blob((0.2, 0.1, 4.1), (1.5, 1.4, 1.1), "LeavesDark", subdiv=0, seed=5, lump=0.1)
    _one(m)
    return {"fit": True}


def _pine(levels, n):
    m = Mesh()
    m.cylinder((0.0, 0.0, 1.0), 0.2, 2.0, "z", max(4, n - 2), "Bark", caps=False, r1=0.15)
    rnd = kit._Rand(11)
    for i in range(levels):
        t = i / max(1, levels - 1)
        z0 = 1.2 + i * (5.6 / levels)
        r = 1.5 * (1.0 - 0.62 * t)
        h = 3.2 - 1.0 * t
        prof = [(r, z0), (r * 0.45, z0 + h * 0.45), (0.0, z0 + h)]
        ring = Mesh().lathe(prof, n, "LeavesDark" if i % 2 else "Leaves")
        # jitter the skirt so the tiers look uneven
        jittered = []
        for pts, mat, smooth in ring.faces:
            jittered.append(([(x * (1 + 0.08 * (rnd.next() - 0.5)), y * (1 + 0.08 * (rnd.next() - 0.5)), z)
                              for x, y, z in pts], mat, smooth))
        m.faces += jittered
    return m


def tree_pine():
    _one(_pine(4, 8))
    return {"fit": True}


def tree_pine_lod1():
    _one(_pine(3, 5))
    return {"fit": True}


def _frond(m, angle, length, droop, width, segs):
    """A palm frond: a strip of quads bending down from the crown, both sides drawn."""
    ca, sa = math.cos(angle), math.sin(angle)
    pts = []
    for i in range(segs + 1):
        t = i / segs
        d = length * t
        z = 7.2 + 0.5 * t - droop * t * t
        w = width * math.sin(math.pi * min(0.95, 0.2 + t)) * 0.5
        pts.append((d, w, z))
    rot = [(lambda p: (p[0] * ca - p[1] * sa, p[0] * sa + p[1] * ca, p[2]))]
    for i in range(segs):
        (d0, w0, z0), (d1, w1, z1) = pts[i], pts[i + 1]
        a = rot[0]((d0, -w0, z0))
        b = rot[0]((d1, -w1, z1))
        c = rot[0]((d1, w1, z1))
        d = rot[0]((d0, w0, z0))
        m.quad(a, b, c, d, "PalmLeaves")
        m.quad(d, c, b, a, "PalmLeaves")


def palm():
    m = Mesh()
    # a gently leaning trunk of rings
    rings = []
    for i in range(7):
        t = i / 6
        cx, z = 0.35 * t * t, 7.2 * t
        r = 0.3 - 0.12 * t
        rings.append([(cx + r * math.cos(2 * math.pi * k / 6), -r * math.sin(2 * math.pi * k / 6), z) for k in range(6)])
    m.loft(rings, "PalmTrunk", cap0=False)
    for k in range(9):
        _frond(m, 2 * math.pi * k / 9 + 0.2, 2.1 - 0.3 * (k % 2), 1.2 + 0.5 * (k % 2), 0.9, 3)
    m.blob((0.35, 0.0, 7.1), (0.25, 0.25, 0.2), "Bark", subdiv=0, seed=2, lump=0.05)
    _one(m)
    return {"fit": True}


def palm_lod1():
    m = Mesh()
    m.cylinder((0.15, 0.0, 3.6), 0.26, 7.2, "z", 4, "PalmTrunk", caps=False, r1=0.17)
    for k in range(6):
        _frond(m, 2 * math.pi * k / 6 + 0.2, 2.0, 1.4, 0.9, 2)
    _one(m)
    return {"fit": True}


# ------------------------------------------------------------------ street furniture

def lamp_post():
    """A pole (at the engine's z = -0.6) with an arm reaching forward to the lamp head."""
    m = Mesh()
    py = 0.6  # the pole stands 0.6 m behind the middle (the model's +Y is the engine's -z)
    m.lathe([(0.3, 0.0), (0.3, 0.25), (0.12, 0.3)], 8, "Concrete")
    m.cylinder((0.0, py, 3.6), 0.09, 6.6, "z", 6, "DarkMetal", caps=False, r1=0.06)
    # the arm: two boxes rising slightly towards the head
    m.box((-0.04, -0.7, 6.78), (0.04, py, 6.86), "DarkMetal", faces="xXzZY")
    m.box((-0.16, -0.9, 6.72), (0.16, -0.45, 7.0), "DarkMetal", faces="xXyYZ")
    m.quad((-0.14, -0.88, 6.715), (-0.14, -0.47, 6.715), (0.14, -0.47, 6.715), (0.14, -0.88, 6.715), "Lamp")
    m.box((-0.3, 0.3, 0.0), (0.3, 0.9, 0.001), "Concrete", faces="Z")
    _one(m)
    return {}


def bench():
    m = Mesh()
    w, l = 0.3, 0.9
    m.box((-w, -l, 0.42), (w * 0.7, l, 0.47), "Wood", faces="xXyYzZ")
    m.box((w * 0.55, -l, 0.52), (w, l, 0.9), "Wood", faces="xXyYZ")
    for y in (-l + 0.1, l - 0.1):
        m.box((-w + 0.05, y - 0.03, 0.0), (w * 0.8, y + 0.03, 0.42), "DarkMetal", faces="xXyY")
        m.box((w * 0.75, y - 0.03, 0.0), (w - 0.02, y + 0.03, 0.55), "DarkMetal", faces="xXyY")
    _one(m)
    return {}


def shelter():
    """A bus shelter open towards the model's -X (the engine's +x): back wall, side glass,
    roof, a bench and a lit advertising panel."""
    m = Mesh()
    hw, hl, h = 0.8, 3.5, 2.6
    back = 0.7
    m.box((-hw, -hl, h - 0.12), (hw, hl, h), "DarkMetal")
    m.box((back - 0.03, -hl + 0.05, 0.12), (back + 0.03, hl - 0.05, h - 0.12), "Glass", faces="xX")
    m.box((back - 0.05, -hl, 0.0), (back + 0.05, -hl + 0.08, h - 0.12), "DarkMetal", faces="xXyY")
    m.box((back - 0.05, hl - 0.08, 0.0), (back + 0.05, hl, h - 0.12), "DarkMetal", faces="xXyY")
    m.box((back - 0.05, -0.04, 0.0), (back + 0.05, 0.04, h - 0.12), "DarkMetal", faces="xXyY")
    for y in (-hl + 0.04, hl - 0.04):
        m.box((-0.2, y - 0.02, 0.15), (back, y + 0.02, h - 0.15), "Glass", faces="yY")
        m.box((-0.25, y - 0.04, 0.0), (-0.17, y + 0.04, h - 0.12), "DarkMetal", faces="xXyY")
    m.box((back - 0.35, -2.4, 0.45), (back - 0.05, -0.4, 0.5), "WoodLight", faces="xXyYZ")
    m.box((back - 0.14, 0.5, 0.3), (back - 0.05, 3.1, 2.2), "DarkMetal", faces="xyYZ")
    m.quad((back - 0.145, 0.6, 0.4), (back - 0.145, 0.6, 2.1), (back - 0.145, 3.0, 2.1), (back - 0.145, 3.0, 0.4),
           "EmissiveWhite")
    m.box((-hw + 0.05, -1.0, h - 0.3), (-hw + 0.1, 1.0, h - 0.12), "SignYellow", faces="xyYz")
    _one(m)
    return {}


def stop_sign():
    m = Mesh()
    m.cylinder((0.0, 0.0, 1.15), 0.055, 2.3, "z", 6, "Metal", caps=False)
    m.cylinder((0.0, 0.0, 2.5), 0.3, 0.04, "y", 12, "SignYellow", smooth=False, cap_mat="SignGreen")
    m.cylinder((0.0, 0.0, 2.5), 0.22, 0.06, "y", 12, "SignGreen", smooth=False, cap_mat="SignYellow")
    m.box((-0.04, -0.06, 0.0), (0.04, 0.06, 0.02), "Metal", faces="Z")
    _one(m)
    return {}


def fuel_pump():
    m = Mesh()
    m.box((-0.4, -0.25, 0.0), (0.4, 0.25, 0.15), "Concrete", faces="xXyYZ")
    m.box((-0.3, -0.18, 0.15), (0.3, 0.18, 1.6), "Red", faces="xXyYZ")
    m.box((-0.34, -0.22, 1.6), (0.34, 0.22, 1.9), "White")
    m.quad((-0.2, -0.186, 1.1), (0.2, -0.186, 1.1), (0.2, -0.186, 1.4), (-0.2, -0.186, 1.4), "EmissiveScreen")
    m.quad((0.2, 0.186, 1.1), (-0.2, 0.186, 1.1), (-0.2, 0.186, 1.4), (0.2, 0.186, 1.4), "EmissiveScreen")
    m.box((0.3, -0.06, 0.6), (0.38, 0.06, 1.05), "Black", faces="XyYZz")
    m.box((0.31, -0.03, 0.35), (0.35, 0.03, 0.6), "Rubber", faces="XyY")
    _one(m)
    return {}


def toll_booth():
    m = Mesh()
    hw, hl = 0.8, 1.0
    m.box((-1.25, -1.5, 0.0), (1.25, 1.5, 0.2), "Concrete", faces="xXyYZ")
    m.box((-hw, -hl, 0.2), (hw, hl, 1.1), "White", faces="xXyY")
    m.box((-hw, -hl, 1.1), (hw, hl, 2.5), "Glass", faces="xXyY")
    for x in (-hw, hw):
        for y in (-hl, hl):
            m.box((x - 0.05, y - 0.05, 1.1), (x + 0.05, y + 0.05, 2.5), "White", faces="xXyY")
    m.box((-1.25, -1.5, 2.5), (1.25, 1.5, 2.8), "Red")
    m.box((-0.2, -0.2, 2.8), (0.2, 0.2, 3.0), "White", faces="xXyYZ")
    m.quad((-1.2, -1.45, 2.495), (-1.2, 1.45, 2.495), (1.2, 1.45, 2.495), (1.2, -1.45, 2.495), "EmissiveWhite")
    _one(m)
    return {}


def barrier():
    """A post and a striped arm reaching along the model's -Y (the engine's +z)."""
    m = Mesh()
    m.box((-0.19, 1.6, 0.0), (0.19, 2.0, 1.2), "White", faces="xXyYZ")
    m.box((-0.2, 1.59, 0.9), (0.2, 2.01, 1.05), "Red", faces="xXyY")
    n = 8
    y0, y1 = -2.0, 1.6
    for i in range(n):
        a = y0 + (y1 - y0) * i / n
        b = y0 + (y1 - y0) * (i + 1) / n
        m.box((-0.05, a, 0.9), (0.05, b, 1.0), "Red" if i % 2 == 0 else "White",
              faces="xXzZy" if i == 0 else "xXzZ")
    _one(m)
    return {}


def cone():
    m = Mesh()
    m.box((-0.2, -0.2, 0.0), (0.2, 0.2, 0.04), "Orange", faces="xXyYZ")

    def band(i, j, pts):
        return "White" if i == 1 else "Orange"

    m.lathe([(0.15, 0.04), (0.11, 0.3), (0.085, 0.45), (0.02, 0.7)], 8, "Orange", mat_of=band)
    _one(m)
    return {}


def beach_hut():
    m = Mesh()
    hw, hl = 1.3, 1.3
    m.box((-1.5, -1.5, 0.0), (1.5, 1.5, 0.2), "WoodLight", faces="xXyYZ")
    n = 6
    for i in range(n):
        a = -hl + 2 * hl * i / n
        b = -hl + 2 * hl * (i + 1) / n
        mat = "HutBlue" if i % 2 == 0 else "White"
        m.box((-hw, a, 0.2), (hw, b, 2.0), mat, faces="xX")
    m.box((-hw, -hl, 0.2), (hw, hl, 2.0), "HutBlue", faces="yY")
    m.quad((-0.4, -hl - 0.005, 0.2), (0.4, -hl - 0.005, 0.2), (0.4, -hl - 0.005, 1.8), (-0.4, -hl - 0.005, 1.8),
           "Wood")
    # a pitched roof with its ridge along y
    r = [(-1.5, -1.5, 1.9), (1.5, -1.5, 1.9), (0.0, -1.5, 2.8)]
    rb = [(x, 1.5, z) for x, _, z in r]
    m.quad(r[1], rb[1], rb[2], r[2], "Red")
    m.quad(r[0], r[2], rb[2], rb[0], "Red")
    m.poly([r[0], r[1], r[2]], "White")
    m.poly([rb[1], rb[0], rb[2]], "White")
    m.quad(r[0], rb[0], rb[1], r[1], "Wood")
    _one(m)
    return {}


def umbrella():
    m = Mesh()
    m.cylinder((0.0, 0.0, 1.1), 0.03, 2.2, "z", 5, "White", caps=False)

    def stripe(i, j, pts):
        return "Canvas" if j % 2 == 0 else "CanvasWhite"

    prof = [(1.2, 1.85), (0.6, 2.2), (0.0, 2.4)]
    m.lathe(prof, 8, "Canvas", mat_of=stripe)
    # the canopy's underside, seen from below
    under = Mesh().lathe(prof, 8, "CanvasWhite")
    for pts, mat, smooth in under.faces:
        m.poly(list(reversed(pts)), mat, smooth)
    m.box((-0.25, -0.25, 0.0), (0.25, 0.25, 0.06), "Concrete", faces="xXyYZ")
    _one(m)
    return {}


MODELS = {
    "tree_broad": (tree_broad, "tree", "", (4.0, 7.0, 4.0), "tree_broad_lod1", 120),
    "tree_broad_lod1": (tree_broad_lod1, "tree_lod", "", (4.0, 7.0, 4.0)),
    "tree_pine": (tree_pine, "tree", "", (3.0, 8.0, 3.0), "tree_pine_lod1", 120),
    "tree_pine_lod1": (tree_pine_lod1, "tree_lod", "", (3.0, 8.0, 3.0)),
    "palm": (palm, "tree", "", (3.5, 8.0, 3.5), "palm_lod1", 120),
    "palm_lod1": (palm_lod1, "tree_lod", "", (3.5, 8.0, 3.5)),
    "lamp_post": (lamp_post, "prop", "", (0.6, 7.0, 1.8)),
    "bench": (bench, "prop", "", (0.6, 0.9, 1.8)),
    "shelter": (shelter, "prop", "", (1.6, 2.6, 7.0)),
    "stop_sign": (stop_sign, "prop", "", (0.6, 2.8, 0.12)),
    "fuel_pump": (fuel_pump, "prop", "", (0.8, 1.9, 0.5)),
    "toll_booth": (toll_booth, "prop", "", (2.5, 3.0, 3.0)),
    "barrier": (barrier, "prop", "", (0.4, 1.2, 4.0)),
    "cone": (cone, "prop", "", (0.4, 0.7, 0.4)),
    "beach_hut": (beach_hut, "prop", "", (3.0, 2.8, 3.0)),
    "umbrella": (umbrella, "prop", "", (2.4, 2.4, 2.4)),
}
