"""The scenery outside the towns: country fields, farms and tree lines, the beach (sand,
sea, promenade, huts, umbrellas, palms) and the hills beyond the world's edge.
Placed through scenery.Site like the towns, so nothing solid stands on the network."""

import math

import scenery
from looks import model_box
from scenery_geom import Circle, Rect, inside_polygon


def _bbox(poly):
    xs = [p[0] for p in poly]
    zs = [p[1] for p in poly]
    return min(xs), min(zs), max(xs), max(zs)


def _farm(kit, site, x, z, h, edge, key):
    """A farmhouse, two barns and a fence round the yard, back from the road on its right."""
    v = scenery._hash("farm", key)
    base = edge + 10.0 + v % 8
    pieces = [  # (across, along, depth, width, height, colour)
        (base + 5.0, 0.0, 9.0, 11.0, 6.5, 0),
        (base + 22.0, -8.0, 14.0, 18.0, 8.0 + (v >> 4) % 3, 1),
        (base + 20.0, 14.0, 10.0, 12.0, 6.0, 2),
    ]
    placed = []
    for across, along, depth, width, height, colour in pieces:
        cx, cz = scenery.offset(x, z, h, across, along)
        if site.place(Rect(cx, cz, h, depth / 2, width / 2), margin=0.5):
            kit.add("farms", cx, height / 2, cz, h, depth, height, width, colour)
            kit.add("roofs", cx, height + 0.15, cz, h, depth + 0.4, 0.3, width + 0.4, colour)
            if site.env == "day":
                kit.add("snow_roofs", cx, height + 0.4, cz, h, depth + 0.6, 0.25, width + 0.6)
            placed.append((across, along, depth, width))
    if not placed:
        return False
    # The yard's fence: four sides round the buildings, a gate gap on the road side.
    lo_a = min(a - dp / 2 for a, _, dp, _ in placed) - 3.0
    hi_a = max(a + dp / 2 for a, _, dp, _ in placed) + 3.0
    lo_l = min(l - w / 2 for _, l, _, w in placed) - 3.0
    hi_l = max(l + w / 2 for _, l, _, w in placed) + 3.0
    sides = [
        ((lo_a + hi_a) / 2, lo_l, hi_a - lo_a, True),
        ((lo_a + hi_a) / 2, hi_l, hi_a - lo_a, True),
        (hi_a, (lo_l + hi_l) / 2, hi_l - lo_l, False),
        (lo_a, lo_l + (hi_l - lo_l) * 0.3, (hi_l - lo_l) * 0.6, False),
    ]
    for across, along, length, crosswise in sides:
        fx, fz = scenery.offset(x, z, h, across, along)
        yaw = h + 90 if crosswise else h
        if site.place(Rect(fx, fz, yaw, 0.08, length / 2), margin=0.1):
            kit.add("fences", fx, 0.6, fz, yaw, 0.15, 1.2, length, 1)
    return True


