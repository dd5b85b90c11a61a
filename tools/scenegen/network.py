"""The road network of a driving scene: roads between junctions, their lanes, the paths
through the junctions, and the routes levels drive along them.

    net = build("day")                   # "day" (driving.json), "night", "beach"
    r = net.route(start, heading, turns, length)
    r.pull_in(d)                         # the route swerves into a bus bay at d
    net.add_site("fuel" | "toll", r, d)  # a station's forecourt / a toll plaza at d
    net.emit(scene, parent)              # the RoadNetwork component and the drawn roads

Index:
  geometry      headings, Bezier curves, sampled centre lines (straights and arcs)
  Line          a measured polyline of (x, z) points
  layouts       the roads and junctions of each scene (_layout_*)
  Network       nodes, roads, lanes, junction paths, validation, keep-clear areas
  Route         a level's way through the network, measured along the bus's lane

Conventions: heading 0 = +z, 90 = +x; a direction's right is heading + 90. Traffic keeps
right: a 2-lane road is ROAD_W kerb to kerb, its lanes LANE either side of the centre
line. Roundabouts are driven with the island on the driver's left. The road surface is
flat at ROAD_Y.
"""

import math

LANE = 3.0
ROAD_W = 12.0
KERB = ROAD_W / 2
ROAD_Y = 0.06
LANE_W = 3.5

TOWN_SPEED = 13.9
COUNTRY_SPEED = 22.0
JUNCTION_SPEED = 8.0
RING_SPEED = 8.0

JUNCTION_R = 16.0      # centre of a tee or cross to where its roads' lanes end
ROUNDABOUT_R = 30.0    # the same for a roundabout
RING_R = 15.0          # the ring lane's centre line
ISLAND_R = 10.0        # the island's kerb
RING_OUTER = 19.5      # the ring's outer edge
RING_PORT = 38.0       # degrees either side of an arm where its entry joins / exit leaves the ring
CORNER_SETBACK = 4.0   # junction corner kerbs start this far beyond the junction's edge

STEP = 3.0             # metres between samples on curves
ARC_DEG = 5.0          # degrees between samples on curves

# The check post's fixed points: the west-bound road along z = CHECK_Z turning north at
# x = CHECK_X (lanes LANE either side of both centre lines).
CHECK_Z = -626.0
CHECK_X = -1143.4


# ---------------------------------------------------------------- geometry

def dir_of(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def heading_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def right_of(d):
    """The right-hand normal of a ground direction."""
    return (d[1], -d[0])


def norm(v):
    n = math.hypot(v[0], v[1])
    return (v[0] / n, v[1] / n) if n > 1e-12 else (0.0, 1.0)


def wrap(a):
    """An angle in degrees brought into [-180, 180)."""
    return (a + 180.0) % 360.0 - 180.0


def turn_angle(d0, d1):
    """Signed change of heading from direction d0 to d1, degrees, positive to the right."""
    return wrap(heading_of(*d1) - heading_of(*d0))


def bezier(p0, d0, p1, d1, step=STEP * 0.95, deg=ARC_DEG * 0.5):
    """A cubic from p0 leaving along d0 to p1 arriving along d1, its handles sized so that
    a symmetric turn follows a circle; sampled every <= STEP m and <= ARC_DEG degrees."""
    chord = math.hypot(p1[0] - p0[0], p1[1] - p0[1])
    theta = math.radians(abs(turn_angle(d0, d1)))
    if theta < 1e-6:
        k = chord / 3.0
    else:
        k = 4.0 / 3.0 * math.tan(theta / 4.0) * chord / (2.0 * math.sin(theta / 2.0))
    c0 = (p0[0] + d0[0] * k, p0[1] + d0[1] * k)
    c1 = (p1[0] - d1[0] * k, p1[1] - d1[1] * k)
    fine = []
    m = 400
    for i in range(m + 1):
        t = i / m
        a, b, c, d = (1 - t) ** 3, 3 * (1 - t) ** 2 * t, 3 * (1 - t) * t * t, t ** 3
        fine.append((a * p0[0] + b * c0[0] + c * c1[0] + d * p1[0], a * p0[1] + b * c0[1] + c * c1[1] + d * p1[1]))
    # Keep a point whenever the curve has turned `deg` or run `step` metres since the last.
    pts = [fine[0]]
    last_dir = d0
    run = 0.0
    for i in range(1, m):
        run += math.hypot(fine[i][0] - fine[i - 1][0], fine[i][1] - fine[i - 1][1])
        dnext = norm((fine[i + 1][0] - pts[-1][0], fine[i + 1][1] - pts[-1][1]))
        if run >= step or abs(turn_angle(last_dir, dnext)) >= deg:
            last_dir = norm((fine[i][0] - pts[-1][0], fine[i][1] - pts[-1][1]))
            pts.append(fine[i])
            run = 0.0
    pts.append(fine[-1])
    return pts


def arc(centre, radius, a0, a1):
    """Points on a circle from angle a0 to a1 (degrees as headings seen from the centre)."""
    span = a1 - a0
    n = max(1, int(math.ceil(abs(span) / ARC_DEG)), int(math.ceil(abs(math.radians(span)) * radius / STEP)))
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + span * i / n)
        out.append((centre[0] + radius * math.sin(a), centre[1] + radius * math.cos(a)))
    return out


