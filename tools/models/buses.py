"""The buses: the seven garage buses' bodies, their wheel and door, and the traffic bus.

A body is a rounded box (a loft of rounded cross-sections, its ends rounded in plan and over
the roof) with the wheel arches cut out at that bus's axles, and on it: the window band
(panes with pillars of paint between them), the windscreen, the destination sign, lamps,
bumpers, mirrors on arms and the door openings on the right. Axes: front at -Y, up +Z, the
bus's right side at -X; the body's length is centred on the bus's pivot, as the scenes place
the body box.
"""

import ast
import math
import os

import kit
from kit import Mesh

HERE = os.path.dirname(os.path.abspath(__file__))
GAMEPLAY = os.path.join(HERE, "..", "scenegen", "gameplay.py")

LENGTH = 11.0
HALF = LENGTH / 2
HW = 1.22           # half the body's width; the mirrors reach out to 1.30
MIRROR_X = 1.30
HEIGHT = 2.9        # bottom of the skirt to the top of the roof
WHEEL_R = 0.5
WHEEL_Z = 0.15      # axle height above the skirt's bottom (the body hangs 0.35 m over the road)
ARCH_R = 0.6


def bus_drives():
    """(wheelbase, rearAxle) of each garage bus, read from the scene generator's table."""
    with open(GAMEPLAY) as f:
        tree = ast.parse(f.read())
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "BUS_DRIVES" for t in node.targets):
            rows = ast.literal_eval(node.value)
            return [(row[5], row[6]) for row in rows]
    raise RuntimeError("BUS_DRIVES not found in %s" % GAMEPLAY)


# The kinds of body. Heights are above the skirt's bottom.
#   top: roof height of the body shell; pod: roof unit height over it (0 none)
#   win: window band (bottom, top); screen: windscreen (bottom, top)
#   pane: the usual pane length; doors: the door openings on the right (see door_spans)
#   hatches: luggage hatches between the axles; rear_window: its bottom and top
#   roof_glass: glass strips along the roof; stripe: a chrome line under the windows
#   rake: how far the front leans back at the roof; band: a dark band behind the panes
KINDS = {
    "city": dict(top=2.76, pod=0.14, win=(1.0, 2.42), screen=(0.82, 2.22), pane=1.45, doors=("front", "middle"),
                 hatches=False, rear_window=(1.55, 2.3), roof_glass=False, stripe=False, rake=0.06, band=False),
    "coach": dict(top=2.9, pod=0.0, win=(1.45, 2.56), screen=(1.0, 2.36), pane=1.15, doors=("front",),
                  hatches=True, rear_window=(1.75, 2.45), roof_glass=False, stripe=True, rake=0.32, band=True),
    "intercity": dict(top=2.82, pod=0.08, win=(1.22, 2.47), screen=(0.92, 2.3), pane=1.3, doors=("front", "middle"),
                      hatches=False, rear_window=(1.65, 2.4), roof_glass=False, stripe=True, rake=0.16, band=False),
    "tourist": dict(top=2.9, pod=0.0, win=(1.35, 2.58), screen=(0.95, 2.44), pane=1.6, doors=("front",),
                    hatches=True, rear_window=(1.7, 2.5), roof_glass=True, stripe=False, rake=0.42, band=True),
}
BUS_KINDS = ["city", "coach", "intercity", "tourist", "city", "coach", "intercity"]

# Where the door openings are (y from the front, engine z = -y): the front door just ahead of
# the front arch, the middle door just behind the middle of the wheelbase.
DOOR_LEN = 1.3
DOOR_TOP = 2.28   # the openings' top over the skirt's bottom (the scenes hang a 2.4 m door to 2.25)


def door_spans(kind, front_axle_y, rear_axle_y):
    spans = []
    for d in KINDS[kind]["doors"]:
        if d == "front":
            y1 = front_axle_y - ARCH_R - 0.02
            spans.append((max(-HALF + 0.22, y1 - DOOR_LEN), y1))
        else:
            mid = (front_axle_y + rear_axle_y) / 2 + 0.4
            spans.append((mid - DOOR_LEN / 2, mid + DOOR_LEN / 2))
    return spans


