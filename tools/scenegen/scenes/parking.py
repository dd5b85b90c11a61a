"""Scene 3: the parking levels (levels_parking.py) in one bus yard.

The shared gameplay parts come from gameplay.py; this module adds the yard, the ten level
roots with their floors, bays, "Parked" markers and "Parking Collision" obstacles, the
start poses, the floor looks, the five drivers and the parking HUD bits.
"""

from gameplay import BUS_Y, PERSON_SIZE, build_gameplay, offset, person_model
from levels_parking import (BACK_WALL, BAY_LEN, BAY_W, FLOOR_MATERIALS, ISLAND_W, KERB_DEPTH, KERB_FROM, NEIGHBOUR,
                            PARKING, ROW_BAYS, STOP, row_buses)
from looks import model_box
from scenelib import Scene, at, box, box_collider, call, comp, label, ref, renderer, vec

OUTPUT = "scenes/parking.json"

YARD = 70.0          # the yard runs from -YARD to YARD on both axes
BUS_HALF = 5.5       # half the bus's length
MARKER_Y = 1.6       # the bus collider's centre above the floor
OBSTACLE = "Parking Collision"
PARKING_CONE = model_box("cone", 0.8 / 0.7)  # the cone model as tall as its collider
G = ref("gm", "GameManager")


def build():
    s = Scene("parking")
    gp = build_gameplay(s, kind="parking", env="day", buses=7, scene_index=3)
    gm = gp.gm
    _retitle(s)
    _yard(gp)
    _drivers(gp)
    gm["planeMaterials"] = list(FLOOR_MATERIALS)
    # One hint for every level: it goes when the bus is parked.
    hint = s.add("slot_hint", name="Parking Slot Hint", parent=gp.hud,
                 components=[comp("RectTransform", anchorMin=[0.5, 0], anchorMax=[0.5, 0],
                                  anchoredPosition=[0, 40], sizeDelta=[560, 40]),
                             comp("Image", color=vec(0.05, 0.05, 0.05, 0.5))])
    label(s, "slot_hint_text", hint, "Drive into the yellow bay and touch the stop line", layout=dict(
        anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0)), size=20, color=(1, 0.85, 0.2, 1), name="Hint")
    gm["parkingLevelCompleteSlot"] = ref(hint)
    _back_cameras(gp)
    _side_cameras(gp)
    # Behind the complete panel the camera circles the parked bus (the orbit picks the
    # parking bus in play when it first comes on).
    s.add("showcase_cam", name="Showcase Camera", parent="complete_panel", pos=(0, 8, -18), components=[
        comp("Camera", depth=7, farClipPlane=500, fieldOfView=55), comp("CameraOrbit", distance=18, orbitSpeed=20)])
    for i, spec in enumerate(PARKING):
        _level(gp, i, spec)
    gp.finish()
    return s


# ---------------------------------------------------------------- shared texts and yard

def _retitle(s):
    """The shared panels speak of parking here."""
    s.component("start_obj_panel_body", "Text")["text"] = (
        "Park the bus in the yellow bay. Four knocks and the level is lost.")
    s.component("start_obj_panel_title", "Text")["text"] = "PARK THE BUS"
    s.component("upper_hint", "Text")["text"] = "Careful: every knock costs a life"
    # The level's own label (one per level, shown by its root) stands in for the number,
    # and the lives take the number's corner, clear of the door buttons.
    s.component("level_number", "Text")["text"] = ""
    s.component("lives_panel", "RectTransform")["anchoredPosition"] = [230, -40]


