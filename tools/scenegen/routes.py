"""Driving levels from compact descriptions: a route through the scene's road network
(network.py), the stops along it in bus bays and the things that happen on the way.

A level description (see levels_drive.py) is a dict:

    start    (x, z) of the bus's start pose, in the bus's lane of a road
    heading  degrees (0 = +z, 90 = +x, -90 = -x)
    turns    what the route does at the junctions it meets, in order: "left", "right",
             "straight" or ("roundabout", exit); straight on once the list has run out
    length   metres from the start pose to the destination stop
    stop     distance along the route of the pick-up stop
    pick     "First Trigger" (default) or "lvl3trig": the stop where riders also get off
             (it keeps a plain "First Trigger" over the same kerb; whichever the bus meets
             first switches the other off)
    drop     share of the way of an intermediate stop where some riders leave (optional)
    depot    share of the way of a depot gate beside its own bay ("Third Trigger"):
             pulling in there ends the level without the last stop (optional)
    riders   passengers waiting at the stop (2 or 3)
    leavers  passengers leaving at the destination
    name     the area's name
    along    [(kind, share, ...), ...]: fuel, toll, tunnel, accident, traffic, gate,
             pumpkin, snow, anim, pick, train, barrier, announce, spikes, tyre, walker,
             challan, post, mover, waypoint
    metres   True: `along` gives metres from the start pose, not shares of the way

A share of the way is 0 at the pick-up stop and 1 at the destination; place_level turns
the description into metres along the route (the destination at the nearest room for a
bay to `length`, everything else at the nearest clear road to its share, in order), then
the LevelBuilder pulls the stops into bays and asks the network for the fuel stations' and
toll plazas' sites. The bus keeps to the right-hand lane, LANE metres right of the road's
centre line (Route.point measures across from that line, moved with a bay); stop poses
stand in their bay beside the kerb.

Index: placing a level on its route; event markers; LevelBuilder (root, stops, the
destination, the depot, the LevelRoute, the things on the way); openings and cut-scenes.
"""

import math

import traffic_gen
from looks import MODELS, model_box
from gameplay import BUS_Y, CHILD_SIZE, PASSENGER_Y, PERSON_SIZE, look, passenger
from levels_drive import CHECK_POST_PATROL
from scenelib import box, box_collider, call, comp, ref, renderer, vec

LANE = 3.0         # the bus's lane, right of the centre line
ROAD_W = 12.0      # carriageway width
KERB = ROAD_W / 2  # centre line to kerb
ROAD_Y = 0.06      # the road surface
# The boxes of the models the levels stand beside the road (content/models/models.json).
SHELTER_SIZE = MODELS["shelter"]
STOP_SIGN_SIZE = MODELS["stop_sign"]
CONE_SIZE = MODELS["cone"]
OFFICER_SIZE = model_box("person_man", 1.8 / 1.7)  # a grown-up a little over the model's height
AMBULANCE_SIZE = model_box("van", 6.0 / 4.3)  # the van model, 6 m long
# The kerb gate ("Car Door") at a stop: right of the centre line where the bus's boarding
# path starts (the door of a bus at the stop pose, 4.5 m out), and its size across, up
# and along the road.
DOOR_GATE_RIGHT = LANE + 4.5
DOOR_GATE_SIZE = (1.6, 2, 3.4)
# Room between the gate and a waiting rider's centre: half a rider's volume (0.25) and a
# margin.
RIDER_CLEARANCE = 0.7


def _rot(h):
    return (0, round(h, 3), 0)


BARRIER_ARM = 5.5  # a lane barrier's arm, post included


def barrier_arm(s, oid, parent, x, ground, kerb_side):
    """The barrier model across a lane, centred `x` metres along the parent's x with the road
    `ground` metres below the parent: its arm (the model's +z) reaches from the post on the
    kerb side (+x of the parent: kerb_side 1, -x: -1) to the lane's far side."""
    size = model_box("barrier", BARRIER_ARM / MODELS["barrier"][2])
    s.add(oid, name="Arm", parent=parent, pos=(x, ground + size[1] / 2, 0), rot=(0, -90 * kerb_side, 0),
          components=[renderer("Box", size, (1, 1, 1, 1), model="barrier")])



# ---------------------------------------------------------------- placing a level on its route

PAST_END = 30.0     # how far the level's drive line runs on past its last stop
# Where the bus's centre stands at the things on its way: its nose touches a pump's line
# (half a bus ahead of it), waits short of a toll post's barrier (3 m past the post's
# centre) and stands inside a police check's or a check post's marker.
BUS_HALF = 5.5
PUMP_STAND = -BUS_HALF
TOLL_STAND = 3.0 - BUS_HALF - 0.5
HOLD_STAND = -4.0
# The depot: a bay of its own on the right, its gate's marker reaching into the bay (its
# middle 4 m right of a bus standing there), its shed and yard behind the kerb. Offsets
# across are measured as Route.point measures them, from the centre line moved with the bay.
DEPOT_RIGHT = LANE + 4
DEPOT_SHED_RIGHT = KERB + 19
DEPOT_PAD = (40.0, 30.0)  # along, across
BAY_ROOM = 27.0     # half a bay with its tapers: the clear road a stop needs either side
SITE_ROOM = 20.0    # the same for a fuel station's forecourt or a toll plaza
GAP = 12.0          # road between two things on the way
STRAIGHT_DEG = 1.0  # how far the road may turn along one of them

# Each thing on the way: the stretch of road it takes ([d - before, d + after]) and the
# clear road it needs round that.
ROOM = {
    "fuel": (SITE_ROOM, SITE_ROOM), "toll": (SITE_ROOM, SITE_ROOM), "accident": (12, 6), "traffic": (10, 10),
    "gate": (6, 6), "pumpkin": (6, 6), "snow": (6, 6), "anim": (6, 40), "pick": (4, 4), "train": (12, 12),
    "barrier": (6, 6), "spikes": (4, 4), "tyre": (4, 4), "walker": (6, 14), "mover": (6, 6),
    "challan": (6, 10), "post": (6, 12),
}


def _room(item):
    if item[0] == "tunnel":
        return 14.0, item[2] + 12.0
    return ROOM[item[0]]


def _fits(route, d, before, after):
    """[d - before, d + after] lies on one road, away from junctions, and runs straight
    (the things on the way are straight boxes along or across the road)."""
    mid, half = d + (after - before) / 2, (before + after) / 2
    if not route.clear(mid, half):
        return False
    h0 = route.at(d - before)[2]
    k = int(math.ceil((before + after) / 5.0))
    return all(abs((route.at(d - before + (before + after) * i / k)[2] - h0 + 180) % 360 - 180) < STRAIGHT_DEG
               for i in range(1, k + 1))


def _nearest(route, target, before, after, taken, lo, hi):
    """The distance nearest `target` within (lo, hi) where a thing taking [d - before,
    d + after] lies on clear road and keeps GAP from every stretch in `taken`."""
    for k in range(0, 2 * int(hi - lo) + 2):
        d = target + (k + 1) // 2 * (1 if k % 2 else -1)
        if not lo < d < hi:
            continue
        if not _fits(route, d, before, after):
            continue
        if any(d - before < t1 + GAP and t0 - GAP < d + after for t0, t1 in taken):
            continue
        return float(d)
    raise ValueError("no room for a thing near %.0f m (between %.0f and %.0f)" % (target, lo, hi))