def _insert_side_points(pts, zr):
    """The ring with a point added where each of its two sides crosses height zr."""
    out = []
    n = len(pts)
    for i in range(n):
        p, q = pts[i], pts[(i + 1) % n]
        out.append(p)
        if (p[1] - zr) * (q[1] - zr) < 0 and abs(p[0] - q[0]) < 1e-6:
            out.append((p[0], zr))
    return out


def _shell_rings(top, r_end, shift, zr, hw=HW, z0=0.0, y_front=-HALF + 0.06, y_back=HALF - 0.06, r_top=0.32,
                 far=False):
    """Cross-sections of a rounded bus shell from its front face to its rear face; the front
    rings lean back by shift(z) (a raked windscreen) and carry points at zr, where the rake
    starts. far: fewer corner points (the far model)."""
    rings = []
    steps = [0.0, math.pi / 2] if far else [0.0, math.pi / 6, math.pi / 3, math.pi / 2]

    def ring(y, inset, front):
        pts = _insert_side_points(kit.ring_rounded_rect(hw - inset, z0, top - inset, r_top, 0.0 if far else 0.04,
                                                        segs=1 if far else 3), zr)
        return [(x, y + (shift(z) if front else 0.0), z) for x, z in pts]

    for a in steps:
        rings.append(ring(y_front + r_end * (1 - math.sin(a)), r_end * (1 - math.cos(a)), True))
    for a in reversed(steps):
        rings.append(ring(y_back - r_end * (1 - math.sin(a)), r_end * (1 - math.cos(a)), False))
    return rings


def _side_poly(m, x, pts, mat):
    """A flat polygon on the side plane x from (y, z) points given counter-clockwise in (y, z);
    it faces outwards on either side."""
    loop = [(x, y, z) for y, z in pts]
    m.poly(loop if x > 0 else list(reversed(loop)), mat)