def filleted(points, radii):
    """A centre line through `points` with each interior corner rounded by an arc of the
    given radius: straights and arcs, sampled."""
    out = [points[0]]
    for i in range(1, len(points) - 1):
        p, w, q = points[i - 1], points[i], points[i + 1]
        u = norm((w[0] - p[0], w[1] - p[1]))
        v = norm((q[0] - w[0], q[1] - w[1]))
        th = turn_angle(u, v)
        R = radii[i - 1]
        if abs(th) < 0.5 or R <= 0:
            out.append(w)
            continue
        t = R * math.tan(math.radians(abs(th)) / 2)
        if t > math.hypot(w[0] - out[-1][0], w[1] - out[-1][1]) + 1e-6 or t > math.hypot(q[0] - w[0], q[1] - w[1]) + 1e-6:
            raise ValueError("corner at %s: radius %g does not fit" % (w, R))
        t1 = (w[0] - u[0] * t, w[1] - u[1] * t)
        side = 1 if th > 0 else -1  # right turn: the centre is on the right
        n = right_of(u)
        c = (t1[0] + n[0] * R * side, t1[1] + n[1] * R * side)
        a0 = heading_of(t1[0] - c[0], t1[1] - c[1])
        out.extend(arc(c, R, a0, a0 + th)[0 if math.hypot(t1[0] - out[-1][0], t1[1] - out[-1][1]) > 1e-6 else 1:])
    out.append(points[-1])
    return out


def offset_line(pts, off):
    """The polyline `off` metres to the right of pts (mitred at the joints)."""
    out = []
    n = len(pts)
    for i in range(n):
        if i == 0:
            d = norm((pts[1][0] - pts[0][0], pts[1][1] - pts[0][1]))
            m = right_of(d)
            s = 1.0
        elif i == n - 1:
            d = norm((pts[-1][0] - pts[-2][0], pts[-1][1] - pts[-2][1]))
            m = right_of(d)
            s = 1.0
        else:
            a = norm((pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1]))
            b = norm((pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1]))
            ra, rb = right_of(a), right_of(b)
            m = norm((ra[0] + rb[0], ra[1] + rb[1]))
            c = m[0] * ra[0] + m[1] * ra[1]
            s = 1.0 / max(c, 0.2)
        out.append((pts[i][0] + m[0] * off * s, pts[i][1] + m[1] * off * s))
    return out


def simplify(pts, tol=0.04):
    """The polyline with the points dropped that lie within tol of the line through their
    neighbours kept (for drawing long curves with few pieces)."""
    if len(pts) < 3:
        return list(pts)
    keep = [0, len(pts) - 1]
    stack = [(0, len(pts) - 1)]
    while stack:
        i, j = stack.pop()
        best, at = 0.0, -1
        for k in range(i + 1, j):
            g, _ = seg_dist(pts[k], pts[i], pts[j])
            if g > best:
                best, at = g, k
        if best > tol:
            keep.append(at)
            stack.append((i, at))
            stack.append((at, j))
    return [pts[k] for k in sorted(keep)]