def _tree_line(kit, site, lane, snowy):
    d = 10.0
    while d < lane.length - 10.0:
        block = scenery._hash("treeline", lane.index, int(d // 120))
        x, z, h = lane.at(d)
        if block % 3 != 0 and site.area(x, z) not in ("town", "beach"):
            edge = site.edge(x, z, h)
            if edge is not None:
                tx, tz = scenery.offset(x, z, h, edge + 2.5 + block % 3)
                scenery._tree(kit, site, tx, tz, h, (lane.index, d), snowy)
        d += 9.0


def country(kit, site, env):
    """Tree lines along the roads outside the towns, farms behind them, fields beyond."""
    snowy = env == "day"
    farms = 0
    for lane in site.lanes:
        d = 40.0
        while d < lane.length - 40.0:
            x, z, h = lane.at(d)
            if site.area(x, z) == "country" and scenery._hash("farm?", lane.index, int(d)) % 4 == 0:
                edge = site.edge(x, z, h)
                if edge is not None and _farm(kit, site, x, z, h, edge, (lane.index, int(d))):
                    farms += 1
                    d += 300.0
                    continue
            d += 60.0
    for lane in site.lanes:
        _tree_line(kit, site, lane, snowy)
    for name, kind, poly in site.areas:
        if kind != "country":
            continue
        x0, z0, x1, z1 = _bbox(poly)
        step = 70.0
        gx = x0 + step / 2
        while gx < x1:
            gz = z0 + step / 2
            while gz < z1:
                v = scenery._hash("field", name, int(gx), int(gz))
                if inside_polygon(gx, gz, poly):
                    w, l = 40.0 + v % 24, 30.0 + (v >> 5) % 26
                    yaw = (v >> 10) % 4 * 22.5
                    field = Rect(gx, gz, yaw, w / 2, l / 2)
                    if site.place(field, margin=4.0):
                        kit.add("fields", gx, 0.025, gz, yaw, w, 0.05, l, v >> 13)
                        if env == "day":
                            kit.add("snow_fields", gx, 0.15, gz, yaw, w + 0.6, 0.3, l + 0.6)
                gz += step
            gx += step
    return farms


def _tiles(kit, kind, cx, cz, w, l, thick, tile=150.0, y=0.0):
    """A flat plate of w x l about (cx, cz) in tiles, so that the camera's distance cut,
    which goes by each instance's centre, leaves the near part of a large plate standing."""
    nx, nz = max(1, math.ceil(w / tile)), max(1, math.ceil(l / tile))
    for i in range(nx):
        for j in range(nz):
            kit.add(kind, cx - w / 2 + (i + 0.5) * w / nx, y, cz - l / 2 + (j + 0.5) * l / nz, 0,
                    w / nx, thick, l / nz)


def _sea_side(site, box):
    """Which side of a beach area faces away from the network: the edge nearest the bounds."""
    bx0, bz0, bx1, bz1 = site.bounds
    gaps = {"-x": box[0] - bx0, "+x": bx1 - box[2], "-z": box[1] - bz0, "+z": bz1 - box[3]}
    return min(sorted(gaps), key=lambda k: gaps[k])


def beach(kit, site):
    """Each beach area: the sea beyond it, wet sand along the water line, a promenade on its landward side with
    railings, benches, lamps and palms, and beach huts and umbrellas on the sand."""
    for name, kind, poly in site.areas:
        if kind != "beach":
            continue
        box = _bbox(poly)
        x0, z0, x1, z1 = box
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        side = _sea_side(site, box)
        # The sea: 1.5 km out from the beach's seaward edge, wide enough to fill the view.
        axis, sign = side[1], (1 if side[0] == "+" else -1)
        span = 3000.0
        if axis == "x":
            edge = x1 if sign > 0 else x0
            _tiles(kit, "sea", edge + sign * 750, cz, 1500, span, 0.1)
            _tiles(kit, "sand", edge - sign * 7, cz, 14, z1 - z0, 0.09)
            # Along the beach: +z; landward is -sign in x.
            h, land = 0.0, -sign
            length, along0 = z1 - z0, z0
        else:
            edge = z1 if sign > 0 else z0
            _tiles(kit, "sea", cx, edge + sign * 750, span, 1500, 0.1)
            _tiles(kit, "sand", cx, edge - sign * 7, x1 - x0, 14, 0.09)
            h, land = 90.0, -sign
            length, along0 = x1 - x0, x0
        depth = (x1 - x0) if axis == "x" else (z1 - z0)
        # Lines across the beach measured from the sea's edge towards the land.
        def spot(along, inland):
            if axis == "x":
                return edge + land * inland, along0 + along
            return along0 + along, edge + land * inland
        shores = {}

        def shore(along):
            if along not in shores:
                shores[along] = _shore(along)
            return shores[along]

        def _shore(along):
            """How far in from the sea the sand reaches at `along`: up to the first road or
            pavement (the coast road), or the area's landward edge."""
            inland = 2.0
            while inland < depth:
                px, pz = spot(along, inland)
                if site.keep.hits(Rect(px, pz, h, 0.5, 0.5)):
                    return inland - 2.0
                inland += 2.0
            return depth

        # The promenade runs along the landward side of the sand, railed on the sea side,
        # with lamps and palms on its land side and benches facing the water.
        a = 4.0
        n = 0
        while a < length - 4.0:
            top = shore(a)
            prom = top - 5.5
            px, pz = spot(a, prom)
            if top >= 30.0 and site.clear(Rect(px, pz, h, 5.0, 4.0), margin=0.2):
                kit.add("promenade", px, 0.02, pz, h, 10.0, 0.06, 8.0)
                rx, rz = spot(a, prom - 5.4)
                if site.place(Rect(rx, rz, h, 0.08, 4.0), margin=0.1):
                    kit.add("fences", rx, 0.55, rz, h, 0.12, 1.1, 8.0, 0)
                v = scenery._hash("prom", name, n)
                if n % 4 == 0:
                    lx, lz = spot(a, prom + 4.4)
                    if site.place(Rect(lx, lz, h, 0.2, 0.2), margin=0.1):
                        scenery.lamp_post(kit, lx, lz, h, *spot(a, prom + 3.2))
                elif n % 4 == 2:
                    bx, bz = spot(a, prom - 4.0)
                    if site.place(Rect(bx, bz, h, 0.3, 0.9), margin=0.1):
                        # Facing the water: the model's +x seawards.
                        sx, sz = spot(a, prom - 5.0)
                        seaward = math.degrees(math.atan2(-(sz - bz), sx - bx))
                        scenery.bench(kit, bx, bz, h, seaward, v)
                if n % 2 == 1:
                    palm_x, palm_z = spot(a, prom + 3.6)
                    _palm(kit, site, palm_x, palm_z, (name, n))
            a += 8.0
            n += 1
        # Huts in a row below the promenade, umbrellas scattered towards the water.
        a = 10.0
        k = 0
        while a < length - 10.0:
            top = shore(a)
            v = scenery._hash("hut", name, k)
            hx, hz = spot(a, top - 18.0)
            if top >= 30.0 and v % 3 != 0 and site.place(Rect(hx, hz, h, 1.5, 1.5), margin=0.3):
                kit.add("huts", hx, 1.4, hz, h, 3.0, 2.8, 3.0, v >> 3)
            row = 0
            while row < 3 and top - 28.0 - row * 12.0 > 6.0:
                u = scenery._hash("umb", name, k, row)
                ux, uz = spot(a + (u % 6) - 3, top - 28.0 - row * 12.0 - (u >> 4) % 5)
                if site.place(Circle(ux, uz, 0.2)):
                    kit.add("umbrella_poles", ux, 1.2, uz, 0, 0.12, 2.4, 0.12)
                    # The umbrella model (pole and canopy), a little over its nominal size.
                    w, tall, _ = model_box("umbrella", 1.1)
                    kit.add("umbrellas", ux, tall / 2, uz, (u >> 3) % 90, w, tall, w, u >> 8)
                row += 1
            a += 9.0
            k += 1
    # Palms along the beach scene's roads too.
    for lane in site.lanes:
        d = 12.0
        while d < lane.length - 12.0:
            x, z, h = lane.at(d)
            if scenery._hash("palm?", lane.index, int(d)) % 3 == 0:
                edge = site.edge(x, z, h)
                if edge is not None:
                    _palm(kit, site, *scenery.offset(x, z, h, edge + 1.5), (lane.index, d))
            d += 14.0


def _palm(kit, site, x, z, key):
    if not site.place(Rect(x, z, 0, 0.3, 0.3)):
        return False
    v = scenery._hash("palm", key)
    tall = 6.0 + v % 3
    yaw = (v >> 3) % 30 - 15
    kit.add("palms", x, tall / 2, z, yaw, 0.45, tall, 0.45)
    scenery.model_tree(kit, "fronds", x, z, yaw, tall + 0.8, scenery.PALM, v >> 6)
    return True


def hills(kit, site, env):
    """Low green hills in a ring beyond the world's edge (no colliders: nobody gets there)."""
    bx0, bz0, bx1, bz1 = site.bounds
    sea = kit.items["sea"]
    # Land out to the hills, round the scene's ground (which reaches 100 m past the bounds);
    # in the snow mode a layer of snow over it.
    near, far = 100.0, 480.0
    ring = [((bx0 + bx1) / 2, bz0 - (near + far) / 2, bx1 - bx0 + 2 * far, far - near),
            ((bx0 + bx1) / 2, bz1 + (near + far) / 2, bx1 - bx0 + 2 * far, far - near),
            (bx0 - (near + far) / 2, (bz0 + bz1) / 2, far - near, bz1 - bz0 + 2 * near),
            (bx1 + (near + far) / 2, (bz0 + bz1) / 2, far - near, bz1 - bz0 + 2 * near)]
    for cx, cz, w, l in ring:
        if any(abs(cx - t[0]) < (w + t[4]) / 2 and abs(cz - t[2]) < (l + t[6]) / 2 for t in sea):
            continue
        _tiles(kit, "far_ground", cx, cz, w, l, 0.1, y=-0.07)
        if env == "day":
            _tiles(kit, "snow_far_ground", cx, cz, w, l, 0.3, y=0.15)
    n = 0
    for side in range(4):
        length = (bx1 - bx0) if side % 2 == 0 else (bz1 - bz0)
        a = 0.0
        while a <= length:
            v = scenery._hash("hill", env, side, int(a))
            out = 160.0 + v % 140
            if side == 0:
                x, z = bx0 + a, bz0 - out
            elif side == 1:
                x, z = bx1 + out, bz0 + a
            elif side == 2:
                x, z = bx1 - a, bz1 + out
            else:
                x, z = bx0 - out, bz1 - a
            if not any(abs(x - s[0]) < s[4] / 2 + 100 and abs(z - s[2]) < s[6] / 2 + 100 for s in sea):
                w = 180.0 + (v >> 8) % 160
                tall = 30.0 + (v >> 16) % 40
                kit.add("hills", x, 0.0, z, (v >> 4) % 180, w, tall, w * 0.7, n)
                if env == "day":
                    kit.add("snow_hills", x, 0.6, z, (v >> 4) % 180, w * 1.02, tall * 1.02, w * 0.714)
                n += 1
            a += 220.0
    return n

