"""Traffic cars and the van, and the parked car: a lower body and a glass cabin, each a loft of
cross-sections along the car (stations), wheel arches cut at the axles and four wheels of
their own (front "steer_*", rear "wheel_*", origins at the wheel centres). Axes: front at
-Y, up +Z, the car's right side at -X, wheels standing on z = 0.
"""

import math

import kit
from kit import Mesh

EPS = 0.005

# Each car: lower body stations (y, bottom z, top z, half width) from the nose to the tail;
# cabin stations (y, bottom z, top z, half width at the bottom, at the top); which cabin
# segments have glass sides; wheel radius, axles (front y, rear y); extras.
CARS = {
    "sedan": dict(
        lower=[(-2.15, .32, .68, .8), (-2.07, .26, .78, .88), (-1.6, .24, .86, .9), (-0.8, .24, .92, .9),
               (1.3, .24, .95, .9), (1.95, .26, .95, .89), (2.1, .3, .9, .86), (2.15, .34, .82, .8)],
        cabin=[(-0.8, .9, .93, .86, .84), (-0.05, .92, 1.5, .87, .71), (0.95, .94, 1.5, .87, .71),
               (1.6, .95, .98, .86, .84)],
        glass=(1,), rear_glass=True, wheel_r=.32, axles=(-1.38, 1.32), lamp_z=(.56, .65), rear_lamp_z=(.66, .77)),
    "hatch": dict(
        lower=[(-2.15, .32, .7, .8), (-2.06, .26, .8, .88), (-1.5, .24, .88, .9), (-0.75, .24, .94, .9),
               (1.9, .24, .98, .9), (2.1, .27, .98, .88), (2.15, .32, .9, .84)],
        cabin=[(-0.75, .92, .95, .86, .84), (0.0, .94, 1.5, .87, .73), (1.75, .98, 1.48, .87, .75),
               (2.12, .98, 1.0, .86, .82)],
        glass=(1,), rear_glass=True, wheel_r=.31, axles=(-1.4, 1.45), lamp_z=(.58, .67), rear_lamp_z=(.7, .86)),
    "suv": dict(
        lower=[(-2.15, .42, .84, .82), (-2.05, .36, .98, .9), (-1.4, .34, 1.04, .92), (2.0, .34, 1.06, .92),
               (2.15, .42, .98, .86)],
        cabin=[(-1.25, 1.02, 1.05, .88, .86), (-0.55, 1.04, 1.5, .89, .78), (1.95, 1.06, 1.5, .89, .8),
               (2.12, 1.06, 1.12, .88, .84)],
        glass=(1,), rear_glass=True, wheel_r=.37, axles=(-1.35, 1.35), lamp_z=(.72, .82), rear_lamp_z=(.8, .94)),
    "van": dict(
        lower=[(-2.15, .3, .75, .8), (-2.05, .26, .86, .88), (-1.5, .26, .95, .9), (2.1, .28, .95, .9),
               (2.15, .32, .9, .88)],
        cabin=[(-1.45, .93, .96, .86, .84), (-0.8, .95, 1.5, .87, .85), (0.05, .95, 1.5, .88, .86),
               (2.1, .95, 1.5, .9, .88), (2.15, .95, 1.46, .88, .86)],
        glass=(1,), rear_glass=False, wheel_r=.32, axles=(-1.45, 1.45), lamp_z=(.62, .72), rear_lamp_z=(.6, .8)),
}


def _cabin_ring(y, zb, zt, hwb, hwt, c=0.07):
    pts = [(-hwb, zb), (hwb, zb), (hwt, zt - c), (hwt - c, zt), (-hwt + c, zt), (-hwt, zt - c)]
    return [(x, y, z) for x, z in pts]