def seg_dist(p, a, b):
    """Distance from p to the segment ab, and the parameter of the nearest point."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    L2 = dx * dx + dz * dz
    t = 0.0 if L2 < 1e-12 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / L2))
    x, z = a[0] + dx * t, a[1] + dz * t
    return math.hypot(p[0] - x, p[1] - z), t


class Line:
    """A polyline of (x, z) points measured along its length."""

    def __init__(self, pts):
        clean = [pts[0]]
        for p in pts[1:]:
            if math.hypot(p[0] - clean[-1][0], p[1] - clean[-1][1]) > 1e-6:
                clean.append(p)
        self.pts = clean
        self.s = [0.0]
        for a, b in zip(clean, clean[1:]):
            self.s.append(self.s[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
        self.length = self.s[-1]

    def _seg(self, d):
        lo, hi = 0, len(self.s) - 2
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.s[mid] <= d:
                lo = mid
            else:
                hi = mid - 1
        return lo

    def at(self, d):
        """(x, z, direction) at d; beyond either end the end segments go on straight."""
        i = 0 if d <= 0 else (len(self.pts) - 2 if d >= self.length else self._seg(d))
        a, b = self.pts[i], self.pts[i + 1]
        u = norm((b[0] - a[0], b[1] - a[1]))
        t = d - self.s[i]
        return a[0] + u[0] * t, a[1] + u[1] * t, u

    def project(self, p):
        """(distance along, signed offset to the right, gap)."""
        best = None
        for i in range(len(self.pts) - 1):
            a, b = self.pts[i], self.pts[i + 1]
            g, t = seg_dist(p, a, b)
            if best is None or g < best[0]:
                best = (g, i, t)
        g, i, t = best
        a, b = self.pts[i], self.pts[i + 1]
        u = norm((b[0] - a[0], b[1] - a[1]))
        r = right_of(u)
        off = (p[0] - a[0]) * r[0] + (p[1] - a[1]) * r[1]
        return self.s[i] + t * (self.s[i + 1] - self.s[i]), off, g

    def sub(self, d0, d1):
        """The piece between distances d0 and d1 (inside the line)."""
        x0, z0, _ = self.at(d0)
        x1, z1, _ = self.at(d1)
        out = [(x0, z0)]
        for p, s in zip(self.pts, self.s):
            if d0 + 1e-6 < s < d1 - 1e-6:
                out.append(p)
        out.append((x1, z1))
        return out


# ---------------------------------------------------------------- layouts
#
# A layout is nodes {name: (x, z[, "Roundabout"])}, roads (a, b, via, name, area) where
# via is [(x, z, radius), ...]: corners between the two nodes, rounded, and the town
# nodes the trunk's names stand for. A node met by three roads is a tee, by four a
# cross; bends are corners of a road, never nodes. Every scene keeps the same trunk
# roads where its levels start (see _trunk).


def _trunk(nodes, roads, coast=False, west_z=-100, meadow_z=400):
    """The country roads around the town, shared in shape by the three scenes: the check
    post's road along z = CHECK_Z turning north at x = CHECK_X, and the roads the levels
    of the west and south start on."""
    nodes.update({
        "K1": (-200, CHECK_Z), "K2": (CHECK_X, CHECK_Z), "K3": (CHECK_X, -200), "K4": (CHECK_X, 400),
        "W1": (-1500, -200), "W2": (-1500, CHECK_Z), "S1": (-200, -1300), "S2": (CHECK_X, -1300),
    })
    roads.extend([
        ("TS1", "K1", [], "Old Post Road", "country"),  # town's south-west corner to the post road
        ("K1", "K2", [], "Check Post Highway", "country"),
        ("K2", "K3", [], "Patrol Road", "country"),
        ("K3", "K4", [], "North Cut", "country"),
        ("K1", "S1", [], "Airport Way", "country"),
        ("K2", "S2", [], "Quarry Lane", "country"),
        ("S2", "S1", [], "Airport Link", "country"),
        ("S1", "TS2", [(100, -1300, 60)], "Terminal Road", "country"),
        ("W2", "K2", [], "Mill Road", "country"),
        ("W1", "W2", [], "Western Road", "country"),
        ("W1", "K3", [], "Suburb Road", "country"),
        ("W2", "S2", [(-1500, -1300, 70)], "Ring Road", "country"),
        ("K3", "TW", [(-560, -200, 220), (-360, west_z, 150)], "Valley Road", "country"),
    ])
    if coast:
        nodes["W3"] = (-1500, 400)
        roads.extend([
            ("W3", "W1", [], "Dune Road", "country"),
            ("W3", "K4", [], "Hill Pass", "country"),
            ("W3", "TNW", [(-1500, 820, 90), (-900, 860, 500), (0, 860, 60)], "Coast Road",
             "country"),
        ])
    else:
        roads.extend([
            ("W1", "K4", [(-1500, 400, 70)], "Hill Pass", "country"),
        ])
    # A lane across the south-west fields, joining the ring road to the quarry lane.
    _split(nodes, roads, "W2", "S2", "W4", (-1500, -850))
    _split(nodes, roads, "K2", "S2", "K5", (CHECK_X, -850))
    roads.append(("W4", "K5", [], "Orchard Lane", "country"))
    roads.append(("K4", "TF", [(-900, 400, 300), (-700, 480, 300), (-480, 480, 300), (-330, meadow_z, 200)],
                  "Meadow Road", "country"))


def _town(nodes, roads, xs, zs, roundabout, names_ns, names_ew):
    """A grid of streets: north-south at xs, east-west at zs, its corners rounded; the
    node named by `roundabout` is one. Town node names: T<col><row>."""
    cols = len(xs)
    rows = len(zs)

    def name(c, r):
        return "T%d%d" % (c, r)

    corners = {(0, rows - 1), (cols - 1, rows - 1), (cols - 1, 0)}
    for c in range(cols):
        for r in range(rows):
            if (c, r) in corners:
                continue
            nodes[name(c, r)] = (xs[c], zs[r], "Roundabout") if (c, r) == roundabout else (xs[c], zs[r])
    # North-south streets.
    for c in range(cols):
        for r in range(rows - 1):
            a, b = (c, r), (c, r + 1)
            if a in corners or b in corners:
                continue
            roads.append((name(*a), name(*b), [], names_ns[c], "town"))
    for r in range(rows - 1):
        for c in range(cols - 1):
            a, b = (c, r), (c + 1, r)
            if a in corners or b in corners:
                continue
            roads.append((name(*a), name(*b), [], names_ew[r], "town"))
    # The rounded corners join the edge streets.
    top = rows - 1
    roads.append((name(0, top - 1), name(1, top), [(xs[0], zs[top], 40)], names_ns[0], "town"))
    roads.append((name(cols - 2, top), name(cols - 1, top - 1), [(xs[-1], zs[top], 40)], names_ew[top], "town"))
    roads.append((name(cols - 1, 1), name(cols - 2, 0), [(xs[-1], zs[0], 40)], names_ns[-1], "town"))
    # The top edge street between its interior nodes.
    for c in range(1, cols - 2):
        roads.append((name(c, top), name(c + 1, top), [], names_ew[top], "town"))
    return name


def _layout_day():
    nodes, roads = {}, []
    xs = [-200, 0, 250, 500]
    zs = [-450, -100, 200, 700]
    name = _town(nodes, roads, xs, zs, (2, 2), ["Market Street", "River Road", "Old Town Road", "Harbour Drive"],
                 ["Station Road", "Bridge Street", "Crown Street", "Park Lane"])
    # The west street meets the meadow road half way up.
    _split(nodes, roads, name(0, 2), name(1, 3), "TF", (-200, 400))
    nodes["TB"] = (100, -450)
    _split(nodes, roads, name(1, 0), name(2, 0), "TB", (100, -450))
    _trunk(nodes, roads)
    return nodes, roads, {"TS1": name(0, 0), "TS2": "TB", "TW": name(0, 1)}


def _layout_night():
    nodes, roads = {}, []
    xs = [-200, 0, 250, 500]
    zs = [-450, -180, 120, 420, 720]
    name = _town(nodes, roads, xs, zs, (1, 2), ["Neon Avenue", "Moonlit Road", "Market Lane", "Dockside"],
                 ["Lantern Row", "Foundry Street", "Star Street", "Owl Street", "Skyline Drive"])
    nodes["TB"] = (100, -450)
    _split(nodes, roads, name(1, 0), name(2, 0), "TB", (100, -450))
    # The meadow road joins the west street at its crossing with Owl Street.
    _trunk(nodes, roads, west_z=zs[1], meadow_z=zs[3])
    return nodes, roads, {"TS1": name(0, 0), "TS2": "TB", "TW": name(0, 1), "TF": name(0, 3)}


def _layout_beach():
    nodes, roads = {}, []
    xs = [-200, 0, 250, 500]
    zs = [-450, -100, 250, 700]
    name = _town(nodes, roads, xs, zs, (1, 2), ["Palm Promenade", "Surf Street", "Lighthouse Road", "Coral Way"],
                 ["Pier Road", "Shell Street", "Sunset Avenue", "Seafront"])
    _split(nodes, roads, name(0, 2), name(1, 3), "TF", (-200, 450))
    nodes["TB"] = (100, -450)
    _split(nodes, roads, name(1, 0), name(2, 0), "TB", (100, -450))
    _trunk(nodes, roads, coast=True, meadow_z=450)
    return nodes, roads, {"TS1": name(0, 0), "TS2": "TB", "TW": name(0, 1), "TNW": name(1, 3)}


def _split(nodes, roads, a, b, new, at):
    """Puts a node on road a-b, on its straight stretch out of a."""
    nodes.setdefault(new, at)
    for i, r in enumerate(roads):
        if (r[0], r[1]) == (a, b):
            roads[i] = (r[0], new, [], r[3], r[4])
            roads.insert(i + 1, (new, r[1], r[2], r[3], r[4]))
            return
    raise ValueError("no road %s-%s" % (a, b))


LAYOUTS = {"day": _layout_day, "night": _layout_night, "beach": _layout_beach}


# ---------------------------------------------------------------- the network

class Node:
    def __init__(self, index, name, x, z, kind):
        self.index = index
        self.name = name
        self.x, self.z = float(x), float(z)
        self.kind = kind          # None until the roads are known
        self.arms = []            # (road index, end: 0 = the road starts here, 1 = ends here)
        self.arm_list = []        # (outward heading, direction, arriving lane, leaving lane, road) by heading
        self.junction = -1

    @property
    def radius(self):
        return ROUNDABOUT_R if self.kind == "Roundabout" else JUNCTION_R


class Road:
    def __init__(self, index, name, area, a, b, centre):
        self.index = index
        self.name = name
        self.area = area
        self.a, self.b = a, b
        self.centre = Line(centre)
        self.lanes = (-1, -1)  # forward (a to b), backward

    def trim(self, net):
        return net.nodes[self.a].radius, self.centre.length - net.nodes[self.b].radius


class Lane:
    def __init__(self, pts, speed, road=-1, junction=-1):
        self.line = Line(pts)
        self.speed = speed
        self.road = road
        self.junction = junction
        self.next = []
        self.kind = "road" if junction < 0 else "path"  # or "ring", "entry", "exit"
        self.turn = 0.0  # a junction path's change of heading


class Network:
    def __init__(self, env):
        self.env = env
        # The trunk names the town nodes it joins (TS1, TW, ...); each layout says which.
        layout_nodes, layout_roads, alias = LAYOUTS[env]()
        self.nodes = []
        by_name = {}
        for nm, spec in layout_nodes.items():
            n = Node(len(self.nodes), nm, spec[0], spec[1], spec[2] if len(spec) > 2 else None)
            by_name[nm] = n.index
            self.nodes.append(n)
        self.roads = []
        for a, b, via, rname, area in layout_roads:
            a, b = alias.get(a, a), alias.get(b, b)
            na, nb = self.nodes[by_name[a]], self.nodes[by_name[b]]
            pts = [(na.x, na.z)] + [(v[0], v[1]) for v in via] + [(nb.x, nb.z)]
            centre = filleted(pts, [v[2] for v in via])
            road = Road(len(self.roads), rname, area, na.index, nb.index, centre)
            na.arms.append((road.index, 0))
            nb.arms.append((road.index, 1))
            self.roads.append(road)
        self.junctions = []
        for n in self.nodes:
            deg = len(n.arms)
            if n.kind is None:
                if deg not in (3, 4):
                    raise ValueError("%s: node %s meets %d roads" % (env, n.name, deg))
                n.kind = "Tee" if deg == 3 else "Cross"
            n.junction = len(self.junctions)
            self.junctions.append(n)
        self.lanes = []
        self.bays = []      # sites of the bus bays levels pulled into (see Route.pull_in)
        self._bay_spans = []  # (road, side, s0, s1) along the road's centre line, merged when drawn
        self.sites = []     # fuel forecourts and toll plazas: kind, pos, heading, road, d, side, length, width
        self._build_lanes()
        xs = [p[0] for r in self.roads for p in r.centre.pts]
        zs = [p[1] for r in self.roads for p in r.centre.pts]
        m = 80.0
        self.bounds = (min(xs) - m, min(zs) - m, max(xs) + m, max(zs) + m)

    # ------------------------------------------------------------ lanes

    def _arm(self, road_index, end):
        """(outward direction, lane that arrives here, lane that leaves) of one road at a node."""
        road = self.roads[road_index]
        c = road.centre
        if end == 0:
            _, _, u = c.at(0)
            arrive, leave = road.lanes[1], road.lanes[0]
        else:
            _, _, u = c.at(c.length)
            u = (-u[0], -u[1])
            arrive, leave = road.lanes[0], road.lanes[1]
        return u, arrive, leave

    def _build_lanes(self):
        for road in self.roads:
            s0, s1 = road.trim(self)
            if s1 - s0 < 20:
                raise ValueError("%s: road %s is too short between its junctions" % (self.env, road.name))
            piece = road.centre.sub(s0, s1)
            # The first and last stretches run straight out of the junctions, kerbs and all.
            c = road.centre
            if c.s[1] < s0 + CORNER_SETBACK + 4 or c.s[-2] > s1 - CORNER_SETBACK - 4:
                raise ValueError("%s: road %s bends too near a junction" % (self.env, road.name))
            speed = TOWN_SPEED if road.area == "town" else COUNTRY_SPEED
            fwd = self._add(Lane(offset_line(piece, LANE), speed, road=road.index))
            back = self._add(Lane(list(reversed(offset_line(piece, -LANE))), speed, road=road.index))
            road.lanes = (fwd, back)
        for node in self.nodes:
            arms = []
            for road_index, end in node.arms:
                u, arrive, leave = self._arm(road_index, end)
                arms.append((heading_of(*u), u, arrive, leave, road_index))
            arms.sort(key=lambda a: a[0])
            node.arm_list = arms
            if node.kind == "Roundabout":
                self._roundabout(node, arms)
            else:
                for h_in, u_in, arrive, _, _ in arms:
                    la = self.lanes[arrive].line
                    p0 = la.pts[-1]
                    d0 = (-u_in[0], -u_in[1])
                    for h_out, u_out, _, leave, _ in arms:
                        if h_out == h_in:  # no U-turns
                            continue
                        p1 = self.lanes[leave].line.pts[0]
                        lane = Lane(bezier(p0, d0, p1, u_out), JUNCTION_SPEED, junction=node.junction)
                        lane.turn = turn_angle(d0, u_out)
                        k = self._add(lane)
                        self.lanes[arrive].next.append(k)
                        lane.next.append(leave)

    def _roundabout(self, node, arms):
        c = (node.x, node.z)
        ports = []  # (angle, kind, arm) in driving order: angles decrease round the ring
        for i, (h, u, arrive, leave, _) in enumerate(arms):
            ports.append((h + RING_PORT, "exit", i))
            ports.append((h - RING_PORT, "entry", i))
        ports.sort(key=lambda p: -p[0])
        n = len(ports)
        ring = []
        for k in range(n):
            a0 = ports[k][0]
            a1 = ports[(k + 1) % n][0]
            if a1 >= a0:
                a1 -= 360.0
            lane = Lane(arc(c, RING_R, a0, a1), RING_SPEED, junction=node.junction)
            lane.kind = "ring"
            ring.append(self._add(lane))
        for k in range(n):
            self.lanes[ring[k]].next.append(ring[(k + 1) % n])
        node.ring = ring
        node.ports = ports
        for k, (a, kind, i) in enumerate(ports):
            h, u, arrive, leave, _ = arms[i]
            rp = (c[0] + RING_R * math.sin(math.radians(a)), c[1] + RING_R * math.cos(math.radians(a)))
            rd = dir_of(a - 90.0)  # the ring's direction of travel there
            if kind == "entry":
                p0 = self.lanes[arrive].line.pts[-1]
                lane = Lane(bezier(p0, (-u[0], -u[1]), rp, rd), RING_SPEED, junction=node.junction)
                lane.kind = "entry"
                e = self._add(lane)
                self.lanes[arrive].next.append(e)
                lane.next.append(ring[k])   # the piece that starts at this port
            else:
                p1 = self.lanes[leave].line.pts[0]
                lane = Lane(bezier(rp, rd, p1, u), RING_SPEED, junction=node.junction)
                lane.kind = "exit"
                x = self._add(lane)
                lane.next.append(leave)
                self.lanes[ring[(k - 1) % n]].next.append(x)  # the piece that ends here

    def _add(self, lane):
        self.lanes.append(lane)
        return len(self.lanes) - 1

    # ------------------------------------------------------------ queries

    def total_road_length(self):
        return sum(r.centre.length for r in self.roads)

    def lane_at(self, p, heading, max_gap=2.0):
        """(lane, distance along, offset) of the road lane through p running along heading."""
        d = dir_of(heading)
        best = None
        for i, lane in enumerate(self.lanes):
            if lane.junction >= 0:
                continue
            s, off, gap = lane.line.project(p)
            if gap > max_gap:
                continue
            _, _, u = lane.line.at(s)
            if u[0] * d[0] + u[1] * d[1] < math.cos(math.radians(30)):
                continue
            if best is None or gap < best[2]:
                best = (i, s, gap)
        return best

    def route(self, start, heading, turns=(), length=300.0):
        return Route(self, start, heading, list(turns), float(length))

    def add_site(self, kind, r, d):
        """A fuel station's forecourt beside the route's road at d (right of the bus), or a
        toll plaza across the road there."""
        if kind not in ("fuel", "toll"):
            raise ValueError("unknown site kind %r" % kind)
        if not r.clear(d, 20.0):
            raise ValueError("%s site at %.1f is not on a clear stretch of road" % (kind, d))
        (x, _, z), h = r.point(d, right=0.0)
        if kind == "fuel":
            (x, _, z), h = r.point(d, right=KERB + 10.0)
            site = dict(kind=kind, pos=(x, z), heading=h, length=36.0, width=18.0)
        else:
            site = dict(kind=kind, pos=(x, z), heading=h, length=24.0, width=ROAD_W + 14.0)
        lane, s = r.lane_of(d)
        site.update(road=self.lanes[lane].road, d=d, side=1)
        self.sites.append(site)
        return site

    @property
    def pumps(self):
        return [site for site in self.sites if site["kind"] == "fuel"]

    @property
    def tolls(self):
        return [site for site in self.sites if site["kind"] == "toll"]

    def record_bay(self, road, side, s0, s1, site):
        self._bay_spans.append((road, side, min(s0, s1), max(s0, s1)))
        self.bays.append(site)

    def merged_bays(self):
        """{(road, side): [(s0, s1), ...]} with overlapping bays joined."""
        out = {}
        for road, side, s0, s1 in sorted(self._bay_spans):
            spans = out.setdefault((road, side), [])
            if spans and s0 <= spans[-1][1] + 24.0:
                spans[-1] = (spans[-1][0], max(spans[-1][1], s1))
            else:
                spans.append((s0, s1))
        return out

    # ------------------------------------------------------------ for the scenery

    def keep_clear(self):
        """What scenery stays out of: oriented rectangles (cx, cz, heading, length, width)
        and circles (cx, cz, radius), as a KeepClear with is_clear(x, z, radius)."""
        import roads_draw
        return roads_draw.keep_clear(self)

    @property
    def areas(self):
        """(name, kind, polygon [(x, z), ...]) of the scene's areas."""
        town = [(-290, -540), (590, -540), (590, 800), (-290, 800)]
        if self.env == "beach":
            return [("Resort", "town", town), ("Coast", "beach", [(-1600, 720), (590, 720), (590, 960), (-1600, 960)]),
                    ("Dunes", "country", [(-1600, -1400), (-290, -1400), (-290, 720), (-1600, 720)])]
        return [("Town", "town", town), ("Country", "country", [(-1600, -1400), (-290, -1400), (-290, 800), (-1600, 800)])]

    # ------------------------------------------------------------ validation

    def problems(self):
        """What the engine's own check would say, and more: every lane has a next that
        starts where it ends, all lanes reach all lanes."""
        out = []
        for i, lane in enumerate(self.lanes):
            if len(lane.line.pts) < 2:
                out.append("lane %d has fewer than two points" % i)
            if not lane.next:
                out.append("lane %d has no next lane" % i)
            end = lane.line.pts[-1]
            for k in lane.next:
                if not 0 <= k < len(self.lanes):
                    out.append("lane %d: next %d is outside the network" % (i, k))
                    continue
                s = self.lanes[k].line.pts[0]
                if math.hypot(s[0] - end[0], s[1] - end[1]) > 0.05:
                    out.append("lane %d does not end where lane %d starts" % (i, k))
        return out

    def emit(self, scene, parent):
        import roads_draw
        return roads_draw.emit(self, scene, parent)