def body_mesh(kind, front_axle_y, rear_axle_y, z0=0.0, wheel_z=WHEEL_Z):
    """The static body of a bus as (mesh, arch cutter), its skirt's bottom at z0."""
    k = KINDS[kind]
    top = k["top"] + z0
    r_end = 0.2
    yf, yb = -HALF + 0.06, HALF - 0.06   # the shell's front and rear faces (bumpers stand out to HALF)
    s0, s1 = k["screen"]
    zr = z0 + s0 - 0.04                  # the front leans back above the windscreen's foot
    rake = k["rake"]

    def shift(z):
        return rake * min(1.0, max(0.0, (z - zr) / (top - zr)))

    m = Mesh()
    rings = _shell_rings(top, r_end, shift, zr, z0=z0, y_front=yf, y_back=yb)
    m.loft(rings, "Paint", cap0=False, cap_mat="Paint")
    # the front face in two flat parts: painted below the rake, the dark frame of the
    # windscreen and the sign above it
    front = rings[0]
    split = [i for i, p in enumerate(front) if abs(p[2] - zr) < 1e-9]
    i_r, i_l = split[0], split[1]
    for part in (front[i_r:i_l + 1], front[i_l:] + front[:i_r + 1]):
        upper = sum(p[2] for p in part) / len(part) > zr
        m.poly(part, "Black" if upper else "Paint")
    # the front and rear faces are flat inside |x| <= HW - r_end, up to top - r_end
    fx = HW - r_end
    ftop = top - r_end
    eps = 0.008

    def front_quad(x0, x1, za, zb, mat, out=eps):
        ya, yb_ = yf - out + shift(za), yf - out + shift(zb)
        m.quad((x0, ya, za), (x1, ya, za), (x1, yb_, zb), (x0, yb_, zb), mat)

    def rear_quad(x0, x1, za, zb, mat, y=yb + eps):
        m.quad((x1, y, za), (x0, y, za), (x0, y, zb), (x1, y, zb), mat)

    # windscreen in a dark frame, and the destination sign over it
    front_quad(-fx + 0.02, fx - 0.02, z0 + s0, z0 + s1, "Glass", out=2 * eps)
    sign_top = min(ftop - 0.06, z0 + s1 + 0.3)
    front_quad(-0.72, 0.72, z0 + s1 + 0.06, sign_top - 0.02, "EmissiveSign", out=2 * eps)
    # headlights, indicators, grille and bumper
    for sx in (-1, 1):
        front_quad(*sorted((sx * 0.62, sx * 0.98)), z0 + 0.42, z0 + 0.6, "Lamp")
        front_quad(*sorted((sx * 0.62, sx * 0.98)), z0 + 0.62, z0 + 0.7, "Indicator")
        rear_quad(*sorted((sx * 0.78, sx * 0.98)), z0 + 0.45, z0 + 1.25, "LampRear")
        rear_quad(*sorted((sx * 0.78, sx * 0.98)), z0 + 1.27, z0 + 1.42, "Indicator")
    front_quad(-0.5, 0.5, z0 + 0.4, z0 + 0.66, "Black")
    m.box((-HW + 0.08, -HALF, z0 + 0.06), (HW - 0.08, yf + 0.02, z0 + 0.36), "Bumper", faces="xXyZz")
    m.box((-HW + 0.08, yb - 0.02, z0 + 0.06), (HW - 0.08, HALF, z0 + 0.36), "Bumper", faces="xXYZz")
    # rear window over the engine's grille, the number plates
    r0, r1 = k["rear_window"]
    rear_quad(-fx + 0.05, fx - 0.05, z0 + r0, z0 + r1, "Glass", y=yb + 2 * eps)
    rear_quad(-fx + 0.02, fx - 0.02, z0 + r0 - 0.04, z0 + r1 + 0.04, "Black")
    # the route number over the rear window, where there is room
    rn_top = min(z0 + r1 + 0.24, ftop - 0.05)
    if rn_top - (z0 + r1 + 0.07) > 0.1:
        rear_quad(-0.4, 0.4, z0 + r1 + 0.07, rn_top, "Black")
        rear_quad(-0.36, 0.36, z0 + r1 + 0.09, rn_top - 0.02, "EmissiveSign", y=yb + 2 * eps)
    rear_quad(-0.7, 0.7, z0 + 0.55, z0 + 1.05, "Black")
    for i in range(4):
        zg = z0 + 0.62 + i * 0.11
        rear_quad(-0.66, 0.66, zg, zg + 0.04, "DarkMetal", y=yb + 2 * eps)
    rear_quad(-0.35, 0.35, z0 + 0.38, z0 + 0.52, "White")
    front_quad(-0.35, 0.35, z0 + 0.2, z0 + 0.34, "White", out=0.06 + 0.002)

    # side windows with pillars, on both sides; the right side (-X) skips the doors
    w0, w1 = z0 + k["win"][0], z0 + k["win"][1]
    doors = door_spans(kind, front_axle_y, rear_axle_y)
    y_start, y_end = yf + r_end + 0.05 + rake, yb - r_end - 0.1
    for side in (1, -1):
        x = side * (HW + eps)
        if k["band"]:
            _side_quad(m, side * (HW + eps / 2), y_start - 0.04, y_end + 0.04, w0 - 0.05, w1 + 0.04, "Black")
        for ay in (front_axle_y, rear_axle_y):
            _arch_trim(m, side * (HW + eps), ay, wheel_z, z0)
        blocked = doors if side < 0 else []
        # the driver's window first, then panes of about `pane` metres
        cuts = _pane_cuts(y_start, y_end, k["pane"], blocked)
        for a, b in cuts:
            _side_quad(m, x, a, b, w0, w1, "Glass")
        if side < 0:
            for a, b in doors:
                _side_quad(m, x, a, b, z0 + 0.06, z0 + DOOR_TOP, "DoorGap")
        if k["stripe"]:
            _side_quad(m, x, y_start - 0.1, y_end, w0 - 0.12, w0 - 0.06, "Chrome")
        if k["hatches"]:
            _hatches(m, x, front_axle_y + ARCH_R + 0.2, rear_axle_y - ARCH_R - 0.2, z0 + 0.25, w0 - 0.3,
                     blocked)
        # a dark strip along the skirt, broken by the arches
        segs = [(yf + 0.15, front_axle_y - ARCH_R - 0.02), (front_axle_y + ARCH_R + 0.02, rear_axle_y - ARCH_R - 0.02),
                (rear_axle_y + ARCH_R + 0.02, yb - 0.15)]
        for a, b in segs:
            if b - a > 0.1:
                _side_quad(m, x, a, b, z0 + 0.08, z0 + 0.2, "Bumper")
    # mirrors: an arm from each front corner and a tall dark mirror head
    for side in (1, -1):
        xa, xb = sorted((side * (HW - 0.15), side * (MIRROR_X - 0.02)))
        za = z0 + s1 + 0.1
        m.box((xa, -HALF + 0.02, za), (xb, yf + shift(za) + 0.1, za + 0.06), "Black")
        xa, xb = sorted((side * (MIRROR_X - 0.1), side * MIRROR_X))
        m.box((xa, -HALF, z0 + s1 - 0.45), (xb, -HALF + 0.08, z0 + s1 + 0.12), "Black")
    # the roof: a roof unit and, on tourers, glass strips along the roof edges
    if k["pod"] > 0:
        pod = Mesh().extrude_y(kit.ring_rounded_rect(0.78, top - 0.03, top + k["pod"], 0.08), -0.2, 2.6,
                               "RoofUnit", cap_mat="RoofUnit")
        m.add(pod)
    else:
        m.box((-0.45, 0.8, top - 0.02), (0.45, 1.6, top), "RoofUnit", faces="xXyYZ")
    for hy in (-3.2, -0.8):
        m.box((-0.35, hy, top - 0.02), (0.35, hy + 0.7, top + 0.05), "RoofUnit", faces="xXyYZ")
    if k["roof_glass"]:
        for side in (1, -1):
            xa, xb = sorted((side * 0.55, side * 0.95))
            zr = top - 0.06
            m.quad((xa, y_start + 0.4, zr), (xb, y_start + 0.4, zr), (xb, y_end, zr), (xa, y_end, zr), "Glass")
    # the arches: cylinders across each side at the axles, dark inside
    cutter = Mesh()
    for ay in (front_axle_y, rear_axle_y):
        for side in (1, -1):
            cutter.cylinder((side * (HW - 0.2), ay, wheel_z), ARCH_R, 0.62, "x", 16, "Underside", smooth=False)
    return m, cutter