def car_body(kind, length_scale=1.0, roof_cut=0.0, lite=False):
    """The static body of a car (lower body, cabin, lamps, bumpers, mirrors) and its arch
    cutter. roof_cut lowers the roof (the taxi wears its sign above it). lite: the far
    version, the same shape with plain corners and no small parts."""
    c = CARS[kind]
    ls = length_scale
    m = Mesh()
    rings = []
    for y, zb, zt, hw in c["lower"]:
        pts = kit.ring_rounded_rect(hw, zb, zt, 0.1, 0.0 if lite else 0.05, segs=1 if lite else 2)
        rings.append([(x, y * ls, z) for x, z in pts])
    m.loft(rings, "Paint", cap_mat="Paint")
    top = max(zt for _, _, zt, _, _ in c["cabin"])
    cab = []
    for y, zb, zt, hwb, hwt in c["cabin"]:
        if zt >= top - 1e-6:
            zt -= roof_cut
        cab.append(_cabin_ring(y * ls, zb, zt, hwb, hwt))
    last = len(cab) - 2

    def cabin_mat(i, j, pts):
        if j == 0:
            return "Underside"
        if j == 3:  # the roof panel: glass where it slopes (windscreen, rear window)
            if i == 0 or (i == last and c["rear_glass"]):
                return "Glass"
            return "Paint"
        if j in (1, 5):
            return "Glass" if i in c["glass"] or (kind != "van" and 0 < i < last) else "Paint"
        return "Paint"

    m.loft(cab, "Paint", mat_of=cabin_mat, cap_mat="Paint")
    if lite:
        _lamps(m, c, ls)
        return m, None
    # B pillars over the side glass of four-door cars
    if kind in ("sedan", "hatch", "suv"):
        ya = (c["cabin"][1][0] + c["cabin"][2][0]) / 2 * ls
        zb, zt = c["cabin"][1][1], c["cabin"][1][2] - roof_cut - 0.08
        hb, ht = c["cabin"][1][3], c["cabin"][1][4]
        for side in (1, -1):
            xb, xt = side * (hb + EPS), side * (ht + 0.01 + EPS)
            a, b = (ya - 0.05, ya + 0.05) if side > 0 else (ya + 0.05, ya - 0.05)
            m.quad((xb, a, zb), (xb, b, zb), (xt, b, zt), (xt, a, zt), "Paint")
    # door seams and handles on the flat of the sides, a dark sill along the bottom
    hw_side = max(h for _, _, _, h in c["lower"])   # the flat of the side, under the cabin
    belt = max(zb for _, zb, _, _, _ in c["cabin"])
    seams = [c["cabin"][0][0] + 0.1, (c["cabin"][1][0] + c["cabin"][2][0]) / 2]
    if kind != "van":
        seams.append(c["cabin"][-2][0] - 0.05)
    else:
        seams.append(c["cabin"][2][0] - 0.02)
    zs0, zs1 = 0.34 if kind != "suv" else 0.44, belt - 0.08
    for side in (1, -1):
        x = side * (hw_side + EPS)
        for y in seams:
            _side(m, x, y * ls - 0.008, y * ls + 0.008, zs0, zs1, "DoorGap")
        for y0, y1 in zip(seams, seams[1:]):
            yh = y1 * ls - 0.22
            _side(m, x, yh, yh + 0.12, zs1 - 0.14, zs1 - 0.1, "Chrome")
        a = c["axles"][0] + r_arch(c) + 0.03
        b = c["axles"][1] - r_arch(c) - 0.03
        _side(m, x, a * ls, b * ls, zs0 - 0.1, zs0 - 0.04, "Bumper")
    _lamps(m, c, ls)
    # mirrors at the foot of the windscreen pillars
    my = c["cabin"][0][0] * ls + 0.12
    mz = c["cabin"][0][1]
    for side in (1, -1):
        xa, xb = sorted((side * 0.86, side * 0.95))
        m.box((xa, my, mz + 0.02), (xb, my + 0.1, mz + 0.13), "Black")
    cutter = Mesh()
    r = c["wheel_r"]
    hw = max(h for _, _, _, h in c["lower"])
    for ay in c["axles"]:
        for side in (1, -1):
            cutter.cylinder((side * (hw - 0.1), ay * ls, r), r + 0.05, 0.42, "x", 14, "Underside", smooth=False)
    return m, cutter


def _lamps(m, c, ls):
    """Lamps, grille, bumpers and the number plate on the nose and the tail."""
    ny = c["lower"][0][0] * ls - EPS
    ty = c["lower"][-1][0] * ls + EPS
    nzb = c["lower"][0][1]
    tzb = c["lower"][-1][1]
    lz0, lz1 = c["lamp_z"]
    rz0, rz1 = c["rear_lamp_z"]
    for side in (1, -1):
        xa, xb = sorted((side * 0.44, side * 0.72))
        m.quad((xa, ny, lz0), (xb, ny, lz0), (xb, ny, lz1), (xa, ny, lz1), "Lamp")
        xa, xb = sorted((side * 0.5, side * 0.76))
        m.quad((xb, ty, rz0), (xa, ty, rz0), (xa, ty, rz1), (xb, ty, rz1), "LampRear")
    m.quad((-0.34, ny, lz0 - 0.02), (0.34, ny, lz0 - 0.02), (0.34, ny, lz1), (-0.34, ny, lz1), "Black")
    m.quad((-0.72, ny, nzb + 0.02), (0.72, ny, nzb + 0.02), (0.72, ny, nzb + 0.14), (-0.72, ny, nzb + 0.14),
           "Bumper")
    m.quad((0.72, ty, tzb + 0.02), (-0.72, ty, tzb + 0.02), (-0.72, ty, tzb + 0.14), (0.72, ty, tzb + 0.14),
           "Bumper")
    m.quad((0.22, ty + EPS, tzb + 0.18), (-0.22, ty + EPS, tzb + 0.18), (-0.22, ty + EPS, tzb + 0.29),
           (0.22, ty + EPS, tzb + 0.29), "White")


