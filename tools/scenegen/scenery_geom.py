"""Plane geometry for placing scenery on the ground (x, z): footprints as oriented
rectangles, convex polygons and circles, their overlap tests, and a grid that finds the
shapes near a footprint quickly.

Headings and yaws are degrees about +y: 0 faces +z, 90 faces +x; a thing's own +x axis
(its "right") is (cos h, -sin h) on the ground, its own +z axis (its "forward")
(sin h, cos h).
"""

import math


def axes(yaw):
    r = math.radians(yaw)
    return (math.cos(r), -math.sin(r)), (math.sin(r), math.cos(r))


class Rect:
    """An oriented rectangle: centre, yaw, half sizes along its own x (across) and z (along)."""

    __slots__ = ("cx", "cz", "yaw", "hx", "hz", "corners", "box")

    def __init__(self, cx, cz, yaw, hx, hz):
        self.cx, self.cz, self.yaw, self.hx, self.hz = cx, cz, yaw, hx, hz
        (ax, az), (bx, bz) = axes(yaw)
        self.corners = [(cx + sx * hx * ax + sz * hz * bx, cz + sx * hx * az + sz * hz * bz)
                        for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
        self.box = _bbox(self.corners)

    def grown(self, margin):
        return Rect(self.cx, self.cz, self.yaw, self.hx + margin, self.hz + margin)


class Poly:
    """A convex polygon (corners in either winding)."""

    __slots__ = ("corners", "box")

    def __init__(self, corners):
        self.corners = [(float(x), float(z)) for x, z in corners]
        self.box = _bbox(self.corners)


class Circle:
    __slots__ = ("cx", "cz", "r", "box")

    def __init__(self, cx, cz, r):
        self.cx, self.cz, self.r = float(cx), float(cz), float(r)
        self.box = (self.cx - self.r, self.cz - self.r, self.cx + self.r, self.cz + self.r)


def _bbox(pts):
    xs = [p[0] for p in pts]
    zs = [p[1] for p in pts]
    return (min(xs), min(zs), max(xs), max(zs))


def _edge_normals(corners):
    out = []
    n = len(corners)
    for i in range(n):
        (x0, z0), (x1, z1) = corners[i], corners[(i + 1) % n]
        out.append((z0 - z1, x1 - x0))
    return out


def _span(corners, ax, az):
    ds = [x * ax + z * az for x, z in corners]
    return min(ds), max(ds)


def _convex_overlap(a, b):
    # Separating axes: the edge normals of both polygons. Touching counts as apart.
    for ax, az in _edge_normals(a) + _edge_normals(b):
        if ax == 0 and az == 0:
            continue
        lo0, hi0 = _span(a, ax, az)
        lo1, hi1 = _span(b, ax, az)
        if hi0 <= lo1 or hi1 <= lo0:
            return False
    return True


def _point_poly_distance(px, pz, corners):
    """0 inside the convex polygon, else the distance to its nearest edge."""
    inside = True
    sign = 0
    best = float("inf")
    n = len(corners)
    for i in range(n):
        (x0, z0), (x1, z1) = corners[i], corners[(i + 1) % n]
        cross = (x1 - x0) * (pz - z0) - (z1 - z0) * (px - x0)
        if cross != 0:
            s = 1 if cross > 0 else -1
            if sign == 0:
                sign = s
            elif s != sign:
                inside = False
        ex, ez = x1 - x0, z1 - z0
        ll = ex * ex + ez * ez
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - x0) * ex + (pz - z0) * ez) / ll))
        best = min(best, math.hypot(px - (x0 + t * ex), pz - (z0 + t * ez)))
    return 0.0 if inside else best


def overlaps(a, b):
    """True when the interiors of two shapes (Rect, Poly or Circle) overlap."""
    if a.box[2] <= b.box[0] or b.box[2] <= a.box[0] or a.box[3] <= b.box[1] or b.box[3] <= a.box[1]:
        return False
    if isinstance(a, Circle) and isinstance(b, Circle):
        return math.hypot(a.cx - b.cx, a.cz - b.cz) < a.r + b.r
    if isinstance(a, Circle):
        a, b = b, a
    if isinstance(b, Circle):
        return _point_poly_distance(b.cx, b.cz, a.corners) < b.r
    return _convex_overlap(a.corners, b.corners)


def inside_polygon(x, z, pts):
    """Even-odd test of a point against a simple polygon (any shape, corners in order)."""
    inside = False
    n = len(pts)
    j = n - 1
    for i in range(n):
        xi, zi = pts[i]
        xj, zj = pts[j]
        if (zi > z) != (zj > z) and x < (xj - xi) * (z - zi) / (zj - zi) + xi:
            inside = not inside
        j = i
    return inside


class Grid:
    """Shapes filed by the grid cells their bounding boxes cover."""

    def __init__(self, cell=16.0):
        self.cell = cell
        self.cells = {}

    def _keys(self, box):
        c = self.cell
        for i in range(int(math.floor(box[0] / c)), int(math.floor(box[2] / c)) + 1):
            for j in range(int(math.floor(box[1] / c)), int(math.floor(box[3] / c)) + 1):
                yield i, j

    def add(self, shape):
        for k in self._keys(shape.box):
            self.cells.setdefault(k, []).append(shape)

    def near(self, box):
        seen = set()
        for k in self._keys(box):
            for s in self.cells.get(k, ()):
                if id(s) not in seen:
                    seen.add(id(s))
                    yield s

    def hits(self, shape):
        return any(overlaps(shape, s) for s in self.near(shape.box))