def far_body(kind, front_axle_y, rear_axle_y, z0=0.0):
    """The far version of a bus body: the same shell with plain corners, one glass band a
    side with the doors over it, the windscreen, sign, rear window and lamps; no arches."""
    k = KINDS[kind]
    top = k["top"] + z0
    r_end = 0.2
    yf, yb = -HALF + 0.06, HALF - 0.06
    s0, s1 = k["screen"]
    zr = z0 + s0 - 0.04

    def shift(z):
        return k["rake"] * min(1.0, max(0.0, (z - zr) / (top - zr)))

    m = Mesh()
    rings = _shell_rings(top, r_end, shift, zr, z0=z0, y_front=yf, y_back=yb, far=True)
    m.loft(rings, "Paint", cap_mat="Paint")
    eps = 0.01
    fx = HW - r_end

    def front_quad(x0, x1, za, zb, mat):
        ya, yb_ = yf - eps + shift(za), yf - eps + shift(zb)
        m.quad((x0, ya, za), (x1, ya, za), (x1, yb_, zb), (x0, yb_, zb), mat)

    def rear_quad(x0, x1, za, zb, mat):
        y = yb + eps
        m.quad((x1, y, za), (x0, y, za), (x0, y, zb), (x1, y, zb), mat)

    front_quad(-fx, fx, z0 + s0, z0 + s1, "Glass")
    front_quad(-0.72, 0.72, z0 + s1 + 0.06, min(top - r_end - 0.08, z0 + s1 + 0.28), "EmissiveSign")
    r0, r1 = k["rear_window"]
    rear_quad(-fx, fx, z0 + r0, z0 + r1, "Glass")
    for sx in (-1, 1):
        front_quad(*sorted((sx * 0.62, sx * 0.98)), z0 + 0.42, z0 + 0.6, "Lamp")
        rear_quad(*sorted((sx * 0.78, sx * 0.98)), z0 + 0.45, z0 + 1.25, "LampRear")
    w0, w1 = z0 + k["win"][0], z0 + k["win"][1]
    y_start, y_end = yf + r_end + 0.05 + k["rake"], yb - r_end - 0.1
    for side in (1, -1):
        _side_quad(m, side * (HW + eps), y_start, y_end, w0, w1, "Glass")
    for a, b in door_spans(kind, front_axle_y, rear_axle_y):
        _side_quad(m, -(HW + 2 * eps), a, b, z0 + 0.06, z0 + DOOR_TOP, "DoorGap")
    for side in (1, -1):
        xa, xb = sorted((side * (MIRROR_X - 0.1), side * MIRROR_X))
        m.box((xa, -HALF, z0 + s1 - 0.45), (xb, -HALF + 0.08, z0 + s1 + 0.12), "Black", faces="xXyYZ")
    m.box((-HW + 0.08, -HALF, z0 + 0.06), (HW - 0.08, yf + 0.02, z0 + 0.36), "Bumper", faces="xXyZ")
    m.box((-HW + 0.08, yb - 0.02, z0 + 0.06), (HW - 0.08, HALF, z0 + 0.36), "Bumper", faces="xXYZ")
    if k["pod"] > 0:
        m.box((-0.78, -0.2, top - 0.03), (0.78, 2.6, top + k["pod"]), "RoofUnit", faces="xXyYZ")
    return m