def _yard(gp):
    s = gp.scene
    w = gp.world
    s.add("yard", name="Bus Yard", parent=w)
    s.add("yard_ground", name="Ground", parent="yard", pos=(0, -0.06, 0), layer=8,
          components=[renderer("Box", (600, 0.1, 600), (1, 1, 1, 1), texture="grass")])
    s.add("yard_apron", name="Yard Apron", parent="yard", pos=(0, -0.01, 0),
          components=[renderer("Box", (2 * YARD, 0.05, 2 * YARD), (0.9, 0.9, 0.92, 1), texture="concrete")])
    # The fence round the yard, with the gate on the south side.
    for n, (x, z, sx, sz) in enumerate([(0, YARD, 2 * YARD, 0.4), (-YARD, 0, 0.4, 2 * YARD), (YARD, 0, 0.4, 2 * YARD),
                                        (-YARD / 2 - 6, -YARD, YARD - 12, 0.4), (YARD / 2 + 6, -YARD, YARD - 12, 0.4)]):
        box(s, "fence%d" % n, "yard", pos=(x, 1.2, z), size=(sx, 2.4, sz), color=(0.6, 0.62, 0.65, 1),
            name="Fence", tag=OBSTACLE, solid=True)
    # Outside the fence: the depot's sheds and the town beyond.
    sheds = [(-YARD - 22, -30, 30, 10, 40), (-YARD - 22, 30, 30, 14, 40), (YARD + 25, 0, 36, 16, 70),
             (0, YARD + 24, 90, 12, 30), (-45, -YARD - 25, 40, 8, 24), (48, -YARD - 28, 36, 20, 28)]
    colors = [(0.75, 0.55, 0.45, 1), (0.85, 0.8, 0.7, 1), (0.55, 0.6, 0.7, 1), (0.7, 0.7, 0.65, 1)]
    for n, (x, z, sx, sy, sz) in enumerate(sheds):
        box(s, "shed%d" % n, "yard", pos=(x, sy / 2, z), size=(sx, sy, sz), color=colors[n % len(colors)],
            name="Building", texture="facade_plaster")
    # Flood lights in the corners.
    for n, (x, z) in enumerate([(-YARD + 3, -YARD + 3), (YARD - 3, -YARD + 3), (-YARD + 3, YARD - 3),
                                (YARD - 3, YARD - 3)]):
        s.add("flood%d" % n, name="Flood Light", parent="yard", pos=(x, 5, z),
              components=[renderer("Cylinder", (0.4, 10, 0.4), (0.3, 0.3, 0.3, 1))])
        s.add("flood%d_lamp" % n, name="Lamp", parent="flood%d" % n, pos=(0, 5.2, 0),
              components=[renderer("Box", (1.6, 0.5, 1.0), (1, 0.95, 0.7, 1), emissive=True)])


def _drivers(gp):
    """Five drivers in the yard's office by the gate; the cut-scene opening shows one."""
    s = gp.scene
    s.add("office", name="Drivers' Office", parent="yard", pos=(-8, 0, -YARD - 8))
    box(s, "office_hut", "office", pos=(0, 1.6, 0), size=(10, 3.2, 6), color=(0.85, 0.85, 0.8, 1), name="Hut")
    box(s, "office_roof", "office", pos=(0, 3.35, 0), size=(11, 0.3, 7), color=(0.7, 0.2, 0.2, 1), name="Roof")
    shirts = [(0.15, 0.3, 0.6, 1), (0.6, 0.15, 0.15, 1), (0.2, 0.5, 0.25, 1), (0.5, 0.4, 0.2, 1), (0.3, 0.3, 0.3, 1)]
    for n, c in enumerate(shirts):
        did = "driver%d" % n
        s.add(did, name="Driver %d" % (n + 1), parent="office", pos=(-4 + 2 * n, 0.85, 4), rot=(0, 180, 0),
              active=False, components=[renderer("Capsule", PERSON_SIZE, c, model=person_model(n))])
        gp.gm["drivers"].append(ref(did))


def _side_cameras(gp):
    """The parked bus is shown from above its neighbours: the side camera looks down on it."""
    s = gp.scene
    pos = (7, 9, 15)
    for b in gp.bus_ids:
        for o in s.objects:
            if o["id"] == b + "_sidecam":
                o["position"] = list(pos)
                o["rotation"] = list(gp.look(pos, (0, -0.8, 0)))


def _back_cameras(gp):
    """Backing into a bay: each bus carries a camera over its rear bumper, which the back
    and front camera buttons switch on and off."""
    s = gp.scene
    on, off = [], []
    for b in gp.bus_ids:
        cam = b + "_backcam"
        s.add(cam, name="Back Camera", parent=b, pos=(0, 2.0, -6.2), rot=(18, 180, 0), active=False,
              components=[comp("Camera", depth=4, farClipPlane=200, fieldOfView=70)])
        on.append(call(ref(cam), "SetActive", True))
        off.append(call(ref(cam), "SetActive", False))
    s.component("btn_backcam", "Button")["onClick"].extend(on)
    s.component("btn_frontcam", "Button")["onClick"].extend(off)