def place_level(net, spec):
    """The level's route through the network and its description with every distance in
    metres along that route: the stops in bays, the things on the way on clear road in
    their order. Answers (route, placed description)."""
    sp = dict(spec)
    length = float(sp["length"])
    route = None
    for extra in range(0, 400, 10):
        try:
            route = net.route(sp["start"], sp["heading"], sp.get("turns", ()), length + PAST_END + 20 + extra)
            break
        except ValueError as e:
            if "ends inside a junction" not in str(e):
                raise
    stop = float(sp["stop"])
    taken = [(stop - BAY_ROOM, stop + BAY_ROOM)]
    dest = _nearest(route, length, BAY_ROOM, BAY_ROOM, taken, stop + 200, length + 150)
    taken.append((dest - BAY_ROOM, dest + BAY_ROOM))
    sp["dest"] = dest
    along = list(sp.get("along", ()))
    if sp.get("metres"):
        placed = [tuple(a) for a in along]
    else:
        share = lambda f: stop + (dest - stop) * f
        for key in ("drop", "depot"):
            if key in sp:
                d = _nearest(route, share(sp[key]), BAY_ROOM, BAY_ROOM, taken, stop, dest)
                taken.append((d - BAY_ROOM, d + BAY_ROOM))
                sp[key] = d
        placed = []
        last = stop
        for item in sorted(along, key=lambda a: a[1]):
            before, after = _room(item)
            d = _nearest(route, share(item[1]), before, after, taken, last, dest + 60)
            taken.append((d - before, d + after))
            placed.append((item[0], d) + tuple(item[2:]))
            last = d
    sp["along"] = placed
    return route, sp


def _cut(points, length):
    """The polyline `points` up to `length` metres along it (its last point interpolated)."""
    out = [points[0]]
    done = 0.0
    for p in points[1:]:
        step = math.dist(out[-1], p)
        if done + step >= length:
            t = (length - done) / step if step > 0 else 0.0
            q = out[-1]
            out.append(tuple(q[k] + (p[k] - q[k]) * t for k in range(3)))
            return out
        out.append(p)
        done += step
    return out


def event_object(s, oid, parent, calls, name="Event"):
    """An inactive object that makes its calls once each time it is switched on (a
    timeline with one signal at its start)."""
    s.add(oid, name=name, parent=parent, active=False, components=[
        comp("PlayableDirector", duration=0.1, playOnAwake=True, extrapolation="None",
             signals=[{"time": 0, "calls": list(calls)}])])
    return oid


def event_marker(lb, d, calls, name, size=(ROAD_W, 4, 6), right=0.0):
    """A one-shot marker across the road at distance d that makes its calls when the bus
    first drives into it."""
    s = lb.s
    parent = lb._part(d)
    oid = lb.uid("event")
    (x, y, z), h = lb.route.point(d, right=right, up=2)
    event_object(s, oid + "_calls", parent, calls, name=name + " Calls")
    s.add(oid, name=name, parent=parent, pos=(x, y, z), rot=_rot(h), components=[
        box_collider(size, trigger=True), comp("TriggerScript", onTriggerEnter=ref(oid + "_calls"))])
    return oid