def _side_quad(m, x, y0, y1, z0, z1, mat):
    if x > 0:
        m.quad((x, y0, z0), (x, y1, z0), (x, y1, z1), (x, y0, z1), mat)
    else:
        m.quad((x, y1, z0), (x, y0, z0), (x, y0, z1), (x, y1, z1), mat)


def _arch_trim(m, x, ay, wz, z0, r=ARCH_R, width=0.07, n=10):
    """A dark band around a wheel arch on the side plane x."""
    lo = math.asin(max(-1.0, min(1.0, (z0 + 0.001 - wz) / r)))
    angles = [lo + (math.pi - 2 * lo) * i / n for i in range(n + 1)]
    for a, b in zip(angles, angles[1:]):
        pts = [(ay + r * math.cos(a), wz + r * math.sin(a)), (ay + (r + width) * math.cos(a), wz + (r + width) * math.sin(a)),
               (ay + (r + width) * math.cos(b), wz + (r + width) * math.sin(b)), (ay + r * math.cos(b), wz + r * math.sin(b))]
        pts = [(y, max(z0 + 0.001, z)) for y, z in pts]
        _side_poly(m, x, pts, "Black")


def _pane_cuts(y0, y1, pane, blocked, pillar=0.1):
    """Pane spans from y0 to y1 of about `pane` metres with pillars between them, leaving out
    the blocked spans (door openings) and a pillar either side of them."""
    free = [(y0, y1)]
    for a, b in sorted(blocked):
        out = []
        for fa, fb in free:
            if b + pillar <= fa or a - pillar >= fb:
                out.append((fa, fb))
                continue
            if a - pillar > fa:
                out.append((fa, a - pillar))
            if b + pillar < fb:
                out.append((b + pillar, fb))
        free = out
    cuts = []
    first = True
    for fa, fb in free:
        length = fb - fa
        if length < 0.3:
            continue
        if first and fa < y0 + 0.01:
            # the driver's window, a little shorter
            d = min(1.0, length)
            cuts.append((fa, fa + d - pillar / 2))
            fa += d + pillar / 2
            length = fb - fa
            first = False
            if length < 0.3:
                continue
        n = max(1, round(length / pane))
        step = length / n
        for i in range(n):
            cuts.append((fa + i * step + (pillar / 2 if i else 0), fa + (i + 1) * step - (pillar / 2 if i < n - 1 else 0)))
    return cuts


def _hatches(m, x, y0, y1, z0, z1, blocked):
    """Luggage hatches: dark outlines of panels between the axles."""
    if y1 - y0 < 1.0 or z1 - z0 < 0.3:
        return
    n = max(1, round((y1 - y0) / 1.6))
    step = (y1 - y0) / n
    t = 0.025
    for i in range(n):
        a, b = y0 + i * step + 0.05, y0 + (i + 1) * step - 0.05
        if any(not (b <= da or a >= db) for da, db in blocked):
            continue
        _side_quad(m, x, a, b, z0, z0 + t, "DoorGap")
        _side_quad(m, x, a, b, z1 - t, z1, "DoorGap")
        _side_quad(m, x, a, a + t, z0, z1, "DoorGap")
        _side_quad(m, x, b - t, b, z0, z1, "DoorGap")