# ---------------------------------------------------------------- one level

class _Bay:
    """Points in a bay's frame: `forward` metres in from its open end, `right` to the side."""

    def __init__(self, spec):
        x, z, self.h = spec["bay"]
        self.mouth = (float(x), 0.0, float(z))

    def at(self, forward, right=0.0, up=0.0):
        return offset(self.mouth, self.h, forward=forward, right=right, up=up)

    def rot(self, turn=0.0):
        return (0, round(self.h + turn, 3), 0)


def _level(gp, i, spec):
    s = gp.scene
    gm = gp.gm
    bay = _Bay(spec)
    root = "P%d" % i
    label_id = "park_label%d" % i
    # The level coming on hands the bus over: the game canvas and controls, the engine,
    # the objective; the horns stay at home in the yard.
    s.add(root, name="Parking Level %d" % (i + 1), active=False, components=[
        comp("ParkingGameScript"),
        comp("PlayableDirector", duration=0.2, playOnAwake=True, signals=[{"time": 0.05, "calls": [
            call(G, "Gameplayy"), call(G, "enginestart"), call(G, "hideHornsInParking"),
            call(ref(label_id), "SetActive", True), call(G, "openPanel", ref("start_obj_panel"))]}])])
    gm["parkingLevels"].append(ref(root))
    label(s, label_id, gp.hud, "Parking Level %d - %s" % (i + 1, spec["name"]),
          layout=at(0, -40, 560, 44, (0.5, 1)), size=26, name="Parking Level Label", active=False)

    # The floor the level start gives one of the floor looks.
    floor = root + "_floor"
    s.add(floor, name="Parking Floor", parent=root, pos=(0, 0.01, 0), components=[
        renderer("Plane", (2 * YARD - 4, 1, 2 * YARD - 4), (1, 1, 1, 1), material=FLOOR_MATERIALS[spec["floor"]])])
    gm["parkingPlanes"].append(ref(floor))

    # Start pose: on the bay's centre line, facing it or, to back in, facing away; or
    # where the level puts it, round a corner from the bay.
    if spec.get("start"):
        sx, sz, heading = spec["start"]
        sy = BUS_Y
    else:
        sx, sy, sz = bay.at(-(spec["gap"] + BUS_HALF), up=BUS_Y)
        heading = (bay.h + (0 if spec["way"] == "forward" else 180)) % 360
    gp.pose("park_start%d" % i, (sx, sy, sz), round(heading, 3), name="Parking Start %d" % (i + 1))
    gm["busParkingStartPosition"].append(ref("park_start%d" % i))

    _bay_paint(gp, root, bay, spec)
    # The stop line: its marker is what the bus must reach.
    mx, my, mz = bay.at(STOP, up=MARKER_Y)
    marker = root + "_parked"
    s.add(marker, name="Parking Slot", parent=root, pos=(mx, my, mz), rot=bay.rot(), tag="Parked",
          components=[box_collider((2.4, 3.2, 1.0), trigger=True)])
    s.add(marker + "_line", name="Stop Line", parent=marker, pos=(0, -MARKER_Y + 0.04, 0),
          components=[renderer("Box", (BAY_W - 0.4, 0.03, 0.5), (1, 1, 1, 1))])
    s.add(marker + "_glow", name="Slot Glow", parent=marker, pos=(0, 0.4, 0),
          components=[renderer("Box", (2.4, 3.2, 1.0), (1, 0.85, 0.1, 0.25))])
    gm["parkingLevelCompleteCube"].append(ref(marker))

    # The bay's back wall, always there.
    wx, wy, wz = bay.at(BACK_WALL, up=1.25)
    box(s, root + "_backwall", root, pos=(wx, wy, wz), rot=bay.rot(), size=(BAY_W + 2, 2.5, 0.6),
        color=(0.85, 0.85, 0.85, 1), name="Back Wall", tag=OBSTACLE, solid=True)
    start = _Bay(dict(bay=(sx, sz, heading)))
    for n, ob in enumerate(spec["obstacles"]):
        frame = bay
        if ob[0] == "start":
            frame, ob = start, ob[1:]
        _obstacle(gp, root, frame, "%s_ob%d" % (root, n), ob)