class LevelBuilder:
    """Builds one level into the scene and appends its entries to the GameManager arrays."""

    def __init__(self, gp, index, spec, mode_kind):
        self.gp = gp
        self.s = gp.scene
        self.i = index
        self.mode = mode_kind  # "driving", "night" or "beach"
        net = gp.net
        self.route, self.spec = place_level(net, spec)
        sp, r = self.spec, self.route
        # The stops stand in bays; the stations and the toll plazas are the network's sites.
        for key in ("stop", "drop", "depot", "dest"):
            if key in sp:
                r.pull_in(sp[key])
        for item in sp["along"]:
            if item[0] in ("fuel", "toll"):
                net.add_site(item[0], r, item[1])
        if "depot" in sp:
            (x, _, z), h = r.point(sp["depot"], right=DEPOT_SHED_RIGHT - 4)
            net.sites.append(dict(kind="depot", pos=(x, z), heading=h, length=DEPOT_PAD[0], width=DEPOT_PAD[1],
                                  road=-1, d=sp["depot"], side=1))
        self.root = "L%d" % index
        self.n = 0
        self.fuel = []

    def uid(self, stem):
        self.n += 1
        return "L%d_%s%d" % (self.i, stem, self.n)

    # ------------------------------------------------------------ the level root

    def build_level(self):
        gp, s, sp = self.gp, self.s, self.spec
        gm = gp.gm
        i = self.i
        s.add(self.root, name="Level %d" % (i + 1), active=False, components=self._root_comps())
        gm["levels"].append(ref(self.root))
        # Start pose.
        (x, y, z), h = self.route.point(0, right=LANE, up=BUS_Y)
        gp.pose("start%d" % i, (x, y, z), round(h, 3), name="Start Pose %d" % (i + 1))
        gm["taxiStartPositions"].append(ref("start%d" % i))
        self._stop()
        self._destination()
        for item in sp.get("along", ()):
            getattr(self, "_f_" + item[0])(*item[1:])
        self.s.attach(self.root, self._level_route())
        # Child 3 of the level root is the part that follows the check post.
        return self.root

    def route_stops(self):
        """(route distance, kind, name) of every place the bus stops on the way, in the
        order it meets them; a depot level ends at the depot's gate."""
        sp = self.spec
        out = [(sp["stop"], "Stop", "Pick-up Stop")]
        if "drop" in sp:
            out.append((sp["drop"], "Stop", "Intermediate Stop"))
        stands = {"fuel": (PUMP_STAND, "Pump", "Fuel Pump"), "toll": (TOLL_STAND, "Toll", "Toll Plaza"),
                  "challan": (HOLD_STAND, "Hold", "Police Check"), "post": (HOLD_STAND, "Hold", "Check Post")}
        for item in sp.get("along", ()):
            if item[0] in stands:
                off, kind, name = stands[item[0]]
                out.append((item[1] + off, kind, name))
        end = sp.get("depot", sp["dest"])
        out = [o for o in out if o[0] < end]
        out.append((end, "End", "Depot" if "depot" in sp else "Destination"))
        return sorted(out, key=lambda o: o[0])

    def _level_route(self):
        """The LevelRoute of the level's root: the bus's lane (through the bays) from the
        start pose to PAST_END beyond the last stop, the stops by distance along it, the
        junctions it takes before the last stop and the network's lanes it follows."""
        r = self.route
        stops = self.route_stops()
        end = stops[-1][0]
        cut = r.along(end + PAST_END)
        points = _cut(r.lane_points(), cut)
        turns = [{"at": round(r.along(d), 2), "direction": direction, "exit": exit_no, "junction": junction}
                 for d, direction, exit_no, junction in r.turns if d < end]
        last_lane, _ = r.lane_of(end + PAST_END)
        lanes = list(r.lanes[:r.lanes.index(last_lane) + 1])
        return comp("LevelRoute", points=[[round(v, 3) for v in p] for p in points],
                    stops=[{"at": round(r.along(d), 2), "kind": kind, "name": name} for d, kind, name in stops],
                    turns=turns, lanes=lanes)

    def _root_comps(self):
        G = ref("gm", "GameManager")
        beach_cs = self.mode == "beach" and self.spec.get("opening", False)
        # The level coming on hands the bus over: the driving controls and the engine at
        # once; a moment later, once everything of the level has started (its cut-scene
        # manager holds the passengers the stops need), the stop markers and the
        # objective. A beach opening hands over at its own end.
        markers = [call(ref(self.root + "_first"), "SetActive", True)]
        if self.spec.get("pick") == "lvl3trig":
            markers.append(call(ref(self.root + "_lvl3"), "SetActive", True))
        later = markers + ([] if beach_cs else [call(G, "openPanel", ref("start_obj_panel"))])
        comps = [comp("OnEnableSceneGame", OnEnableGame=[] if beach_cs else [call(G, "enginestart")]),
                 comp("PlayableDirector", duration=0.2, playOnAwake=True, signals=[{"time": 0.05, "calls": later}])]
        return comps

    # ------------------------------------------------------------ stops

    def _stop(self):
        gp, s, sp, r = self.gp, self.s, self.spec, self.route
        gm = gp.gm
        i = self.i
        d = sp["stop"]
        # Four fixed children first: 0 stop, 1 destination, 2 cut-scene helpers, 3 the part
        # after the check post (level 5) or an empty group.
        s.add(self.root + "_stop", name="Pick-up Stop", parent=self.root)
        s.add(self.root + "_dest", name="Destination", parent=self.root)
        s.add(self.root + "_extras", name="Along The Way", parent=self.root)
        s.add(self.root + "_after", name="After The Check Post", parent=self.root, active=not self._has_post())
        tag = sp.get("pick", "First Trigger")
        if tag == "lvl3trig":
            # The stop where riders also get off: its marker lies just before the plain one,
            # so a bus driving up meets it first (a bus standing in either touches only that
            # one). Whichever fires switches the other off at once: the pick-up switches off
            # this level's stop cube, the riders' arrival the plain marker.
            (mx, my, mz), h = r.point(d, right=LANE, up=2)
            s.add(self.root + "_first", name="First Trigger", parent=self.root + "_stop", pos=(mx, my, mz),
                  rot=_rot(h), tag="First Trigger", active=False,
                  components=[renderer("Box", (8, 4, 12), (0.2, 0.9, 0.3, 0.3)), box_collider((8, 4, 12), trigger=True)])
            (lx, ly, lz), h = r.point(d - 17, right=LANE, up=2)
            s.add(self.root + "_lvl3", name="lvl3trig", parent=self.root + "_stop", pos=(lx, ly, lz), rot=_rot(h),
                  tag="lvl3trig", active=False,
                  components=[renderer("Box", (8, 4, 14), (0.2, 0.5, 0.95, 0.3)), box_collider((8, 4, 14), trigger=True)])
            gm["firstTriggerCube"].append(ref(self.root + "_lvl3"))
            s.add(self.root + "_lvl3guard", name="Plain Stop Off", parent=self.root + "_stop", active=False,
                  components=[comp("OnEnableSceneGame", OnEnableGame=[call(ref(self.root + "_first"), "SetActive", False)])])
            gm["lvl3DropPasengers"].append(ref(self.root + "_lvl3guard"))
        else:
            (mx, my, mz), h = r.point(d - 4, right=LANE, up=2)
            s.add(self.root + "_first", name="First Trigger", parent=self.root + "_stop", pos=(mx, my, mz),
                  rot=_rot(h), tag="First Trigger", active=False,
                  components=[renderer("Box", (8, 4, 20), (0.2, 0.9, 0.3, 0.3)), box_collider((8, 4, 20), trigger=True)])
            gm["firstTriggerCube"].append(ref(self.root + "_first"))
        (px, py, pz), h = r.point(d, right=LANE, up=BUS_Y)
        gp.pose("pick%d" % i, (px, py, pz), round(h, 3), name="Pick-up Pose %d" % (i + 1))
        gm["firstTriggerCarPositionOnEachLevel"].append(ref("pick%d" % i))
        # The shelter and the waiting passengers on the kerb beside the door.
        # The shelter model is open on its +x side: turned to face the road. The sign faces
        # the bus.
        (sx, sy, sz), h = r.point(d + 2, right=KERB + 4.5, up=SHELTER_SIZE[1] / 2)
        box(s, self.root + "_shelter", self.root + "_stop", pos=(sx, sy, sz), rot=_rot(h + 180), size=SHELTER_SIZE,
            color=(0.3, 0.5, 0.8, 1), name="Bus Shelter", model="shelter")
        (bx, by, bz), h = r.point(d + 6, right=KERB + 1.5, up=STOP_SIGN_SIZE[1] / 2)
        box(s, self.root + "_sign", self.root + "_stop", pos=(bx, by, bz), rot=_rot(h), size=STOP_SIGN_SIZE,
            color=(0.1, 0.5, 0.9, 1), name="Bus Stop Sign", model="stop_sign")
        # The riders wait clear of the kerb gate below (their own volumes do not touch it),
        # so the gate hears nobody until the first of them walks to the door.
        climbers = []
        for n in range(sp.get("riders", 2)):
            right = DOOR_GATE_RIGHT + DOOR_GATE_SIZE[0] / 2 + RIDER_CLEARANCE + 0.4 * (n % 2)
            (qx, qy, qz), h = r.point(d + 3.8 - 1.3 * n, right=right, up=PASSENGER_Y)
            pid = self.root + "_rider%d" % n
            passenger(s, pid, self.root + "_stop", (qx, qy, qz), yaw=round(h - 90, 2), color_index=i + n)
            climbers.append(ref(pid))
        self.climbers = climbers
        # The kerb gate the riders pass on their way to the door: the first one through
        # swings the bus's own door open.
        (cx, cy, cz), h = r.point(d + 3.8, right=DOOR_GATE_RIGHT, up=PASSENGER_Y)
        s.add(self.root + "_cardoor", name="Car Door", parent=self.root + "_stop", pos=(cx, cy, cz), rot=_rot(h),
              tag="Car Door", components=[box_collider(DOOR_GATE_SIZE, trigger=True)])
        # A stop announcement while the bus stands at the stop.
        (ax, ay, az), h = r.point(d, right=LANE, up=2)
        s.add(self.root + "_announce", name="Stop Announcement", parent=self.root + "_stop", pos=(ax, ay, az),
              rot=_rot(h), components=[box_collider((6, 4, 12), trigger=True),
                                       comp("AudioSource", clip="BusArrived", playOnAwake=False),
                                       comp("audiobusarrive", play=ref(self.root + "_announce", "AudioSource"))])
        # Riders stepping off at a "lvl3trig" stop; once the bus pulls away, the riders
        # who stayed on show inside.
        if tag == "lvl3trig":
            event_marker(self, d + 22, [call(ref("gm", "GameManager"), "Activelvl3ClimbPasssenger")], "Riders On Board",
                         size=(8, 4, 6), right=LANE)
            for n in range(2):
                (qx, qy, qz), h = r.point(d + 8 + 1.5 * n, right=KERB + 2.5, up=PASSENGER_Y)
                oid = self.root + "_offrider%d" % n
                passenger(s, oid, self.root + "_stop", (qx, qy, qz), yaw=round(h + 90, 2), color_index=n + 5,
                          walker=False, active=False, name="Arriving Rider")
                gm["lvl3DropPasengers"].append(ref(oid))

    def _destination(self):
        gp, s, sp, r = self.gp, self.s, self.spec, self.route
        gm = gp.gm
        i = self.i
        d = sp["dest"]
        parent = self.root + "_dest"
        (mx, my, mz), h = r.point(d - 4, right=LANE, up=2)
        s.add(self.root + "_second", name="Second Trigger", parent=parent, pos=(mx, my, mz), rot=_rot(h),
              tag="Second Trigger",
              components=[renderer("Box", (8, 4, 20), (0.9, 0.3, 0.2, 0.3)), box_collider((8, 4, 20), trigger=True)])
        if "depot" in sp:
            self._depot(sp["depot"])
        (px, py, pz), h = r.point(d, right=LANE, up=BUS_Y)
        gp.pose("drop%d" % i, (px, py, pz), round(h, 3), name="Destination Pose %d" % (i + 1))
        gm["SecondTriggerPositionOnEachLevel"].append(ref("drop%d" % i))
        (sx, sy, sz), h = r.point(d + 2, right=KERB + 4.5, up=SHELTER_SIZE[1] / 2)
        box(s, self.root + "_dshelter", parent, pos=(sx, sy, sz), rot=_rot(h + 180), size=SHELTER_SIZE,
            color=(0.8, 0.4, 0.2, 1), name="Destination Shelter", model="shelter")
        # The beacon shown once the passengers are on board.
        (bx, by, bz), h = r.point(d, right=LANE, up=12)
        s.add(self.root + "_droppoint", name="Drop Point", parent=parent, pos=(bx, by, bz), active=False,
              components=[renderer("Cylinder", (2, 20, 2), (1, 0.4, 0.2, 0.5))])
        # Leavers: they start at the door of the bus standing at the stop pose.
        leavers = []
        for n in range(sp.get("leavers", 2)):
            (qx, qy, qz), h = r.point(d + 3.0 - 0.6 * n, right=LANE + 0.6, up=PASSENGER_Y)
            oid = self.root + "_leaver%d" % n
            passenger(s, oid, parent, (qx, qy, qz), yaw=round(h + 90, 2), color_index=i + n + 3, walker=False,
                      exit_walker=True, active=False, name="Leaving Passenger")
            leavers.append(ref(oid))
        s.add(self.root + "_cs", name="Level Cut-scene Manager", parent=self.root, components=[
            comp("LevelCutsceneManager", startCSbool=bool(self.spec.get("opening", False)) if self.mode == "beach" else False,
                 StartCS=ref(self.root + "_startcs") if self.mode == "beach" and self.spec.get("opening") else None,
                 CharacterToClimb=self.climbers, CharacterToDrop=leavers, DropPoint=ref(self.root + "_droppoint"))])
        if "drop" in sp:
            self._intermediate_drop(sp["drop"])

    def _intermediate_drop(self, d):
        """A stop on the way where the passengers leave; the level ends later at the depot marker."""
        gp, s, r = self.gp, self.s, self.route
        i = self.i
        G = ref("gm", "GameManager")
        (px, py, pz), h = r.point(d, right=LANE, up=BUS_Y)
        gp.pose("mid%d" % i, (px, py, pz), round(h, 3), name="Intermediate Stop Pose %d" % (i + 1))
        ev = self.root + "_midstop_events"
        s.add(ev, name="Intermediate Stop Events", parent=self.root + "_dest", active=False, components=[
            comp("PlayableDirector", duration=12, playOnAwake=True, signals=[
                {"time": 0, "calls": [call(G, "DoorOpenBtn"), call(ref(self.root + "_midleavers"), "SetActive", True),
                                      call(G, "exitTheBusOnSecondTriggerFunction"),
                                      call(ref("drvcanvas"), "SetActive", False)]},
                {"time": 9.5, "calls": [call(G, "playBusCloseSound")]},
                {"time": 11.5, "calls": [call(ref(self.root + "_midstop", "TriggerScript"), "iskinimaticPlayer", False),
                                         call(G, "enginestart"),
                                         call(G, "openPanel", ref("second_obj_panel")),
                                         call(ref(ev), "SetActive", False)]}])])
        # Two riders step out of the door and walk off along the pavement.
        grp = self.root + "_midleavers"
        s.add(grp, name="Leaving Here", parent=self.root + "_dest", active=False)
        for n in range(2):
            path = "%s_path%d" % (grp, n)
            s.add(path, name="Walk Off %d" % (n + 1), parent=grp, components=[comp("WaypointPath")])
            for k, (fw, rt) in enumerate([(3.8, LANE + 2.0), (3.8 + 2 * n, LANE + 5.0), (14 + 4 * n, LANE + 6.0)]):
                s.add("%s_%d" % (path, k), name="Point %d" % k, parent=path, pos=r.point(d + fw, right=rt, up=PASSENGER_Y)[0])
            (qx, qy, qz), h = r.point(d + 3.0 - 0.6 * n, right=LANE + 0.6, up=PASSENGER_Y)
            oid = "%s_%d" % (grp, n)
            passenger(s, oid, grp, (qx, qy, qz), yaw=round(h + 90, 2), color_index=n + 2, walker=False,
                      exit_walker=True, name="Leaving Rider")
            mover = s.component(oid, "WaypointMover")
            mover["enabled"] = True
            mover["path"] = ref(path, "WaypointPath")
        (mx, my, mz), h = r.point(d - 4, right=LANE, up=2)
        s.add(self.root + "_midstop", name="Intermediate Stop", parent=self.root + "_dest", pos=(mx, my, mz), rot=_rot(h),
              tag="Bus Stop",
              components=[renderer("Box", (8, 4, 20), (0.3, 0.6, 0.95, 0.3)), box_collider((8, 4, 20), trigger=True),
                          comp("TriggerScript", onTriggerEnter=ref(ev), kinimaticPlayer=True,
                               PlayerPos=ref("mid%d" % i), PlayerPosbool=True)])

    def _depot(self, d):
        """The depot gate beside the depot's bay: a bus that pulls in there ends the level at
        once (the marker stays, the level-complete sequence runs). The network draws the
        depot's yard."""
        s, r = self.s, self.route
        oid = self.root + "_depot"
        (mx, my, mz), h = r.point(d, right=DEPOT_RIGHT, up=2)
        s.add(oid, name="Third Trigger", parent=self.root + "_dest", pos=(mx, my, mz), rot=_rot(h), tag="Third Trigger",
              components=[renderer("Box", (10, 4, 10), (0.6, 0.2, 0.9, 0.3)), box_collider((10, 4, 10), trigger=True)])
        (bx, by, bz), _ = r.point(d, right=DEPOT_SHED_RIGHT, up=5)
        box(s, oid + "_shed", self.root + "_dest", pos=(bx, by, bz), rot=_rot(h), size=(16, 10, 24),
            color=(0.55, 0.55, 0.6, 1), name="Bus Depot")

    def stretch(self, d):
        """(first, last) route distance of the road lane the route follows at d."""
        lane, s = self.route.lane_of(d)
        first = d - s
        return first, first + self.gp.net.lanes[lane].line.length

    def _has_post(self):
        return any(a[0] == "post" for a in self.spec.get("along", ()))

    # ------------------------------------------------------------ things along the way

    def _extras(self):
        return self.root + "_extras"

    def _part(self, d):
        """Where an object at distance d belongs: after the check post it waits with child 3."""
        posts = [a[1] for a in self.spec.get("along", ()) if a[0] == "post"]
        if posts and d > posts[0]:
            return self.root + "_after"
        return self._extras()

    def _f_fuel(self, d):
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("fuel")
        # The station stands on the forecourt the network drew for it (its site at d).
        (x, y, z), h = r.point(d, right=KERB + 10, up=0)
        s.add(oid, name="Fuel Station", parent=parent, pos=(x, 0, z), rot=_rot(h))
        box(s, oid + "_roof", oid, pos=(0, 5, 0), size=(10, 0.4, 14), color=(0.9, 0.2, 0.2, 1), name="Canopy")
        for n in (-3, 3):
            box(s, oid + "_pump%d" % (n + 3), oid, pos=(0, 0.95, n), size=(0.8, 1.9, 0.5), color=(0.95, 0.95, 0.95, 1),
                name="Pump", model="fuel_pump")
        box(s, oid + "_sign", oid, pos=(-4, 7, 0), size=(0.3, 2, 4), color=(1, 0.8, 0.1, 1), name="Fuel Sign")
        # The pump line across the bus's lane: touching it holds the bus for a refill.
        (gx, gy, gz), h = r.point(d, right=LANE, up=1.5)
        gid = oid + "_trigger"
        s.add(gid, name="Fuel Pump", parent=parent, pos=(gx, gy, gz), rot=_rot(h), tag="Fuelpump",
              components=[renderer("Box", (6, 3, 0.6), (1, 0.85, 0.1, 0.5)), box_collider((6, 3, 0.6))])
        self.gp.gm["FuelPumpsTriggers"].append(ref(gid))

    def _f_toll(self, d, tax):
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("toll")
        (x, y, z), h = r.point(d, right=0, up=2.5)
        bar = oid + "_barrier"
        s.add(oid, name="Toll Plaza", parent=parent, pos=(x, y, z), rot=_rot(h), components=[
            box_collider((ROAD_W, 5, 10), trigger=True),
            comp("CheckPost", BarrierAnimator=ref(bar, "Animator"), PayTollPanel=ref("toll_panel"), ToolTax=tax)])
        # The booth model stands on the road (the plaza's pivot is 2.5 m up).
        box(s, oid + "_booth", oid, pos=(KERB + 2, -1.0, 0), size=(2.5, 3, 3), color=(0.9, 0.9, 0.85, 1), name="Booth",
            model="toll_booth")
        box(s, oid + "_roof", oid, pos=(0, 3.5, 0), size=(ROAD_W + 8, 0.5, 6), color=(0.2, 0.4, 0.8, 1), name="Canopy")
        s.add(bar, name="Barrier", parent=oid, pos=(LANE, -1.2, 3), components=[
            comp("Animator", states=[{"name": "Open", "length": 0.5}, {"name": "Closed", "length": 0.5}],
                 defaultState="Open", bools=["Close"])])
        # Its post on the kerb side, the arm across the lane, standing on the road (the
        # barrier is 1.3 m up).
        barrier_arm(s, bar + "_arm", bar, 0, -1.3, kerb_side=1)

    def _f_tunnel(self, d, length):
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("tunnel")
        (x, y, z), h = r.point(d + length / 2, right=0, up=0)
        s.add(oid, name="Tunnel", parent=parent, pos=(x, 0, z), rot=_rot(h))
        for side in (-1, 1):
            s.add(oid + "_wall%d" % (side + 1), name="Tunnel Wall", parent=oid, pos=(side * (KERB + 0.6), 3.5, 0),
                  tag="Tunnel", components=[renderer("Box", (1, 7, length), (0.9, 0.85, 0.8, 1), texture="concrete"),
                                            box_collider((1, 7, length))])
        box(s, oid + "_roof", oid, pos=(0, 7.3, 0), size=(ROAD_W + 3, 0.6, length), color=(0.4, 0.38, 0.36, 1),
            name="Tunnel Roof")
        # Driving in: the tunnel warning, the air held back; driving out: the air again.
        event_marker(self, d - 8, [call(ref("gm", "GameManager"), "tunnelMessageFunction"),
                                   call(ref("fuel_logic", "carRigidBody"), "reduceDrag")], "Tunnel Entrance")
        event_marker(self, d + length + 6, [call(ref("fuel_logic", "carRigidBody"), "IncreaseDrag")], "Tunnel Exit")
        for n in range(int(length // 12)):
            box(s, oid + "_light%d" % n, oid, pos=(0, 6.9, -length / 2 + 6 + n * 12), size=(1.5, 0.1, 0.5),
                color=(1, 0.9, 0.6, 1), name="Tunnel Light", emissive=True)

    def _f_accident(self, d):
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("accident")
        (x, y, z), h = r.point(d, right=-LANE, up=0.8)
        s.add(oid, name="Accident", parent=parent, pos=(x, y, z), rot=(0, round(h + 30, 2), 0), tag="Accident",
              components=[renderer("Box", traffic_gen.CAR_SIZE, (0.6, 0.6, 0.65, 1), model="car_sedan"),
                          box_collider((2, 1.6, 4.4))])
        box(s, oid + "_smoke", oid, pos=(0, 1.5, 1), size=(1, 1, 1), color=(0.3, 0.3, 0.3, 0.6), name="Smoke")
        for n in range(3):
            (cx, cy, cz), h2 = r.point(d - 8 + n * 3, right=-0.8, up=0.4)
            s.add(oid + "_cone%d" % n, name="Cone", parent=parent, pos=(cx, cy, cz),
                  components=[renderer("Cylinder", CONE_SIZE, (1, 0.45, 0.1, 1), model="cone")])

    def _f_traffic(self, d, count=3, kind="Car"):
        """Cars coming the other way in the oncoming lane around d (on a network route:
        cars that drive the scene's network from there; otherwise round a loop of a service
        road behind the houses)."""
        s, r = self.s, self.route
        parent = self.root  # shallow: traffic cars are stepped by the physics every step
        oid = self.uid("traffic")
        if hasattr(r, "net"):
            return self._network_traffic(oid, parent, d, count, kind)
        path = oid + "_path"
        # The cars come on only in a driving level: the saved level type 0.
        s.add(oid, name="Traffic", parent=parent,
              components=[comp("TrafficSpawner", cars=[ref("%s_car%d" % (oid, n)) for n in range(count)],
                               savedKey="TypeToPlay", savedValue=0)])
        s.add(path, name="Traffic Loop", parent=oid, components=[comp("WaypointPath")])
        # The loop keeps to the road the cars are placed on: through a junction the
        # oncoming lane's chord would cut across the bus's lane.
        start, end = self.stretch(d)
        lo, hi = start + 12, end - 12
        a, b = max(lo, d - 60), min(hi, d + 120)
        pts = []
        steps = 6
        for k in range(steps + 1):
            pts.append(r.point(b - (b - a) * k / steps, right=-LANE, up=0.8)[0])
        for k in range(steps + 1):
            pts.append(r.point(a + (b - a) * k / steps, right=-(KERB + 40), up=0.8)[0])
        for n, p in enumerate(pts):
            s.add("%s_p%d" % (path, n), name="Point %d" % n, parent=path, pos=p)
        colors = [(0.9, 0.1, 0.1, 1), (0.1, 0.3, 0.9, 1), (0.95, 0.95, 0.95, 1), (0.1, 0.1, 0.1, 1)]
        for n in range(count):
            start = (n * len(pts)) // count
            cid = "%s_car%d" % (oid, n)
            kd = "Bus" if (kind == "Bus" or (kind == "Mixed" and n == count - 1)) else "Car"
            size = (2.5, 3.0, 10) if kd == "Bus" else (1.9, 1.5, 4.3)
            s.add(cid, name="Traffic " + kd, parent=oid, pos=pts[start], active=False, components=[
                traffic_gen.look(kd, n, colors),
                comp("Rigidbody", isKinematic=True), box_collider(size),
                # The tags the level's reactions look for, the sensor's for the road zones.
                comp("TrafficCar", path=ref(path, "WaypointPath"), kind=kd, currentWaypoint=(start + 1) % len(pts),
                     speed=9 if kd == "Car" else 7, carTag="Car Of Traffic", busTag="Bus Of Traffic",
                     sensorName="Zone Sensor", sensorTag="TrafficCar"),
                comp("TrafficPassByShortRange")])

    def _network_traffic(self, oid, parent, d, count, kind):
        s, r = self.s, self.route
        cars = ["%s_car%d" % (oid, n) for n in range(count)]
        # The cars come on only in a driving level: the saved level type 0.
        s.add(oid, name="Traffic", parent=parent,
              components=[comp("TrafficSpawner", cars=[ref(c) for c in cars], savedKey="TypeToPlay", savedValue=0)])
        # Spaced out ahead of d in the oncoming lane, each on a road away from junctions
        # (a car placed in a junction would hold its path from the start).
        spots, at = [], d - 20
        while len(spots) < count and at < d + 240:
            if 0 <= at <= r.total and r.clear(at, 8):
                spots.append(at)
                at += 35
            else:
                at += 5
        for n, cid in enumerate(cars):
            kd = "Bus" if (kind == "Bus" or (kind == "Mixed" and n == count - 1)) else "Car"
            pos, h = r.point(spots[n] if n < len(spots) else d + 35 * n, right=-LANE, up=0.8)
            traffic_gen.car(s, cid, oid, kd, n, pos=pos, rot=_rot(h + 180), speed=9 if kd == "Car" else 7)

    def _f_gate(self, d):
        """A one-shot marker: the level's gate swings open as the bus arrives."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("gate")
        (x, y, z), h = r.point(d, right=0, up=2)
        gate = oid + "_gate"
        s.add(oid, name="Gate Marker", parent=parent, pos=(x, y, z), rot=_rot(h), components=[
            box_collider((ROAD_W, 4, 6), trigger=True),
            comp("TriggerScript", onTriggerEnter=ref(oid + "_flags")),
            comp("Gateworking"),
            comp("Animator", states=[{"name": "Shut", "length": 1}, {"name": "Swing", "length": 1}],
                 defaultState="Shut", bools=["OPEN", "CLOSE"])])
        for side in (-1, 1):
            box(s, "%s_post%d" % (oid, side + 1), oid, pos=(side * (KERB + 0.5), 1, 0), size=(0.6, 6, 0.6),
                color=(0.3, 0.3, 0.3, 1), name="Gate Post")
        box(s, gate, oid, pos=(0, 3.6, 0), size=(ROAD_W + 1, 0.8, 0.3), color=(0.9, 0.75, 0.2, 1), name="Arch")
        # The benches and bins beyond the gate come with the level (and go with it).
        s.add(oid + "_props", name="Gate Props", parent=oid, components=[comp("OnEnableSceneGame")])
        s.add(oid + "_flags", name="Welcome Flags", parent=oid, active=False, pos=(0, 5, 0),
              components=[renderer("Box", (ROAD_W, 1.2, 0.1), (0.2, 0.8, 0.3, 1)),
                          comp("ParticleSystem", duration=1.5, loop=False, emissionRate=40, startLifetime=1.5,
                               startSpeed=4, startSize=0.25, startColor=vec(1, 0.8, 0.2, 1), maxParticles=60),
                          comp("PlayableDirector", duration=0.1, playOnAwake=True, extrapolation="None",
                               signals=[{"time": 0, "calls": [call(ref(oid + "_props", "OnEnableSceneGame"), "onprobs")]}])])

    def _f_pumpkin(self, d):
        """A one-shot drop: a coconut falls on the bus, which stops for a moment."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("drop")
        (x, y, z), h = r.point(d, right=LANE, up=2)
        pk = oid + "_pumpkin"
        s.add(oid, name="Falling Coconut Marker", parent=parent, pos=(x, y, z), rot=_rot(h), components=[
            box_collider((8, 4, 6), trigger=True),
            comp("TriggerScript", kinimaticPlayer=True, Pumpkin=ref(pk), Pumpkinbool=True)])
        s.add(pk, name="Coconut", parent=parent, active=False)
        s.add(pk + "_fall", name="Falling", parent=pk, active=False,
              components=[renderer("Sphere", (1, 1, 1), (0.45, 0.3, 0.15, 1))])
        s.add(pk + "_split", name="Split", parent=pk, active=False, pos=(0, -7, 0),
              components=[renderer("Box", (2, 0.3, 2), (0.95, 0.95, 0.9, 1)),
                          comp("ParticleSystem", duration=1, loop=False, emissionRate=30, startLifetime=1,
                               startSpeed=3, startSize=0.2, startColor=vec(1, 1, 1, 1), maxParticles=30)])
        (tx, ty, tz), h2 = r.point(d, right=KERB + 2, up=4)
        s.add(oid + "_palm", name="Leaning Palm", parent=parent, pos=(tx, ty, tz), rot=(0, 0, 20),
              components=[renderer("Cylinder", (3.5, 8, 3.5), (0.3, 0.68, 0.24, 1), model="palm")])

    def _f_snow(self, d):
        """A one-shot marker that starts snowfall around the camera in snow mode."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("snowmark")
        (x, y, z), h = r.point(d, right=0, up=2)
        s.add(oid, name="Snowfall Marker", parent=parent, pos=(x, y, z), rot=_rot(h), components=[
            box_collider((ROAD_W, 4, 6), trigger=True),
            comp("TriggerScript", onenable=[call(ref(oid, "TriggerScript"), "SnowOn")], Snoww=ref(oid + "_flakes"))])
        s.add(oid + "_flakes", name="Snowflakes", parent=oid, active=False, pos=(0, 15, 0), components=[
            comp("ParticleSystem", loop=True, emissionRate=60, startLifetime=4, startSpeed=1.5, startSize=0.2,
                 startColor=vec(1, 1, 1, 0.9), maxParticles=300)])

    def _f_anim(self, d):
        """Passing the square starts its show: a cyclist crosses, a fountain and a band play."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("show")
        (x, y, z), h = r.point(d, right=0, up=2)
        rider, path, fountain, band, sign = (oid + "_rider", oid + "_path", oid + "_fountain", oid + "_band",
                                             oid + "_sign")
        s.add(oid, name="Town Square Marker", parent=parent, pos=(x, y, z), rot=_rot(h), components=[
            box_collider((ROAD_W, 4, 6), trigger=True),
            comp("animationPlayer", objectsToPlay=[ref(rider), ref(fountain), ref(band), ref(sign)])])
        s.add(path, name="Crossing", parent=parent, components=[comp("WaypointPath")])
        for n, side in enumerate((-KERB - 6, KERB + 6)):
            p, _ = r.point(d + 25, right=side, up=0.9)
            s.add("%s_p%d" % (path, n), name="Point", parent=path, pos=p)
        p0, _ = r.point(d + 25, right=-KERB - 6, up=0.9)
        mover = comp("WaypointMover", path=ref(path, "WaypointPath"), speed=4)
        mover["enabled"] = False
        s.add(rider, name="Cyclist", parent=parent, pos=p0, components=[
            renderer("Box", (0.6, 1.8, 1.8), (0.2, 0.7, 0.9, 1)), mover])
        p1, _ = r.point(d + 30, right=KERB + 10, up=1)
        s.add(fountain, name="Fountain", parent=parent, pos=p1, components=[
            renderer("Cylinder", (4, 2, 4), (0.7, 0.7, 0.75, 1)),
            comp("ParticleSystem", loop=True, playOnAwake=False, emissionRate=50, startLifetime=1.5, startSpeed=5,
                 startSize=0.2, startColor=vec(0.6, 0.8, 1, 0.8), maxParticles=120)])
        p2, _ = r.point(d + 36, right=KERB + 5, up=0.9)
        s.add(band, name="Street Band", parent=parent, pos=p2, components=[
            renderer("Capsule", PERSON_SIZE, (0.8, 0.1, 0.5, 1), model="person_woman"),
            comp("AudioSource", clip="CrowdChatter", playOnAwake=False),
            comp("Animator", states=[{"name": "Play", "length": 2, "loop": True}], defaultState="Play")])
        p3, h3 = r.point(d + 20, right=KERB + 2, up=3)
        s.add(sign, name="Welcome Banner", parent=parent, pos=p3, rot=_rot(h3), components=[
            renderer("Box", (0.2, 1.5, 5), (0.9, 0.3, 0.2, 1)),
            comp("Animation", clips=[{"name": "Wave", "length": 1.5}], playAutomatically=False)])

    def _f_pick(self, d):
        """A sparkle the bus collects on the way (the pick-up effect)."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("sparkle")
        (x, y, z), h = r.point(d, right=LANE, up=2)
        s.add(oid, name="Sparkle", parent=parent, pos=(x, y, z), tag="pick", components=[
            renderer("Sphere", (1.2, 1.2, 1.2), (1, 0.85, 0.1, 0.8), emissive=True), box_collider((3, 4, 3), trigger=True)])

    def _f_train(self, d):
        """A level crossing; the train marker switches off when the bus reaches it."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("crossing")
        (x, y, z), h = r.point(d, right=0, up=0.05)
        s.add(oid, name="Level Crossing", parent=parent, pos=(x, y, z), rot=_rot(h))
        for n in (-1, 1):
            box(s, "%s_rail%d" % (oid, n + 1), oid, pos=(0, 0.05, n * 0.8), size=(80, 0.15, 0.2),
                color=(0.5, 0.5, 0.5, 1), name="Rail")
        (tx, ty, tz), h2 = r.point(d, right=KERB + 30, up=2)
        s.add(oid + "_train", name="Train", parent=parent, pos=(tx, ty, tz), rot=_rot(h + 90), components=[
            renderer("Box", (3, 3.5, 30), (0.2, 0.3, 0.5, 1)), comp("TRAINENABLE")])
        (mx, my, mz), h3 = r.point(d - 6, right=LANE, up=2)
        s.add(oid + "_mark", name="Train Warning", parent=parent, pos=(mx, my, mz), rot=_rot(h), tag="TRAIN",
              components=[renderer("Box", (1, 1, 1), (1, 0.1, 0.1, 0.8)), box_collider((8, 4, 4), trigger=True)])

    def _f_barrier(self, d):
        """The bus stand barrier: it lifts while a bus stands in front of it."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("stand")
        (x, y, z), h = r.point(d, right=0, up=2)
        s.add(oid, name="Bus Stand Barrier", parent=parent, pos=(x, y, z), rot=_rot(h), components=[
            box_collider((ROAD_W, 4, 8), trigger=True),
            comp("Animator", states=[{"name": "Down", "length": 0.5}, {"name": "Up", "length": 0.5}],
                 defaultState="Down", bools=["BusDetected"]),
            comp("BusStandBarrier")])
        barrier_arm(s, oid + "_arm", oid, -LANE, -2.0, kerb_side=-1)

    def _f_spikes(self, d):
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("spikes")
        (x, y, z), h = r.point(d, right=LANE, up=0.3)
        s.add(oid, name="Spike Strip", parent=parent, pos=(x, y, z), rot=_rot(h), tag="Spikes", components=[
            renderer("Box", (6, 0.1, 0.6), (0.3, 0.3, 0.3, 1)), box_collider((6, 2, 1.5), trigger=True)])

    def _f_tyre(self, d):
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("tyres")
        (x, y, z), h = r.point(d, right=KERB - 1.2, up=1)
        s.add(oid, name="Tyre Stack", parent=parent, pos=(x, y, z), tag="tyre", components=[
            renderer("Cylinder", (1.2, 2, 1.2), (0.1, 0.1, 0.1, 1)), box_collider((2.5, 3, 2.5), trigger=True),
            comp("Animator", states=[{"name": "tyre", "length": 1.0}, {"name": "still", "length": 1.0}],
                 defaultState="still")])

    def _f_walker(self, d):
        """A pedestrian walking to the kerb across the road ahead, and a waving child."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("walker")
        p0, h = r.point(d, right=-KERB - 3, up=PASSENGER_Y)
        p1, _ = r.point(d + 4, right=KERB + 3, up=PASSENGER_Y)
        s.add(oid + "_target", name="Walk Target", parent=parent, pos=p1)
        s.add(oid, name="Pedestrian", parent=parent, pos=p0, components=[
            renderer("Capsule", PERSON_SIZE, (0.3, 0.6, 0.3, 1), model="person_man"), comp("NavMeshAgent", speed=1.4),
            comp("NavmeshManager", navmeshAgent=ref(oid), target=ref(oid + "_target"))])
        p2, _ = r.point(d + 10, right=KERB + 2.5, up=0.7)
        s.add(oid + "_kid", name="Child", parent=parent, pos=p2, components=[
            comp("randomGirl"),
            comp("Animator", states=[{"name": "Wave", "length": 1, "loop": True}, {"name": "Stand", "length": 1}],
                 defaultState="Stand"),
            comp("PlayFirstAnimation", playAnimationName="Wave")])
        for n, c in enumerate([(0.9, 0.3, 0.5, 1), (0.3, 0.5, 0.9, 1), (0.9, 0.8, 0.2, 1)]):
            s.add("%s_kid%d" % (oid, n), name="Look %d" % (n + 1), parent=oid + "_kid", active=False,
                  components=[renderer("Capsule", CHILD_SIZE, c, model="person_child")])

    def _f_mover(self, d):
        """A boat (or balloon) gliding to its mooring while the level runs."""
        s, r = self.s, self.route
        parent = self._part(d)
        oid = self.uid("glider")
        p0, h = r.point(d, right=-(KERB + 40), up=0.5)
        p1, _ = r.point(d + 60, right=-(KERB + 25), up=0.5)
        s.add(oid + "_end", name="Mooring", parent=parent, pos=p1)
        s.add(oid, name="Boat", parent=parent, pos=p0, rot=_rot(h), components=[
            renderer("Box", (3, 1.5, 8), (0.95, 0.95, 0.95, 1)),
            comp("ObjectMover", endPoint=ref(oid + "_end"), maxSpeed=4, rotationSpeed=2)])

    def _f_challan(self, d):
        s, r = self.s, self.route
        oid = self.root + "_challan"
        (x, y, z), h = r.point(d, right=LANE, up=2)
        s.add(oid, name="Police Check", parent=self._extras(), pos=(x, y, z), rot=_rot(h), tag="challan",
              components=[renderer("Box", (8, 4, 6), (0.2, 0.3, 1, 0.3)), box_collider((8, 4, 6), trigger=True)])
        (px, py, pz), h2 = r.point(d + 6, right=KERB + 2, up=0.85)
        s.add(oid + "_officer", name="Police Officer", parent=self._extras(), pos=(px, py, pz),
              components=[renderer("Capsule", OFFICER_SIZE, (0.1, 0.15, 0.5, 1), model="person_man")])

    def _f_post(self, d):
        s, r = self.s, self.route
        oid = self.root + "_post"
        (x, y, z), h = r.point(d, right=LANE, up=2)
        s.add(oid, name="Check Post", parent=self._extras(), pos=(x, y, z), rot=_rot(h), tag="POST",
              components=[renderer("Box", (8, 4, 6), (0.9, 0.1, 0.1, 0.3)), box_collider((8, 4, 6), trigger=True)])
        (bx, by, bz), h2 = r.point(d + 4, right=-KERB - 3, up=2.5)
        box(s, oid + "_hut", self._extras(), pos=(bx, by, bz), size=(4, 5, 4), color=(0.9, 0.9, 0.9, 1),
            name="Police Hut", texture="facade_plaster")
        box(s, oid + "_barrier", self._extras(), pos=r.point(d + 8, right=0, up=1.1)[0], rot=_rot(h),
            size=(ROAD_W, 0.3, 0.3), color=(1, 1, 1, 1), name="Check Post Barrier")

    def _f_waypoint(self, d):
        """The patrol car the level sends to the far junction once the bus is past the post."""
        s = self.s
        oid = self.root + "_patrol"
        # Its fixed point lies in the oncoming lane of the road north of the corner; it faces
        # the way the route runs there.
        p = CHECK_POST_PATROL
        d_at, _, _ = self.route.path.project((p[0], p[2]))
        _, h = self.route.point(d_at)
        s.add(oid, name="Patrol Car", parent=self.root + "_after", pos=p, rot=_rot(h), components=[
            renderer("Box", traffic_gen.CAR_SIZE, (0.1, 0.1, 0.4, 1), model="car_sedan"),
            comp("myWayPointManager", wayPoints=[ref(self.root + "_after")]),
            comp("OnEnableSceneGame", OnEnableGame=[call(ref(oid, "myWayPointManager"), "assignNextWayPoint")])])


# ---------------------------------------------------------------- openings

def _skip_canvas(s, oid, parent, calls_skip, calls_video=None, calls_fast=None):
    """The skip buttons over a cut-scene."""
    from scenelib import button, at, label
    s.add(oid, name="Cut-scene Canvas", parent=parent, components=[
        comp("Canvas", sortingOrder=20), comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])])
    s.add(oid + "_bar_top", name="Letterbox Top", parent=oid, components=[
        comp("RectTransform", anchorMin=[0, 1], anchorMax=[1, 1], anchoredPosition=[0, -40], sizeDelta=[0, 80]),
        comp("Image", color=vec(0, 0, 0, 1))])
    s.add(oid + "_bar_bottom", name="Letterbox Bottom", parent=oid, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0], anchoredPosition=[0, 40], sizeDelta=[0, 80]),
        comp("Image", color=vec(0, 0, 0, 1))])
    button(s, oid + "_skip", oid, text="SKIP", on_click=calls_skip, layout=at(-110, -130, 160, 56, (1, 1)),
           name="Skip")
    if calls_video:
        button(s, oid + "_skipvideo", oid, text="SKIP (VIDEO)", on_click=calls_video,
               layout=at(-110, -195, 200, 50, (1, 1)), color=(0.55, 0.3, 0.7, 1), name="Skip With Video")
    if calls_fast:
        button(s, oid + "_fast", oid, text="FAST >>", on_click=calls_fast,
               layout=at(-110, -255, 160, 50, (1, 1)), color=(0.3, 0.3, 0.35, 1), name="Fast Forward")


