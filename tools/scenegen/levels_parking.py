"""The ten parking levels of the parking scene (built by scenes/parking.py).

All ten share one bus yard round the origin; only the current level's root is shown, so
each level lays out its own floor, bay, parked vehicles and obstacles over the same yard.

A level is a dict:

    name       the lot's name (shown as "Parking Level N - name")
    bay        (x, z, heading): the middle of the bay's open end and the heading that
               points into it (0 = +z, 90 = +x)
    way        "forward" (drive in nose first) or "reverse" (back in)
    gap        metres from the bus's leading end at its start pose to the bay's open end;
               the start pose stands straight in front of the bay, on its centre line,
               facing the bay (forward) or facing away from it (reverse)
    start      (x, z, heading) of the start pose instead, for a bay round a corner (gap None)
    floor      index into FLOOR_MATERIALS of the floor's scene look (the level start
               draws the look it plays with)
    obstacles  [(kind, forward, right, ...), ...] in the bay's frame: `forward` metres
               along the heading from the bay's open end (negative: on the approach),
               `right` metres to its right. Kinds:
                 cones N STEP     a line of N cones STEP metres apart, going back
                                  along the approach
                 bus / car        a vehicle parked in a neighbouring bay (along the heading)
                 pillar           a concrete column
                 barrier          a plastic crash barrier across the heading
                 railing LENGTH   a railing along the heading, LENGTH metres long
                 gate             a barrier arm standing open beside the lane (its
                                  animator is the flashing rule's "turnoff" case)
                 kerb             a flower bed with a kerb: rolling onto it costs a life
               ("start", kind, forward, right, ...) places it in the start pose's frame
               instead (along the approach to a corner).
               Every level also gets the bay's back wall, its neighbour lines and the
               yard's fence.

Each level's bay is the middle one of a row of ROW_BAYS bays either side, NEIGHBOUR apart,
all painted with their lines; the row's back is a kerb (with a collider) and each end an
island with a kerb. Every other bay of the row that none of the level's obstacles reaches
into holds a parked bus (row_buses).

The bay is BAY_W wide and BAY_LEN deep. Its "Parked" marker stands at STOP metres in: a
bus driven (or backed) in touches it with its leading end only once its trailing end is
inside the bay's open end, and a bus set down on the marker's centre stands clear of the
back wall. Everything else keeps at least 1.3 m from a bus on the bay's centre line (and
round a corner, from a bus set down across the bay). A bus driven straight off its start
pose for six seconds at full throttle neither reaches the marker nor the fence.
"""

BAY_W = 4.6
BAY_LEN = 18.0
STOP = 11.5          # depth of the "Parked" marker's centre
BACK_WALL = 18.9     # depth of the back wall's centre (its face at 18.6)
NEIGHBOUR = 5.4      # centre-to-centre distance of the neighbouring bays

ROW_BAYS = 2         # bays of the row either side of the level's bay
KERB_FROM = 18.3     # depth where the row's back kerb starts (1.3 m past a parked bus's end)
KERB_DEPTH = 0.3     # up to the back wall's face
ISLAND_W = 1.2       # the islands at the row's ends

FLOOR_MATERIALS = ["ParkingConcrete", "ParkingAsphalt", "ParkingPavers", "ParkingSealed"]