def _bay_paint(gp, root, bay, spec):
    """The row of bays: the level's bay yellow, the others with white lines and a parked bus
    where nothing else stands; the kerb along the row's back and the kerbed islands at its
    ends (both solid: a knock costs a life)."""
    s = gp.scene
    cx, cy, cz = bay.at(BAY_LEN / 2, up=0.03)
    s.add(root + "_bay", name="Parking Bay", parent=root, pos=(cx, cy, cz), rot=bay.rot(),
          components=[renderer("Box", (BAY_W, 0.02, BAY_LEN), (0.95, 0.8, 0.15, 0.55))])
    for k in range(-ROW_BAYS, ROW_BAYS + 1):
        for side in (-1, 1):
            right = k * NEIGHBOUR + side * BAY_W / 2
            lx, ly, lz = bay.at(BAY_LEN / 2, right=right, up=0.04)
            s.add("%s_line%d_%d" % (root, k + ROW_BAYS, side + 1), name="Bay Line", parent=root, pos=(lx, ly, lz),
                  rot=bay.rot(), components=[renderer("Box", (0.18, 0.02, BAY_LEN),
                                                      (1, 0.85, 0.1, 1) if k == 0 else (1, 1, 1, 1),
                                                      texture="lane_paint")])
    px, py, pz = bay.at(BAY_LEN - 3, up=0.05)
    s.add(root + "_p", name="Bay Letter P", parent=root, pos=(px, py, pz), rot=bay.rot(),
          components=[renderer("Box", (1.6, 0.02, 2.2), (1, 1, 1, 1))])
    for n, right in enumerate(row_buses(spec)):
        _obstacle(gp, root, bay, "%s_row%d" % (root, n), ("bus", 1, right))
    width = (2 * ROW_BAYS + 1) * NEIGHBOUR
    kx, ky, kz = bay.at(KERB_FROM + KERB_DEPTH / 2, up=0.1)
    box(s, root + "_backkerb", root, pos=(kx, ky, kz), rot=bay.rot(), size=(width + 2 * ISLAND_W, 0.2, KERB_DEPTH),
        color=(1, 1, 1, 1), name="Back Kerb", tag=OBSTACLE, solid=True, texture="kerb")
    for side in (-1, 1):
        right = side * (width / 2 + ISLAND_W / 2)
        ix, iy, iz = bay.at(BAY_LEN / 2, right=right, up=0.1)
        iid = "%s_island%d" % (root, side + 1)
        box(s, iid, root, pos=(ix, iy, iz), rot=bay.rot(), size=(ISLAND_W, 0.2, BAY_LEN), color=(1, 1, 1, 1),
            name="Kerbed Island", tag=OBSTACLE, solid=True, texture="kerb")
        box(s, iid + "_grass", iid, pos=(0, 0.11, 0), size=(ISLAND_W - 0.3, 0.03, BAY_LEN - 0.3),
            color=(1, 1, 1, 1), name="Grass", texture="grass")