def build_opening(gp, lb, style):
    """CUTSCENES[i] for a driving level with a cut-scene opening (levels 0 to 4 of modes 0 to 3).

    style "plain": the camera circles the bus, then the level comes on and the bus is handed
    over; "car": a scripted car drives past first (GameManager.carsc, the openings SkipCs
    fast-forwards); "slow": played at half speed for 16 s by the level start itself."""
    s = gp.scene
    G = ref("gm", "GameManager")
    i = lb.i
    oid = "CS%d" % i
    (x, y, z), h = lb.route.point(0, right=LANE, up=BUS_Y)
    if style == "slow":
        signals = [{"time": 0, "calls": [call(G, "iskinimaticPlayer", True)]},
                   {"time": 7.0, "calls": [call(G, "FadePanelfun")]},
                   {"time": 7.6, "calls": [call(G, "Gameplayy")]}]
        duration = 8
    else:
        signals = [{"time": 0, "calls": [call(G, "iskinimaticPlayer", True), call(G, "PlayerOnOff", True)]},
                   {"time": 5.0, "calls": [call(G, "FadePanelfun")]},
                   {"time": 6.0, "calls": [call(G, "Gameplayy"), call(G, "levelON"), call(ref(oid), "SetActive", False)]}]
        duration = 7
    s.add(oid, name="Cut-scene %d" % (i + 1), parent=gp.ids["cutscenes"], active=False, components=[
        comp("PlayableDirector", duration=duration, playOnAwake=True, signals=signals)])
    cam = oid + "_cam"
    s.add(cam, name="Cut-scene Camera", parent=oid, pos=(x, y + 5, z - 20), components=[
        comp("Camera", depth=3, farClipPlane=900),
        comp("CameraOrbit", target=ref("start%d" % i), distance=16, orbitSpeed=30)])
    _skip_canvas(s, oid + "_ui", oid, [call(G, "SkipCs")], [call(G, "SkipCsReward")],
                 [call(G, "SetCutsceneSpeed", 2.0)])
    if style == "car":
        _scripted_car(gp, lb, oid)
    gp.gm["CUTSCENES"].append(ref(oid))
    gp.gm["director"].append(ref(oid, "PlayableDirector"))
    return oid