def r_arch(c):
    return c["wheel_r"] + 0.05


def _side(m, x, y0, y1, z0, z1, mat):
    """A quad on the side plane x, facing outwards."""
    if x > 0:
        m.quad((x, y0, z0), (x, y1, z0), (x, y1, z1), (x, y0, z1), mat)
    else:
        m.quad((x, y1, z0), (x, y0, z0), (x, y0, z1), (x, y1, z1), mat)


WHEEL_X = 0.95 - 0.1


def _wheels(kind, length_scale=1.0, into=None, segments=12):
    c = CARS[kind]
    r = c["wheel_r"]
    fy, ry = (a * length_scale for a in c["axles"])
    spots = (("steer_fl", WHEEL_X, fy), ("steer_fr", -WHEEL_X, fy), ("wheel_rl", WHEEL_X, ry),
             ("wheel_rr", -WHEEL_X, ry))
    for name, x, y in spots:
        wheel = kit.wheel_mesh(r, 0.2, segments, axis="x", rim=0.6, well=into is None)
        if into is not None:
            into.add(wheel, offset=(x, y, r))
        else:
            kit.make_object(name, wheel, location=(x, y, r))


def car(kind, roof_cut=0.0, sign=False):
    def build():
        body, cutter = car_body(kind, roof_cut=roof_cut)
        if sign:
            top = 1.5 - roof_cut
            body.add(Mesh().extrude_y(kit.ring_rounded_rect(0.3, top - 0.01, 1.5, 0.04), 0.2, 0.5,
                                      "EmissiveSign", cap_mat="EmissiveSign"))
        obj = kit.make_object("body", body)
        kit.boolean_cut(obj, cutter)
        _wheels(kind)
        return {}
    return build


def car_far(kind, length_scale=1.0, roof_cut=0.0, sign=False):
    """The far version of a car: its body's shape in plain corners, no arches, six-sided
    wheels, all one static node."""
    def build():
        body, _ = car_body(kind, length_scale=length_scale, roof_cut=roof_cut, lite=True)
        if sign:
            top = 1.5 - roof_cut
            body.box((-0.3, 0.2, top - 0.01), (0.3, 0.5, 1.5), "EmissiveSign", faces="xXyYZ")
        c = CARS[kind]
        r = c["wheel_r"]
        for x in (WHEEL_X, -WHEEL_X):
            for ay in c["axles"]:
                # a corner at the bottom, so the wheel stands on the ground
                body.cylinder((x, ay * length_scale, r), r, 0.2, "x", 6, "Tyre", smooth=False, cap_mat="Rim",
                              start=math.pi / 6)
        kit.make_object("body", body)
        return {}
    return build


def parked_car():
    """A sedan a little longer, its wheels part of the one static body."""
    scale = 4.4 / 4.3
    body, cutter = car_body("sedan", length_scale=scale)
    obj = kit.make_object("body", body)
    kit.boolean_cut(obj, cutter)
    wheels = Mesh()
    _wheels("sedan", length_scale=scale, into=wheels, segments=10)
    kit.make_object("body_wheels", wheels)
    return {}


CAR_SIZE = (1.9, 1.5, 4.3)
PARKED_SIZE = (1.9, 1.5, 4.4)
CAR_LOD_DISTANCE = 70
MODELS = {
    "car_sedan": (car("sedan"), "car", "vehicle", CAR_SIZE, "car_sedan_lod1", CAR_LOD_DISTANCE),
    "car_hatch": (car("hatch"), "car", "vehicle", CAR_SIZE, "car_hatch_lod1", CAR_LOD_DISTANCE),
    "car_suv": (car("suv"), "car", "vehicle", CAR_SIZE, "car_suv_lod1", CAR_LOD_DISTANCE),
    "car_taxi": (car("sedan", roof_cut=0.1, sign=True), "car", "vehicle", CAR_SIZE, "car_taxi_lod1",
                 CAR_LOD_DISTANCE),
    "van": (car("van"), "car", "vehicle", CAR_SIZE, "van_lod1", CAR_LOD_DISTANCE),
    "parked_car": (parked_car, "prop", "", PARKED_SIZE, "parked_car_lod1", CAR_LOD_DISTANCE),
    "car_sedan_lod1": (car_far("sedan"), "far_car", "", CAR_SIZE),
    "car_hatch_lod1": (car_far("hatch"), "far_car", "", CAR_SIZE),
    "car_suv_lod1": (car_far("suv"), "far_car", "", CAR_SIZE),
    "car_taxi_lod1": (car_far("sedan", roof_cut=0.1, sign=True), "far_car", "", CAR_SIZE),
    "van_lod1": (car_far("van"), "far_car", "", CAR_SIZE),
    "parked_car_lod1": (car_far("sedan", length_scale=4.4 / 4.3), "far_car", "", PARKED_SIZE),
}