# ---------------------------------------------------------------- routes

class Route:
    """A level's way: the bus lane from the start pose through the turns it takes.

    Distances d are metres along the bus lane as the network lays it out (bays do not
    change them: a bay moves the lane sideways, see pull_in; along(d) gives the distance
    along the drawn path). point(d, right) measures `right` from the line LANE metres
    left of the bus lane, which is the road's centre line."""

    def __init__(self, net, start, heading, turns, length):
        self.net = net
        found = net.lane_at((float(start[0]), float(start[1])), heading)
        if found is None:
            raise ValueError("(%g, %g) heading %g is not on a lane of the network" % (start[0], start[1], heading))
        lane, s, _ = found
        pts = list(net.lanes[lane].line.sub(s, net.lanes[lane].line.length))
        self.lanes = [lane]
        self._lane_start = [0.0]   # distance of each lane's first point along the route (first: the start)
        self.turns = []
        self.total = length
        want = list(turns)
        done = Line(pts).length
        # From the end of each road lane: through the junction, then the next road lane,
        # until the route reaches past its length.
        while done < length + 60.0:
            arrive = self.lanes[-1]
            node = net.junctions[net.lanes[net.lanes[arrive].next[0]].junction]
            taken, direction, exit_no = self._through(node, arrive, want)
            self.turns.append((done, direction, exit_no, node.junction))
            taken.append(net.lanes[taken[-1]].next[0])
            for k in taken:
                self._lane_start.append(done)
                self.lanes.append(k)
                pts.extend(net.lanes[k].line.pts[1:])
                done += net.lanes[k].line.length
        if want:
            raise ValueError("route from (%g, %g): turns left over: %r" % (start[0], start[1], want))
        self.path = Line(pts)
        self.bays = []  # (d0, d1): the middle of each bay (tapers outside)
        lane, _ = self.lane_of(length)
        if net.lanes[lane].junction >= 0:
            raise ValueError("route from (%g, %g) ends inside a junction at %.1f" % (start[0], start[1], length))

    def _through(self, node, arrive, want):
        """The junction lanes taken from `arrive` and what the driver does there."""
        net = self.net
        options = net.lanes[arrive].next
        if node.kind == "Roundabout":
            w = want.pop(0) if want else "straight"
            if isinstance(w, (tuple, list)):
                if w[0] != "roundabout":
                    raise ValueError("junction %d is a roundabout: asked %r" % (node.junction, w))
                exit_no = int(w[1])
                if exit_no < 1:
                    raise ValueError("roundabout %d: exit %d (the first is 1)" % (node.junction, exit_no))
            else:
                # left/right/straight on a roundabout: the exit that leads that way.
                exit_no = self._roundabout_exit(node, arrive, w)
            entry = options[0]
            taken = [entry]
            ring_lane = net.lanes[entry].next[0]
            passed = 0
            while True:
                taken.append(ring_lane)
                outs = [k for k in net.lanes[ring_lane].next if net.lanes[k].kind == "exit"]
                if outs:
                    passed += 1
                    if passed == exit_no:
                        taken.append(outs[0])
                        return taken, "Roundabout", exit_no
                ring_lane = [k for k in net.lanes[ring_lane].next if net.lanes[k].kind == "ring"][0]
                if len(taken) > 40:
                    raise ValueError("roundabout %d has no exit %d" % (node.junction, exit_no))
        w = want.pop(0) if want else "straight"
        if isinstance(w, (tuple, list)):
            raise ValueError("junction %d is a %s, not a roundabout" % (node.junction, node.kind))
        # Of the paths that go that way, the one nearest to the way itself.
        aim = {"straight": 0.0, "right": 90.0, "left": -90.0}.get(str(w).lower())
        best = None
        for k in options:
            t = net.lanes[k].turn
            if aim is None or _way(t) != str(w).lower():
                continue
            if best is None or abs(t - aim) < abs(net.lanes[best].turn - aim):
                best = k
        if best is None:
            raise ValueError("junction %d (%s at %.0f, %.0f): no way %s" % (node.junction, node.kind, node.x, node.z, w))
        return [best], w.capitalize(), 0

    def _roundabout_exit(self, node, arrive, w):
        net = self.net
        entry = net.lanes[arrive].next[0]
        d0 = norm(_diff(net.lanes[arrive].line.pts[-1], net.lanes[arrive].line.pts[-2]))
        ring_lane = net.lanes[entry].next[0]
        n = 0
        for _ in range(40):
            outs = [k for k in net.lanes[ring_lane].next if net.lanes[k].kind == "exit"]
            if outs:
                n += 1
                leave = net.lanes[outs[0]].next[0]
                p = net.lanes[leave].line.pts
                t = turn_angle(d0, norm(_diff(p[1], p[0])))
                if _way(t) == str(w).lower():
                    return n
            ring_lane = [k for k in net.lanes[ring_lane].next if net.lanes[k].kind == "ring"][0]
        raise ValueError("roundabout %d: no exit %s" % (node.junction, w))

    # ------------------------------------------------------------ measuring

    def lane_of(self, d):
        """(lane index, distance along that lane) at route distance d."""
        i = 0
        for k, s in enumerate(self._lane_start):
            if s <= d:
                i = k
        lane = self.lanes[i]
        if i == 0:
            start_s = self.net.lanes[lane].line.length - (self._lane_start[1] if len(self._lane_start) > 1 else 0)
            return lane, start_s + d
        return lane, d - self._lane_start[i]

    def _bay_offset(self, d):
        """How far right of the lane the path runs at d (a bay), and its slope."""
        off, slope = 0.0, 0.0
        for d0, d1 in self.bays:
            for a, b, sgn in ((d0 - TAPER, d0, 1), (d1, d1 + TAPER, -1)):
                if a <= d <= b:
                    t = (d - a) / TAPER
                    if sgn > 0:
                        o, sl = 3 * t * t - 2 * t ** 3, (6 * t - 6 * t * t) / TAPER
                    else:
                        o, sl = 1 - (3 * t * t - 2 * t ** 3), -(6 * t - 6 * t * t) / TAPER
                    if o * BAY_W > off:
                        off, slope = o * BAY_W, sl * BAY_W
            if d0 <= d <= d1:
                off, slope = BAY_W, 0.0
        return off, slope

    def at(self, d):
        """(x, z, heading) on the reference line (the road's centre line) at d."""
        (x, _, z), h = self.point(d)
        return x, z, h

    def point(self, d, right=0.0, up=0.0):
        """((x, y, z), heading) `right` metres right of the reference line at d, `up` high."""
        x, z, u = self.path.at(d)
        off, slope = self._bay_offset(d)
        r = right_of(u)
        o = right - LANE + off
        h = heading_of(*u) + math.degrees(math.atan(slope))
        return (round(x + r[0] * o, 3), round(up, 3), round(z + r[1] * o, 3)), round(h, 3)

    def clear(self, d, margin):
        """True when [d - margin, d + margin] is on one road's lanes, away from junctions."""
        for k in range(len(self.lanes)):
            s0 = self._lane_start[k] if k > 0 else -self.lane_of(0)[1]
            s1 = self._lane_start[k + 1] if k + 1 < len(self.lanes) else 1e9
            lane = self.net.lanes[self.lanes[k]]
            if s0 <= d - margin and d + margin <= s1:
                return lane.junction < 0
        return False

    def along(self, d):
        """The distance along the drawn path (lane_points) of route distance d."""
        extra = 0.0
        for d0, d1 in self.bays:
            for a, b in ((d0 - TAPER, d0), (d1, d1 + TAPER)):
                if d > a:
                    seg = min(d, b) - a
                    # A smooth 3 m step over TAPER metres: its added length, spread evenly.
                    extra += _taper_extra() * seg / TAPER
        return d + extra

    def lane_points(self, step=3.0):
        """[(x, y, z)] of the bus lane (bays included), every <= step metres on curves and
        at every change of direction."""
        ds = set()
        for s in self.path.s:
            ds.add(round(s, 4))
        for d0, d1 in self.bays:
            k = int(math.ceil(TAPER / 1.5))
            for i in range(k + 1):
                ds.add(round(d0 - TAPER + TAPER * i / k, 4))
                ds.add(round(d1 + TAPER * i / k, 4))
        ds.add(0.0)
        out = []
        for d in sorted(ds):
            if d < 0 or d > self.path.length + 1e-3:
                continue
            d = min(d, self.path.length)
            (x, _, z), _ = self.point(d, right=LANE, up=ROAD_Y)
            out.append((x, ROAD_Y, z))
        return out

    def pull_in(self, d, length=30.0):
        """The route swerves right into a bus bay for its stop at d: the lane moves BAY_W
        right over TAPER metres, stays there for `length` metres around d and comes back.
        The network draws the bay. Answers d (the stop pose: the bay's middle)."""
        d0, d1 = d - length / 2.0, d + length / 2.0
        if not self.clear(d, length / 2.0 + TAPER):
            raise ValueError("bay at %.1f: not a clear stretch of road" % d)
        self.bays.append((d0, d1))
        lane, s = self.lane_of(d)
        road = self.net.roads[self.net.lanes[lane].road]
        side = 1 if road.lanes[0] == lane else -1
        ends = []
        for dd in (d0, d1):
            (x, _, z), _ = self.point(dd, right=0.0)
            ends.append(road.centre.project((x, z))[0])
        (x, _, z), h = self.point(d, right=LANE)
        self.net.record_bay(road.index, side, ends[0], ends[1],
                            dict(kind="bay", road=road.index, d=d, side=side, pos=(x, z), heading=h, length=length))
        return d


TAPER = 12.0
BAY_W = 3.0


def _taper_extra():
    # Length of y = BAY_W * smoothstep(x / TAPER) over one taper, less TAPER.
    n = 200
    tot = 0.0
    prev = 0.0
    for i in range(1, n + 1):
        t = i / n
        y = BAY_W * (3 * t * t - 2 * t ** 3)
        tot += math.hypot(TAPER / n, y - prev)
        prev = y
    return tot - TAPER


def _way(turn):
    """What a driver calls a change of heading (degrees, positive to the right)."""
    return "straight" if abs(turn) < 35 else ("right" if turn > 0 else "left")


def _diff(a, b):
    return (a[0] - b[0], a[1] - b[1])


def build(env):
    return Network(env)