def _scripted_car(gp, lb, parent):
    """The ambulance of the opening, on a 14-point drive past the bus (GameManager.carsc)."""
    s = gp.scene
    path = "carsc_path"
    s.add(path, name="Ambulance Route", parent=parent, components=[comp("WaypointPath")])
    for n in range(14):
        p, h = lb.route.point(-30 + n * 18, right=-LANE, up=1.0)
        s.add("%s_%d" % (path, n), name="Point %d" % n, parent=path, pos=p)
    p0, h0 = lb.route.point(-30, right=-LANE, up=1.0)
    s.add("carsc", name="Ambulance", parent=parent, pos=p0, rot=_rot(h0), components=[
        renderer("Box", AMBULANCE_SIZE, (1, 1, 1, 1), model="van"),
        comp("WaypointMover", path=ref(path, "WaypointPath"), speed=14),
        comp("Animator", states=[{"name": "Lights", "length": 0.5, "loop": True}], defaultState="Lights"),
        comp("AudioSource", clip="CutsceneCar", loop=True, playOnAwake=True)])
    s.add("carsc_siren", name="Siren", parent="carsc", pos=(0, AMBULANCE_SIZE[1] / 2 + 0.15, 0), components=[
        renderer("Box", (1.2, 0.3, 0.5), (1, 0.1, 0.1, 1), emissive=True), comp("AudioSource", clip="Siren", loop=True, playOnAwake=True)])
    gp.gm["carsc"] = ref("carsc")
    gp.gm["csrsourc"] = ref("carsc", "AudioSource")
    gp.gm["ambucsrsourc"] = ref("carsc_siren", "AudioSource")