PARKING = [
    dict(name="First Bay", bay=(0, -10, 0), way="forward", gap=32, floor=0,
         obstacles=[("cones", -2, 4.2, 4, 5), ("cones", -2, -4.2, 4, 5)]),
    dict(name="Between Two Buses", bay=(10, 0, 90), way="forward", gap=32, floor=1,
         obstacles=[("bus", 1, NEIGHBOUR), ("bus", 1, -NEIGHBOUR), ("cones", -3, 4.5, 3, 6),
                    ("cones", -3, -4.5, 3, 6)]),
    dict(name="Cone Alley", bay=(0, 5, 0), way="forward", gap=32, floor=2,
         obstacles=[("cones", -2, 3.4, 7, 3.5), ("cones", -2, -3.4, 7, 3.5), ("car", 1, NEIGHBOUR),
                    ("car", 1, -NEIGHBOUR)]),
    dict(name="Back It In", bay=(0, -5, 180), way="reverse", gap=12, floor=3,
         obstacles=[("car", 2, NEIGHBOUR), ("bus", 1, -NEIGHBOUR), ("cones", -4, 4.4, 3, 5),
                    ("cones", -4, -4.4, 3, 5)]),
    dict(name="Pillar Hall", bay=(-8, 0, -90), way="forward", gap=32, floor=0,
         obstacles=[("pillar", -4, 4.6), ("pillar", -4, -4.6), ("pillar", -14, 4.6), ("pillar", -14, -4.6),
                    ("pillar", -24, 4.6), ("pillar", -24, -4.6), ("car", 2, NEIGHBOUR)]),
    # Round the corner: the bay lies on the line a bus leaves a quarter turn on, taken at
    # full lock from a crawl (TURN_RIGHT); cut the corner and the flower bed's kerb costs a life.
    dict(name="Depot Corner", start=(-25, -35, 0), bay=(-5.03, -24.09, 88.7), way="forward", gap=None, floor=1,
         obstacles=[("car", 2, 7.2), ("car", 2, -7.2), ("railing", -16, -7.0, 34), ("kerb", -11.4, 9.2),
                    ("start", "cones", 6, -5.0, 4, 4), ("start", "gate", -3, 4.2), ("barrier", 4, 9.5)]),
    dict(name="Backing Between Buses", bay=(0, -8, 180), way="reverse", gap=16, floor=2,
         obstacles=[("bus", 1, NEIGHBOUR), ("bus", 1, -NEIGHBOUR), ("cones", -3, 4.0, 4, 4),
                    ("cones", -3, -4.0, 4, 4)]),
    dict(name="Long Yard", bay=(0, 20, 0), way="forward", gap=38, floor=3,
         obstacles=[("railing", -40, 4.2, 36), ("kerb", -20, -9), ("barrier", -8, -4.8), ("barrier", -30, 5.6),
                    ("car", 2, NEIGHBOUR), ("car", 2, -NEIGHBOUR)]),
    dict(name="Tight Reverse", bay=(-10, 0, -90), way="reverse", gap=20, floor=0,
         obstacles=[("cones", -1, 3.0, 6, 3), ("cones", -1, -3.0, 6, 3), ("bus", 1, NEIGHBOUR),
                    ("car", 2, -NEIGHBOUR), ("pillar", -22, 4.4)]),
    dict(name="Terminal Corner", start=(25, -35, 0), bay=(5.03, -24.09, -88.7), way="forward", gap=None, floor=2,
         obstacles=[("bus", 1, 7.9), ("car", 2, -7.2), ("railing", -16, 7.0, 34), ("kerb", -11.4, -9.2),
                    ("start", "cones", 6, 5.0, 4, 4), ("start", "gate", -3, -4.2), ("pillar", 4, -9.5),
                    ("pillar", 14, -9.5)]),
]


def _extent(ob):
    """(forward from, forward to, right from, right to) of an obstacle in the bay's frame;
    None for those placed in the start pose's frame (they stand on the approach)."""
    kind = ob[0]
    if kind == "start":
        return None
    fwd, right = float(ob[1]), float(ob[2])
    if kind == "cones":
        count, step = ob[3], ob[4]
        return fwd - (count - 1) * step - 0.3, fwd + 0.3, right - 0.3, right + 0.3
    if kind in ("bus", "car"):
        length, half = (11.0, 1.3) if kind == "bus" else (4.4, 0.95)
        return fwd, fwd + length, right - half, right + half
    if kind == "railing":
        return fwd, fwd + float(ob[3]), right - 0.1, right + 0.1
    if kind == "barrier":
        return fwd - 0.2, fwd + 0.2, right - 1.5, right + 1.5
    if kind == "kerb":
        return fwd - 3.2, fwd + 3.2, right - 3.2, right + 3.2
    return fwd - 0.5, fwd + 0.5, right - 0.5, right + 0.5  # pillar, gate


def row_buses(spec, margin=0.3):
    """`right` offsets (bay frame) of the row's other bays that get a parked bus: those no
    obstacle of the level reaches into."""
    free = []
    for k in range(-ROW_BAYS, ROW_BAYS + 1):
        if k == 0:
            continue
        centre = k * NEIGHBOUR
        lo, hi = centre - BAY_W / 2 - margin, centre + BAY_W / 2 + margin
        taken = False
        for ob in spec["obstacles"]:
            e = _extent(ob)
            if e and e[1] > -margin and e[0] < BAY_LEN + margin and e[3] > lo and e[2] < hi:
                taken = True
        if not taken:
            free.append(centre)
    return free