def _obstacle(gp, root, bay, oid, ob):
    s = gp.scene
    kind, fwd, right = ob[0], float(ob[1]), float(ob[2])
    if kind == "cones":
        count, step = ob[3], ob[4]
        for n in range(count):
            x, y, z = bay.at(fwd - n * step, right=right, up=0.4)
            s.add("%s_%d" % (oid, n), name="Cone", parent=root, pos=(x, y, z), tag=OBSTACLE, components=[
                renderer("Cylinder", PARKING_CONE, (1, 0.45, 0.1, 1), model="cone"), box_collider((0.6, 0.8, 0.6))])
    elif kind in ("bus", "car"):
        length, size, color = ((11.0, (2.6, 3.2, 11.0), (0.3, 0.55, 0.8, 1)) if kind == "bus"
                               else (4.4, (1.9, 1.5, 4.4), (0.75, 0.2, 0.2, 1)))
        x, y, z = bay.at(fwd + length / 2, right=right, up=size[1] / 2)
        box(s, oid, root, pos=(x, y, z), rot=bay.rot(), size=size, color=color,
            name="Parked Bus" if kind == "bus" else "Parked Car", tag=OBSTACLE, solid=True,
            model="traffic_bus" if kind == "bus" else "parked_car")
    elif kind == "pillar":
        x, y, z = bay.at(fwd, right=right, up=3)
        box(s, oid, root, pos=(x, y, z), rot=bay.rot(), size=(1, 6, 1), color=(1, 1, 1, 1), name="Pillar",
            texture="concrete", tag=OBSTACLE, solid=True)
        box(s, oid + "_stripe", oid, pos=(0, -2.4, 0), size=(1.05, 0.6, 1.05), color=(1, 0.85, 0.1, 1), name="Stripe")
    elif kind == "barrier":
        x, y, z = bay.at(fwd, right=right, up=0.55)
        box(s, oid, root, pos=(x, y, z), rot=bay.rot(90), size=(0.4, 1.1, 3.0), color=(0.95, 0.95, 0.95, 1),
            name="Crash Barrier", tag=OBSTACLE, solid=True)
        box(s, oid + "_band", oid, pos=(0, 0.2, 0), size=(0.45, 0.25, 3.05), color=(0.9, 0.15, 0.1, 1), name="Band")
    elif kind == "railing":
        length = float(ob[3])
        x, y, z = bay.at(fwd + length / 2, right=right, up=0.5)
        box(s, oid, root, pos=(x, y, z), rot=bay.rot(), size=(0.2, 1.0, length), color=(0.7, 0.72, 0.75, 1),
            name="Railing", tag=OBSTACLE, solid=True)
    elif kind == "gate":
        # A barrier arm standing open beside the lane; a knock stops its swing for good.
        x, y, z = bay.at(fwd, right=right, up=0.6)
        s.add(oid, name="Gate Post", parent=root, pos=(x, y, z), rot=bay.rot(), tag=OBSTACLE, components=[
            renderer("Box", (0.5, 1.2, 0.5), (0.2, 0.2, 0.2, 1)), box_collider((0.5, 1.2, 0.5))])
        s.add(oid + "_arm", name="turnoff", parent=oid, pos=(0, 2.6, 0), tag=OBSTACLE, components=[
            renderer("Box", (0.2, 4.0, 0.2), (0.95, 0.2, 0.2, 1)), box_collider((0.2, 4.0, 0.2)),
            comp("Animator", states=[{"name": "Sway", "length": 2.0, "loop": True}], defaultState="Sway")])
    elif kind == "kerb":
        # A flower bed: its kerb is a one-shot marker that costs a life.
        x, y, z = bay.at(fwd, right=right, up=0.15)
        box(s, oid, root, pos=(x, y, z), rot=bay.rot(), size=(6, 0.3, 6), color=(0.55, 0.55, 0.55, 1), name="Flower Bed")
        box(s, oid + "_soil", oid, pos=(0, 0.16, 0), size=(5.2, 0.05, 5.2), color=(0.35, 0.25, 0.15, 1), name="Soil")
        for n, (fx, fz) in enumerate([(-1.5, -1.5), (1.5, -1.5), (-1.5, 1.5), (1.5, 1.5), (0, 0)]):
            s.add("%s_flower%d" % (oid, n), name="Shrub", parent=oid, pos=(fx, 0.7, fz),
                  components=[renderer("Sphere", (1.2, 1.0, 1.2), (0.2, 0.55, 0.2, 1))])
        calls = oid + "_calls"
        s.add(calls, name="Kerb Knock", parent=oid, active=False, components=[
            comp("PlayableDirector", duration=0.1, playOnAwake=True, extrapolation="None",
                 signals=[{"time": 0, "calls": [call(G, "parkingCollision")]}])])
        s.add(oid + "_kerb", name="Kerb", parent=oid, pos=(0, 1.45, 0), components=[
            box_collider((6.4, 3, 6.4), trigger=True), comp("TriggerScript", onTriggerEnter=ref(calls))])
    else:
        raise ValueError("unknown obstacle kind %r" % kind)