def build_post_cutscene(gp, lb, post_d):
    """CUTSCENES[5]: the police check of the fifth level (both its markers show it)."""
    s = gp.scene
    G = ref("gm", "GameManager")
    oid = "CS5"
    s.add(oid, name="Check Post Cut-scene", parent=gp.ids["cutscenes"], active=False, components=[
        comp("PlayableDirector", duration=6, playOnAwake=True, extrapolation="None",
             signals=[{"time": 0.5, "calls": [call(G, "cahllanPanelfun")]},
                      {"time": 5.9, "calls": [call(G, "TimeManage", 1.0)]}])])
    (x, y, z), h = lb.route.point(post_d + 10, right=-KERB - 8, up=6)
    target, _ = lb.route.point(post_d, right=LANE, up=2)
    s.add(oid + "_cam", name="Check Post Camera", parent=oid, pos=(x, y, z), rot=look((x, y, z), target),
          components=[comp("Camera", depth=3, farClipPlane=600)])
    (px, py, pz), _ = lb.route.point(post_d + 2, right=LANE + 3.5, up=0.85)
    s.add(oid + "_officer", name="Officer Writing A Fine", parent=oid, pos=(px, py, pz),
          components=[renderer("Capsule", OFFICER_SIZE, (0.1, 0.15, 0.5, 1), model="person_man"),
                      comp("Animator", states=[{"name": "Write", "length": 2, "loop": True}], defaultState="Write")])
    (cx, cy, cz), hc = lb.route.point(post_d + 12, right=-LANE, up=0.8)
    s.add(oid + "_car", name="Police Car", parent=oid, pos=(cx, cy, cz), rot=_rot(hc + 180),
          components=[renderer("Box", traffic_gen.CAR_SIZE, (0.1, 0.1, 0.4, 1), model="car_sedan")])
    if len(gp.gm["CUTSCENES"]) != 5:
        raise ValueError("the check-post cut-scene must be CUTSCENES[5]")
    gp.gm["CUTSCENES"].append(ref(oid))
    gp.gm["director"].append(ref(oid, "PlayableDirector"))


def build_beach_opening(gp, lb):
    """StartCS of a beach level: a short look at the beach, then the beach start."""
    s = gp.scene
    G = ref("gm", "GameManager")
    oid = lb.root + "_startcs"
    (x, y, z), h = lb.route.point(0, right=LANE, up=BUS_Y)
    s.add(oid, name="Beach Opening", parent=lb.root, active=False, components=[
        comp("PlayableDirector", duration=6, playOnAwake=True, signals=[
            {"time": 5.95, "calls": [call(G, "startBeachLvl"), call(G, "enginestart"),
                                     call(G, "openPanel", ref("start_obj_panel")), call(ref(oid), "SetActive", False)]}])])
    cam = (round(x - 25, 2), y + 8, round(z + 10, 2))
    s.add(oid + "_cam", name="Beach Camera", parent=oid, pos=cam, rot=look(cam, (x, y, z)),
          components=[comp("Camera", depth=3, farClipPlane=900)])
    _skip_canvas(s, oid + "_ui", oid, [call(G, "SkipBeachCS")])
    return oid