def garage_bus(index):
    def build():
        base, rear = bus_drives()[index]
        kind = BUS_KINDS[index]
        # engine z of an axle is forward; the model's y is backward
        front_y, rear_y = -(base - rear), rear
        body, cutter = body_mesh(kind, front_y, rear_y)
        obj = kit.make_object("body", body)
        kit.boolean_cut(obj, cutter)
        return {"side_view": (-HALF, HALF, 0.0, HEIGHT)}
    return build


def bus_wheel():
    kit.make_object("body", kit.wheel_mesh(WHEEL_R, 0.35, 20, axis="z"))


def bus_door():
    """A folding door of two glass leaves, each hinged at its outer edge (node origin)."""
    h, half, t = 2.4, 0.65, 0.03
    for name, sign in (("door_front", -1), ("door_rear", 1)):
        m = Mesh()
        # the leaf runs from its hinge (y = 0) towards the middle of the opening
        y_in = -sign * half

        def span(a, b):
            return (min(a, b), max(a, b))

        ya, yb = span(0.0, y_in)
        m.box((-t, ya, 0.0), (t, yb, 0.32), "Bumper")
        m.box((-t, ya, h - 0.12), (t, yb, h), "Bumper")
        m.box((-t, ya, 1.12), (t, yb, 1.2), "Bumper")
        ea, eb = span(0.0, -sign * 0.06)
        m.box((-t, ea, 0.32), (t, eb, h - 0.12), "Bumper")
        ia, ib = span(y_in, y_in + sign * 0.06)
        m.box((-t, ia, 0.32), (t, ib, h - 0.12), "Bumper")
        ga, gb = span(-sign * 0.06, y_in + sign * 0.06)
        m.box((-t * 0.5, ga, 0.32), (t * 0.5, gb, 1.12), "Glass", faces="xX")
        m.box((-t * 0.5, ga, 1.2), (t * 0.5, gb, h - 0.12), "Glass", faces="xX")
        kit.make_object(name, m, location=(0.0, sign * half, 0.0))


def traffic_bus():
    base, rear = 6.0, 2.4
    front_y, rear_y = -(base - rear), rear
    z0 = 0.3
    body, cutter = body_mesh("city", front_y, rear_y, z0=z0, wheel_z=WHEEL_R)
    obj = kit.make_object("body", body)
    kit.boolean_cut(obj, cutter)
    wx = HW - 0.175
    for name, x, y in (("steer_fl", wx, front_y), ("steer_fr", -wx, front_y), ("wheel_rl", wx, rear_y),
                       ("wheel_rr", -wx, rear_y)):
        kit.make_object(name, kit.wheel_mesh(WHEEL_R, 0.3, 16, axis="x"), location=(x, y, WHEEL_R))
    return {"side_view": (-HALF, HALF, z0, z0 + HEIGHT)}


def traffic_bus_far():
    base, rear = 6.0, 2.4
    front_y, rear_y = -(base - rear), rear
    z0 = 0.3
    body = far_body("city", front_y, rear_y, z0=z0)
    wx = HW - 0.15
    for x in (wx, -wx):
        for y in (front_y, rear_y):
            # a corner at the bottom, so the wheel stands on the ground
            body.cylinder((x, y, WHEEL_R), WHEEL_R, 0.3, "x", 8, "Tyre", smooth=False, cap_mat="Rim",
                          start=math.pi / 8 * 4)
    kit.make_object("body", body)
    return {"side_view": (-HALF, HALF, z0, z0 + HEIGHT)}


BUS_SIZE = (2.6, 2.9, 11.0)
MODELS = {"bus%d" % i: (garage_bus(i), "bus", "vehicle", BUS_SIZE) for i in range(7)}
MODELS.update({
    "bus_wheel": (bus_wheel, "wheel", "wheel", (1.0, 0.35, 1.0)),
    "bus_door": (bus_door, "prop", "door", (0.06, 2.4, 1.3)),
    "traffic_bus": (traffic_bus, "traffic_bus", "vehicle", (2.6, 3.2, 11.0), "traffic_bus_lod1", 90),
    "traffic_bus_lod1": (traffic_bus_far, "far_bus", "", (2.6, 3.2, 11.0)),
})
