"""The parts every gameplay scene shares: the level controller with all its references,
the level canvas with every panel and button, the buses, the driving camera rig, the
ad loading panel, the loading screen, the clock, the fuel logic and the sounds.

Used by scenes/driving.py, scenes/night.py, scenes/beach.py and scenes/parking.py:

    from gameplay import build_gameplay
    gp = build_gameplay(scene, kind="driving", env="day")
    ... add level roots, poses and markers ...
    gp.gm["levels"].append(ref(level_root))          # and the other per-level arrays
    gp.finish()                                      # optional: sanity checks

build_gameplay(scene, kind="driving", env="day", buses=4, scene_index=2, music=True)
    kind         "driving" or "parking". Parking lists the buses in both carToPlay and
                 parkingBusToPlay (CurrentBus and the engine-sound profiles use
                 carToPlay), shows the lives panel and the parking headlights.
    env          "day" (Day and Snow environments), "night" or "beach": which
                 environment objects are built (DayEnv/SnowEnv/NightEnv) and the
                 camera's background colour.
    buses        how many buses (one per bus index the garages can choose).
    scene_index  the build index of the scene (restart/next buttons of the quick
                 loading screen use it).
    music        build the music playlist with its "Background Music" source.

The answer (a Gameplay) holds:
    gm           the GameManager component dict. Per-level arrays are left empty for the
                 caller: levels, CUTSCENES, director, taxiStartPositions, firstTriggerCube,
                 firstTriggerCarPositionOnEachLevel, SecondTriggerPositionOnEachLevel,
                 FuelPumpsTriggers, lvl3DropPasengers, parkingLevels,
                 busParkingStartPosition, parkingLevelCompleteCube, parkingPlanes,
                 planeMaterials, drivers, parkingLevelCompleteSlot, carsc, csrsourc,
                 ambucsrsourc, HandOnStart is built here.
    world        id of the root for level geometry ("World").
    hud          id of the always-on canvas of panels ("HUD").
    bus_ids      the bus object ids, by bus index.
    ids          a dict of every other shared object id, by role (the GameManager field
                 name where there is one: "pausePanel", "levelCompletePanel", ...;
                 also "tollPanel", "fuelPanel", "fadePanel", "gm", "clock").
    pose(id, pos, yaw, parent=None)   an empty transform (start poses, stop poses).
    look(frm, to)                     Euler angles of a camera at frm looking at to.

Everything here is placed for a flat world: road surfaces at y = 0, the bus's pivot at
y = BUS_Y (2.4) above the road with its collider reaching down to the road.
"""

import math

import hud_guide
from looks import MODELS
from scenelib import (STRETCH, at, box, box_collider, button, canvas, comp, group, image, label, panel, ref, call,
                      renderer, slider, vec)

BUS_Y = 2.4          # the bus pivot above the road
BUS_SIZE = (2.6, 3.2, 11.0)
BUS_CENTER_Y = -0.8  # the collider's centre below the pivot: its bottom touches the road
PASSENGER_Y = 0.85   # a standing figure's pivot above the road
# The bus models' box (bus0..bus6 in content/models/models.json): the body from above the
# wheels to the roof's top. The body's bottom stands BUS_CLEARANCE above the road.
BUS_MODEL_SIZE = MODELS["bus0"]
BUS_CLEARANCE = 0.35
BUS_WHEEL_SIZE = MODELS["bus_wheel"]
BUS_SIDE = 1.22                # the body models' sides, either side of the middle
DOOR_SIZE = MODELS["bus_door"]
CITY_KINDS = (0, 2, 4, 6)     # city and intercity bodies: a middle door as well
DOOR_Y = -0.4                 # a door's centre below the body's
DOOR_COLOUR = (0.3, 0.3, 0.35, 1)

# Ten complaints a passenger may make after a knock (shown in passengersReactionText).
PASSENGER_REACTIONS = [
    "Ouch! Drive carefully!",
    "Hey, watch the road!",
    "My coffee is everywhere!",
    "Are you trying to scare us?",
    "I'll report this driver!",
    "Slow down, please!",
    "That was close!",
    "Is this a bus or a bumper car?",
    "My bag fell over!",
    "Mind the traffic, driver!",
]

# Buses one and two ("SelectedBus" 0 and 1): body and flag materials for the bus dresser.
DRESSED = {0: ("BusOneBody", "BusOneFlag"), 1: ("BusTwoBody", "BusTwoFlag")}
STICKERS = [(1, 1, 1, 1), (0.1, 0.1, 0.1, 1), (0.9, 0.2, 0.5, 1)]
PAINTS = [(0.95, 0.75, 0.1, 1), (0.85, 0.2, 0.2, 1), (0.15, 0.45, 0.85, 1), (0.2, 0.65, 0.35, 1), (0.95, 0.95, 0.95, 1)]

BUS_COLORS = [
    (0.95, 0.75, 0.1, 1),   # yellow city bus
    (0.15, 0.45, 0.85, 1),  # blue coach
    (0.85, 0.2, 0.2, 1),    # red double-length
    (0.2, 0.65, 0.35, 1),   # green tourist bus
    (0.9, 0.9, 0.9, 1),
    (0.55, 0.3, 0.7, 1),
    (0.95, 0.5, 0.15, 1),
]

# How each bus of the garage drives (VehicleController values), by bus index. All carry
# the same 11 m body; the drive is a loaded 12 m bus's: 0-50 km/h in 15-25 s, the service
# brake from 50 km/h in about 4 s and under 30 m, a 21-24 m turning circle. City buses
# pull hardest at low speed, coaches run faster on the open road, the midibus is the
# nimblest. `bench/bus_dynamics` prints the figures these give.
#   maxspeed km/h, acceleration m/s² (up to fullPullSpeed km/h, then falling as 1 / speed),
#   brakeDeceleration m/s², airDrag m/s² per (m/s)², wheelbase m, rearAxle m behind the
#   pivot, maxSteerAngle degrees, steerSpeed full locks per second
BUS_DRIVES = [
    # maxspeed accel pull brake  drag     base  rear  lock  steer
    (80, 1.15, 21, 2.95, 0.00024, 6.0, 2.4, 42, 1.6),   # City Hopper: city bus
    (100, 1.05, 24, 3.0, 0.00015, 6.4, 2.5, 41, 1.4),    # Blue Liner: coach
    (90, 1.15, 23, 3.0, 0.0002, 6.2, 2.5, 41, 1.5),     # Red Express: express city bus
    (95, 1.2, 24, 3.05, 0.00016, 6.3, 2.5, 41, 1.5),    # Green Tourer: touring coach
    (100, 1.1, 25, 3.05, 0.00015, 6.4, 2.5, 41, 1.4),    # Silver Star: coach
    (85, 1.2, 22, 3.0, 0.00022, 6.0, 2.4, 42, 1.6),     # Purple Night: city bus
    (75, 1.3, 20, 3.0, 0.0003, 5.6, 2.2, 43.5, 2.0),    # Orange Sprint: midibus
]


def bus_model(index):
    """The model of garage bus `index` (bus0..bus6; the last serves any further bus)."""
    return "bus%d" % min(index, len(BUS_DRIVES) - 1)


def bus_wheels(scene, parent, index, body_centre):
    """The four wheels of bus `index` under `parent`, standing on the drive's axles below a
    body model centred at `body_centre` (in the parent's space): the road is BUS_CLEARANCE
    below the body and a wheel is a metre across."""
    drive = bus_drive(index)
    front, rear = drive["wheelbase"] - drive["rearAxle"], -drive["rearAxle"]
    bx, by, bz = body_centre
    wy = by - BUS_MODEL_SIZE[1] / 2 - BUS_CLEARANCE + BUS_WHEEL_SIZE[0] / 2
    # Flush with the body's sides.
    wx = BUS_SIDE - BUS_WHEEL_SIZE[1] / 2
    for n, (wx, wz) in enumerate([(-wx, front), (wx, front), (-wx, rear), (wx, rear)]):
        scene.add("%s_wheel%d" % (parent, n), name="Wheel", parent=parent, pos=(bx + wx, wy, bz + wz), rot=(0, 0, 90),
                  components=[renderer("Cylinder", BUS_WHEEL_SIZE, (0.1, 0.1, 0.1, 1), model="bus_wheel")])


def bus_doors(index):
    """Where the doors of bus `index` go, in z from the pivot: the front door opening
    (from, to), and the middle door's centre or None. The body models have the openings
    there: the front one from 0.62 m ahead of the front axle, 1.3 m wide but never past
    5.28 m; the middle one 0.4 m behind the middle of the wheelbase."""
    drive = bus_drive(index)
    front, rear = drive["wheelbase"] - drive["rearAxle"], -drive["rearAxle"]
    z0 = front + 0.62
    z1 = min(5.28, z0 + DOOR_SIZE[2])
    middle = round((front + rear) / 2 - 0.4, 2) if min(index, len(BUS_DRIVES) - 1) in CITY_KINDS else None
    return (round(z0, 2), round(z1, 2)), middle


def bus_door_panels(scene, parent, index, body_centre, front_extra=()):
    """The doors of bus `index` under `parent`, in the body's openings (the body model
    centred at `body_centre`): "<parent>_door" (with `front_extra` components) and, on city
    and intercity buses, "<parent>_middoor"."""
    (z0, z1), middle = bus_doors(index)
    bx, by, bz = body_centre
    x, y = round(bx + BUS_SIDE + DOOR_SIZE[0] / 2, 3), round(by + DOOR_Y, 3)
    scene.add(parent + "_door", name="Door", parent=parent, pos=(x, y, bz + (z0 + z1) / 2), components=[
        renderer("Box", (DOOR_SIZE[0], DOOR_SIZE[1], round(z1 - z0, 2)), DOOR_COLOUR, model="bus_door")] +
        list(front_extra))
    if middle is not None:
        scene.add(parent + "_middoor", name="Middle Door", parent=parent, pos=(x, y, bz + middle),
                  components=[renderer("Box", DOOR_SIZE, DOOR_COLOUR, model="bus_door")])


def bus_drive(index):
    """The VehicleController values of bus `index` (the last row serves any further bus)."""
    top, accel, pull, brake, drag, base, rear, lock, steer = BUS_DRIVES[min(index, len(BUS_DRIVES) - 1)]
    return dict(maxspeed=top, acceleration=accel, fullPullSpeed=pull, brakeDeceleration=brake, airDrag=drag,
                wheelbase=base, rearAxle=rear, maxSteerAngle=lock, steerSpeed=steer)


# Sounds of the level controller: field name -> (clip, loop).
SOUNDS = [
    ("carcolliision", "BusCrash", False),
    ("buttonclick", "LevelClick", False),
    ("busArrived", "BusArrived", False),
    ("thisBusIsGoing", "ThisBusIsGoing", False),
    ("arrivedAtDestination", "ArrivedAtDestination", False),
    ("greatTurn", "GreatTurn", False),
    ("pressureBrake", "PressureBrake", False),
    ("busReverseSound", "ReverseBeep", True),
    ("indicator", "IndicatorTick", True),
    ("busDoorOpen", "DoorOpen", False),
    ("busDoorClose", "DoorClose", False),
    ("childerenYay", "ChildrenYay", False),
    ("trafficCarPassBySound", "CarPassBy", False),
    ("trafficBusPassBySound", "BusPassBy", False),
    ("trafficInWorld", "TrafficHum", False),
    ("spikesSound", "Spikes", False),
]

STORE_PAGE = "https://play.google.com/store/apps/details?id=com.busline.game"
MORE_GAMES = "https://play.google.com/store/apps/developer?id=Busline+Games"


def look(frm, to):
    """Euler angles (pitch, yaw, 0) of a camera at `frm` facing `to` (+z forward, +pitch looks down)."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = -math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return (round(pitch, 2), round(yaw, 2), 0)


def yaw_vectors(yaw):
    """Forward and right unit vectors (x, z) of a heading in degrees (0 = +z, 90 = +x)."""
    r = math.radians(yaw)
    fwd = (math.sin(r), math.cos(r))
    right = (math.cos(r), -math.sin(r))
    return fwd, right


def offset(pos, yaw, forward=0.0, right=0.0, up=0.0):
    """A point `forward` metres ahead and `right` metres to the right of `pos` on heading `yaw`."""
    (fx, fz), (rx, rz) = yaw_vectors(yaw)
    return (round(pos[0] + fx * forward + rx * right, 3), round(pos[1] + up, 3),
            round(pos[2] + fz * forward + rz * right, 3))


class Gameplay:
    def __init__(self, scene, kind, env, scene_index):
        self.scene = scene
        self.kind = kind
        self.env = env
        self.scene_index = scene_index
        self.gm = None
        self.ids = {}
        self.bus_ids = []
        self.world = None
        self.hud = None
        self._n = 0

    def uid(self, stem):
        self._n += 1
        return "%s_%d" % (stem, self._n)

    def pose(self, obj_id, pos, yaw=0, parent=None, name=None):
        """An empty transform: a start pose or a stop pose."""
        return self.scene.add(obj_id, name=name, parent=parent or self.ids["poses"], pos=pos, rot=(0, yaw, 0))

    look = staticmethod(look)

    def finish(self):
        """Checks the per-level arrays line up (one entry per level where the scripts index
        them) and writes the GameManager's fields in the script's declaration order."""
        finish_fields(self)
        g = self.gm
        if self.kind == "driving":
            n = len(g["levels"])
            for key in ("taxiStartPositions", "firstTriggerCube", "firstTriggerCarPositionOnEachLevel",
                        "SecondTriggerPositionOnEachLevel"):
                if len(g[key]) != n:
                    raise ValueError("%s: %s has %d entries for %d levels" % (self.scene.name, key, len(g[key]), n))
        return self


# ---------------------------------------------------------------- small helpers

def _sound(scene, parent, obj_id, clip, loop=False, volume=1.0, name=None, tag=None):
    return scene.add(obj_id, name=name or obj_id, parent=parent, tag=tag,
                     components=[comp("AudioSource", clip=clip, loop=True if loop else None,
                                      volume=volume if volume != 1.0 else None, playOnAwake=False)])


def _text_button(scene, obj_id, parent, text, calls, x, y, w=200, h=56, anchor=(0.5, 0.5), color=(0.15, 0.45, 0.85, 1),
                 name=None, active=True, extra=(), text_size=22):
    return button(scene, obj_id, parent, text=text, on_click=calls, layout=at(x, y, w, h, anchor), color=color,
                  name=name or text, active=active, extra=extra, text_size=text_size)


def _video_button(scene, obj_id, parent, text, rewards, x, y, w=200, h=56, color=(0.55, 0.3, 0.7, 1), also=()):
    """A button that asks for a rewarded video. What the video pays (`rewards`) runs only when
    the viewer earns its reward, never on the press; `also` runs on the press itself."""
    request = comp("RewardedVideoRequest", _OnWatched=list(rewards))
    return _text_button(scene, obj_id, parent, text, [call(ref(obj_id, "RewardedVideoRequest"), "Show")] + list(also),
                        x, y, w, h, color=color, extra=[request])


def _window(scene, obj_id, parent, title, w=640, h=420, active=False, name=None, color=(0.08, 0.1, 0.16, 0.94),
            dim=True, extra=()):
    """A dialog: a dimmed full-screen backdrop with a centred window and a title."""
    scene.add(obj_id, name=name or obj_id, parent=parent, active=active,
              components=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                          comp("Image", color=vec(0, 0, 0, 0.55 if dim else 0))] + list(extra))
    win = obj_id + "_win"
    scene.add(win, name="Window", parent=obj_id,
              components=[comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], sizeDelta=[w, h]),
                          comp("Image", color=vec(*color))])
    label(scene, obj_id + "_title", win, title, layout=at(0, h / 2 - 40, w - 40, 50), size=32, name="Title")
    return win


# ---------------------------------------------------------------- the buses

def _bus(gp, index, parent):
    s = gp.scene
    bid = "bus%d" % index
    color = BUS_COLORS[index % len(BUS_COLORS)]
    cy = BUS_CENTER_Y
    sx, sy, sz = BUS_SIZE
    drive = bus_drive(index)
    s.add(bid, name="Bus %d" % (index + 1), parent=parent, pos=(0, BUS_Y, 0), tag="Player", active=False, components=[
        comp("Rigidbody", mass=9000),
        comp("BoxCollider", size=vec(sx, sy, sz), center=vec(0, cy, 0)),
        comp("AudioSource", clip="BusEngine", loop=True, playOnAwake=False, volume=0.8),
        comp("VehicleController", engineSound=ref(bid, "AudioSource"), **drive),
        comp("Animator", states=[{"name": "DoorShut", "length": 0.5}, {"name": "DoorSwing", "length": 0.8}],
             defaultState="DoorShut", bools=["opendoor"]),
        comp("CarCollisionController", PickCams=ref(bid + "_pickcams"), DropCams=ref(bid + "_dropcams"),
             EnterPath=ref(bid + "_enter", "WaypointPath"), ExitPath=ref(bid + "_exit", "WaypointPath"),
             Door=ref(bid + "_door", "Animator"), rain=ref(bid + "_rain"), Snow=ref(bid + "_snow"),
             Mirrors=ref(bid + "_mirrors"), lvl3CsEnterPath=ref(bid + "_enter", "WaypointPath")),
        comp("BusCollisionController", loadingbar=ref("fuel_bar"), currentamount=60, speed=40,
             FuelPannal=ref("fuel_panel")),
        comp("TrafficPassByShortRange"),
    ])
    # The look: the bus's model over the body (roof, window band, windscreen, lamps, mirrors
    # and sign are the model's), its bottom above the road by the wheels' clearance and its
    # top at the roof; the wheels, the door, the flag and the stickers are objects of their own.
    mx, my, mz = BUS_MODEL_SIZE
    body_y = cy - sy / 2 + BUS_CLEARANCE + my / 2
    if index in DRESSED:
        # Buses one and two wear materials of their own, which the bus dresser changes (the
        # model's paint takes the livery).
        box(s, bid + "_body", bid, pos=(0, body_y, 0), size=(mx, my, mz), color=(1, 1, 1, 1),
            material=DRESSED[index][0], name="Body", model=bus_model(index))
        box(s, bid + "_flag", bid, pos=(0, cy + sy / 2 + 0.5, -sz / 2 + 1.2), size=(0.05, 0.7, 1.1), color=(1, 1, 1, 1),
            material=DRESSED[index][1], name="Flag")
        for n, sticker in enumerate(STICKERS):
            box(s, "%s_sticker%d" % (bid, n), bid, pos=(-sx / 2 - 0.04, cy + 0.1, 2.5 - n * 3.2), size=(0.04, 0.8, 1.6),
                color=sticker, name="Sticker %d" % (n + 1))
    else:
        box(s, bid + "_body", bid, pos=(0, body_y, 0), size=(mx, my, mz), color=color, name="Body",
            model=bus_model(index))
    bus_wheels(s, bid, index, (0, body_y, 0))
    # The tyres' own volume over the four wheels, with a body of its own so that the bus's
    # marker rules never hear it: rolling over a spike strip ("Spikes") plays the level's
    # spikes sound, over a tyre stack ("tyre") a thump, and the stack's bounce stops until
    # the bus is past.
    s.add(bid + "_tyres", name="Tyres", parent=bid, pos=(0, cy - sy / 2 + 0.5, 0.1), components=[
        comp("Rigidbody", isKinematic=True), box_collider((sx, 1.0, 8.2), trigger=True),
        comp("AudioSource", clip="TyreThump", playOnAwake=False),
        comp("tireCollision"), comp("TYRE", audio=ref(bid + "_tyres", "AudioSource"))])
    # The door (front right) with its animator: the stops play "BusDooropen" / "BusDoorClose".
    # It fills the body's front door opening (the door model scaled to the opening's width);
    # city and intercity buses also have a middle door, which stays shut.
    bus_door_panels(s, bid, index, (0, body_y, 0), [
        comp("Animator", states=[{"name": "BusDoorClose", "length": 1.0}, {"name": "BusDooropen", "length": 1.0}],
             defaultState="BusDoorClose")])
    # Volumes the walking passengers meet; each has a body of its own, so the bus's
    # marker rules never hear them.
    s.add(bid + "_busdoor", name="Bus Door", parent=bid, pos=(sx / 2 + 0.6, cy - 0.4, 3.8), tag="Bus Door",
          components=[comp("Rigidbody", isKinematic=True), box_collider((1.0, 2.4, 1.4), trigger=True)])
    s.add(bid + "_inner", name="Bus Inner Cube", parent=bid, pos=(0, cy - 0.4, 0.5), tag="Bus Inner Cube",
          components=[comp("Rigidbody", isKinematic=True), box_collider((1.6, 2.4, 2.0), trigger=True)])
    s.add(bid + "_inside", name="Passengerpositioninsidebus", parent=bid, pos=(0.6, PASSENGER_Y - BUS_Y, 3.0))
    # Walking paths: from the kerb through the door to the aisle, and back out.
    s.add(bid + "_enter", name="EnterPath", parent=bid, components=[comp("WaypointPath")])
    # The straight walk from the kerb point to the aisle point crosses the door volume,
    # which puts the walker inside; from there it heads for the aisle and the inner cube.
    for n, (px, pz) in enumerate([(4.5, 3.8), (0.0, 3.8), (0.0, 0.3)]):
        s.add(bid + "_enter%d" % n, name="Point %d" % n, parent=bid + "_enter", pos=(px, PASSENGER_Y - BUS_Y, pz))
    s.add(bid + "_exit", name="ExitPath", parent=bid, components=[comp("WaypointPath")])
    for n, (px, pz) in enumerate([(sx / 2 + 0.6, 3.8), (4.5, 3.8), (7.5, 6.0), (10.0, 9.0)]):
        s.add(bid + "_exit%d" % n, name="Point %d" % n, parent=bid + "_exit", pos=(px, PASSENGER_Y - BUS_Y, pz))
    # Cameras the scripts switch by name.
    door_world_local = (sx / 2, cy, 3.8)
    for cid, name, pos in [("_sidecam", "Bus Side Camera", (9, 1.5, 8)), ("_trigcam", "Trigger Camera", (6, 0.5, 12)),
                           ("_completecam", "Level Complete Camera", (-10, 3.5, 14)),
                           ("_failcam", "Level Fail Camera", (0, 6, -16))]:
        s.add(bid + cid, name=name, parent=bid, pos=pos, rot=look(pos, (0, 0, 0)), active=False,
              components=[comp("Camera", depth=6, farClipPlane=600)])
    s.add(bid + "_particles", name="particles", parent=bid, pos=(0, 2.2, 0), active=False, components=[
        comp("ParticleSystem", duration=2, loop=True, emissionRate=30, startLifetime=1.2, startSpeed=3, startSize=0.3,
             startColor=vec(1, 0.85, 0.2, 1), maxParticles=80)])
    # Camera rigs of the two stops: the pick-up rig hands the bus back when the doors shut.
    pick_pos = (10, 2.5, 16)
    s.add(bid + "_pickcams", name="PickCams", parent=bid, active=False, components=[
        comp("PlayableDirector", duration=11, playOnAwake=True, extrapolation="None", signals=[
            {"time": 10.6, "calls": [call(ref("gm", "GameManager"), "AfterPick"),
                                     call(ref("gm", "GameManager"), "openPanel", ref("first_obj_panel")),
                                     call(ref(bid + "_pickcams"), "SetActive", False)]}])])
    s.add(bid + "_pickcam", name="Pick Camera", parent=bid + "_pickcams", pos=pick_pos, rot=look(pick_pos, door_world_local),
          components=[comp("Camera", depth=5, farClipPlane=600)])
    drop_pos = (11, 3, -10)
    s.add(bid + "_dropcams", name="DropCams", parent=bid, active=False)
    s.add(bid + "_dropcam", name="Drop Camera", parent=bid + "_dropcams", pos=drop_pos,
          rot=look(drop_pos, door_world_local), components=[comp("Camera", depth=5, farClipPlane=600)])
    # Mirrors: child 0 the left view, child 1 the right view.
    s.add(bid + "_mirrors", name="Mirrors", parent=bid)
    s.add(bid + "_mirrorL", name="Left Mirror View", parent=bid + "_mirrors", pos=(-sx / 2 - 0.4, cy + 1.2, sz / 2 - 0.3),
          rot=(5, 180, 0), active=False, components=[comp("Camera", depth=2, farClipPlane=150)])
    s.add(bid + "_mirrorR", name="Right Mirror View", parent=bid + "_mirrors", pos=(sx / 2 + 0.4, cy + 1.2, sz / 2 - 0.3),
          rot=(5, 180, 0), active=False, components=[comp("Camera", depth=2, farClipPlane=150)])
    # Weather the bus carries (the weather loop switches them on).
    s.add(bid + "_rain", name="Rain", parent=bid, pos=(0, 6, 6), active=False, components=[
        comp("ParticleSystem", loop=True, emissionRate=60, startLifetime=1.0, startSpeed=8, startSize=0.05,
             startColor=vec(0.6, 0.7, 0.9, 0.6), maxParticles=200)])
    s.add(bid + "_snow", name="Snow", parent=bid, pos=(0, 6, 6), active=False, components=[
        comp("ParticleSystem", loop=True, emissionRate=40, startLifetime=2.5, startSpeed=1.5, startSize=0.12,
             startColor=vec(1, 1, 1, 0.9), maxParticles=200)])
    # Seated passengers, shown once someone has boarded.
    s.add(bid + "_seated", name="Seated Passengers", parent=bid, active=False)
    for n, (px, pz) in enumerate([(-0.7, 1.5), (0.7, 0.0), (-0.7, -1.5), (0.7, -3.0)]):
        s.add(bid + "_seat%d" % n, name="Seated", parent=bid + "_seated", pos=(px, cy + 0.2, pz),
              components=[renderer("Capsule", (0.5, 1.0, 0.5), _shirt(index * 4 + n))])
    # The passengers of the third level's own cut-scene ride in the bus.
    s.add(bid + "_lvl3cs", name="Level 3 Passengers", parent=bid, active=False)
    for n, pz in enumerate([2.0, -0.5]):
        s.add(bid + "_lvl3cs%d" % n, name="Rider", parent=bid + "_lvl3cs", pos=(0.0, cy + 0.2, pz),
              components=[renderer("Capsule", (0.5, 1.0, 0.5), _shirt(n + 7))])
    return bid


def _shirt(n):
    palette = [(0.8, 0.2, 0.2, 1), (0.2, 0.5, 0.8, 1), (0.2, 0.7, 0.3, 1), (0.9, 0.6, 0.1, 1), (0.6, 0.3, 0.7, 1),
               (0.1, 0.6, 0.6, 1), (0.9, 0.9, 0.9, 1), (0.4, 0.4, 0.4, 1), (0.9, 0.4, 0.6, 1)]
    return palette[n % len(palette)]


# A grown-up figure's box (the person models' size) and a child's; the figure's pivot is its
# box's centre.
PERSON_SIZE = MODELS["person_man"]
CHILD_SIZE = MODELS["person_child"]


def person_model(n):
    """The grown-up person model for figure number `n`: men and women in turn (the clothes
    top is the renderer's colour)."""
    return ("person_man", "person_woman")[n % 2]


def passenger(scene, obj_id, parent, pos, yaw=0, color_index=0, walker=True, exit_walker=False, active=True,
              name="Passenger"):
    """A waiting (walker=True) or leaving (exit_walker=True) passenger figure: a man or a
    woman by `color_index`, standing on the ground below its pivot (PASSENGER_Y above it).

    Waiting passengers meet the door volumes (CharacterCollision, a kinematic body and a
    trigger); leaving ones switch themselves off at the end of their walk."""
    comps = [
        renderer("Capsule", PERSON_SIZE, _shirt(color_index), model=person_model(color_index)),
        comp("Animator", states=[{"name": "Idle", "length": 1.0, "loop": True},
                                 {"name": "Standard Walk", "length": 1.0, "loop": True}], defaultState="Idle"),
    ]
    if walker:
        comps += [comp("Rigidbody", isKinematic=True), box_collider((0.5, 1.7, 0.5), trigger=True),
                  comp("NavMeshAgent", speed=2), comp("CharacterCollision")]
    mover = comp("WaypointMover", speed=2.2, turnSpeed=540)
    mover["enabled"] = False
    if exit_walker:
        comps.append(comp("exitCharacters"))
        mover["onReachedEnd"] = [call(ref(obj_id, "exitCharacters"), "turnOffCharacter")]
    comps.append(mover)
    scene.add(obj_id, name=name, parent=parent, pos=pos, rot=(0, yaw, 0), tag="Passenger", active=active,
              components=comps)
    return obj_id


# ---------------------------------------------------------------- the level canvas

def _controls(gp, parent):
    """The driving controls: 18 controls in the layout table's order, in four clusters."""
    s = gp.scene
    gm = gp.gm
    drvcanvas = group(s, "drvcanvas", parent, name="Driving Controls")
    # Made for fingers: hidden while a keyboard or a pad drives (the game still switches
    # the clusters by steering mode), back under a press where they stand.
    group(s, "drvControls", drvcanvas, name="Controls", extra=[comp("TouchOnly")])
    clusters = {}
    for cid, name in [("ctl_left", "Arrows Left"), ("ctl_right", "Arrows Right"), ("wheel_left", "Wheel Left"),
                      ("wheel_right", "Wheel Right")]:
        clusters[cid] = group(s, cid, "drvControls", name=name, active=False)

    def hold(obj_id, cluster, text, x, y, w, h, anchor, color, extra_calls=()):
        scene_extra = [comp("HoldControl")]
        if extra_calls:
            scene_extra.append(comp("Button", targetGraphic=ref(obj_id), onClick=list(extra_calls)))
        s.add(obj_id, name=text, parent=cluster,
              components=[comp("RectTransform", anchorMin=vec(*anchor), anchorMax=vec(*anchor), anchoredPosition=vec(x, y),
                               sizeDelta=vec(w, h)), comp("Image", color=vec(*color))] + scene_extra)
        label(s, obj_id + "_t", obj_id, text, layout=STRETCH, size=20, name="Text")
        return obj_id

    def wheel(obj_id, cluster, x, anchor):
        s.add(obj_id, name="Steering Wheel", parent=cluster, components=[
            comp("RectTransform", anchorMin=vec(*anchor), anchorMax=vec(*anchor), anchoredPosition=vec(x, 150),
                 sizeDelta=vec(230, 230)),
            comp("Image", color=vec(0.15, 0.15, 0.15, 0.85)),
            comp("SteeringWheelControl"),
            comp("steeringVisibilityHandler", steeringColorFadedOut=vec(0.15, 0.15, 0.15, 0.4),
                 steeringColorFull=vec(0.15, 0.15, 0.15, 0.85))])
        label(s, obj_id + "_t", obj_id, "WHEEL", layout=STRETCH, size=20, name="Text")
        return obj_id

    brake_sound = [call(ref("gm", "GameManager"), "handBrakeOn")]
    L, R = (0, 0), (1, 0)
    gas_c, brk_c, arr_c, hb_c = (0.2, 0.7, 0.3, 0.85), (0.8, 0.25, 0.2, 0.85), (0.2, 0.2, 0.2, 0.8), (0.6, 0.4, 0.1, 0.85)
    order = [
        hold("ctl_gas_l", "ctl_left", "GAS", -110, 120, 120, 180, R, gas_c),        # 0
        hold("ctl_brake_l", "ctl_left", "BRAKE", -250, 100, 120, 140, R, brk_c),    # 1
        hold("ctl_rightarrow_l", "ctl_left", ">", 250, 110, 130, 130, L, arr_c),    # 2
        hold("ctl_leftarrow_l", "ctl_left", "<", 100, 110, 130, 130, L, arr_c),     # 3
        hold("ctl_gas_r", "ctl_right", "GAS", 110, 120, 120, 180, L, gas_c),        # 4
        hold("ctl_brake_r", "ctl_right", "BRAKE", 250, 100, 120, 140, L, brk_c),    # 5
        hold("ctl_rightarrow_r", "ctl_right", ">", -100, 110, 130, 130, R, arr_c),  # 6
        hold("ctl_leftarrow_r", "ctl_right", "<", -250, 110, 130, 130, R, arr_c),   # 7
        hold("whl_gas_l", "wheel_left", "GAS", -110, 120, 120, 180, R, gas_c),      # 8
        hold("whl_brake_l", "wheel_left", "BRAKE", -250, 100, 120, 140, R, brk_c),  # 9
        wheel("whl_wheel_l", "wheel_left", 170, L),                                 # 10
        hold("whl_gas_r", "wheel_right", "GAS", 110, 120, 120, 180, L, gas_c),      # 11
        hold("whl_brake_r", "wheel_right", "BRAKE", 250, 100, 120, 140, L, brk_c),  # 12
        wheel("whl_wheel_r", "wheel_right", -170, R),                               # 13
        hold("ctl_hb_l", "ctl_left", "HAND BRAKE", -180, 260, 160, 60, R, hb_c, brake_sound),    # 14
        hold("ctl_hb_r", "ctl_right", "HAND BRAKE", 180, 260, 160, 60, L, hb_c, brake_sound),    # 15
        hold("whl_hb_l", "wheel_left", "HAND BRAKE", -180, 260, 160, 60, R, hb_c, brake_sound),  # 16
        hold("whl_hb_r", "wheel_right", "HAND BRAKE", 180, 260, 160, 60, L, hb_c, brake_sound),  # 17
    ]
    gm["controllableButtonsToAssign"] = [ref(o) for o in order]
    gm["drvcanvas"] = ref(drvcanvas)
    gm["drvControls"] = ref("drvControls")
    gm["controllableButtonsLeft"] = ref("ctl_left")
    gm["controllableButtonsRight"] = ref("ctl_right")
    gm["steeringModeLeft"] = ref("wheel_left")
    gm["steeringModeRight"] = ref("wheel_right")
    # The parking camera drag area and the tutorial hand over the pedal.
    image(s, "mobileDrag", drvcanvas, layout=at(0, 40, 500, 300), color=(1, 1, 1, 0.05), name="Camera Drag", active=False)
    gm["mobileDrag"] = ref("mobileDrag")
    return drvcanvas


# The top bar: the clock in the middle (on the HUD canvas), the engine label left of it,
# "+1 MIN" and the MORE button that opens the dashboard right of it.
TOP_BAR_Y = -30
TOP_BAR_H = 40


def _dashboard(gp, parent):
    """The dashboard: one DashboardButton of every button type in two rows of ten with the
    indicator toggles beside them, folded away under the top bar until MORE opens it (its
    buttons stay active while folded); the engine label and MORE in the top bar."""
    s = gp.scene
    dash = group(s, "dashboard", parent, name="Dashboard",
                 layout=dict(anchor_min=(0.5, 1), anchor_max=(0.5, 1), pos=(0, -112), size=(470, 104)),
                 extra=[comp("CanvasGroup"), comp("FoldingPanel")])
    image(s, "dash_backing", dash, layout=at(0, 0, 600, 116), color=(0.05, 0.07, 0.1, 0.72), name="Backing")
    types = ["Start", "ABS", "ESP", "TCS", "Headlights", "LeftIndicator", "RightIndicator", "Gear", "Low", "Med",
             "High", "SH", "GearUp", "GearDown", "HazardLights", "SlowMo", "Record", "Replay", "Neutral", "ChangeCamera"]
    captions = {"Start": "ENGINE", "LeftIndicator": "<", "RightIndicator": ">", "Gear": "GEAR", "Low": "LOW",
                "Med": "MED", "High": "HIGH", "GearUp": "G+", "GearDown": "G-", "HazardLights": "HAZ",
                "SlowMo": "SLOW", "Record": "REC", "Replay": "PLAY", "Neutral": "N", "ChangeCamera": "CAM",
                "Headlights": "LIGHTS"}
    for n, t in enumerate(types):
        bid = "dash_" + t.lower()
        x = -207 + (n % 10) * 46
        y = 26 if n < 10 else -26
        dbc = comp("DashboardButton", _buttonType=t)
        calls = [call(ref(bid, "DashboardButton"), "OnClicked")]
        if t == "Start":
            calls.append(call(ref("gm", "GameManager"), "OnSartEngineButtonClick"))
        if t in ("LeftIndicator", "RightIndicator"):
            dbc.update(onsprite="IndicatorOn", offsprite="IndicatorOff", leftindicator=ref("dash_leftindicator"),
                       rightindicator=ref("dash_rightindicator"))
        s.add(bid, name=t, parent=dash, components=[
            comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=vec(x, y),
                 sizeDelta=[42, 48]),
            comp("Image", color=vec(0.12, 0.12, 0.14, 0.9)),
            comp("Button", targetGraphic=ref(bid), onClick=calls), dbc])
        if t in ("LeftIndicator", "RightIndicator"):
            s.add(bid + "_arrow", name="Arrow", parent=bid, components=[
                comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-8, -8]),
                comp("Image", color=vec(1, 1, 1, 1), sprite="IndicatorOff")])
        if t == "Gear":
            s.add(bid + "_lever", name="Gear Lever", parent=bid, components=[
                comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-10, -10]),
                comp("Image", color=vec(0.3, 0.3, 0.3, 1)),
                comp("Scrollbar", value=0, size=0.3, direction="BottomToTop")])
        # Amber captions read on the white of an aid that is on and the grey of one that is off.
        label(s, bid + "_t", bid, captions.get(t, t), layout=STRETCH, size=11, color=(1, 0.6, 0.1, 1), name="Text")
    # Tap-to-toggle indicators beside the rows (the dashboard's own arrows follow).
    for bid, text, method, target, x in [("dash_toggle_left", "<<", "ToggleLeftIndicator", "dash_leftindicator", -265),
                                         ("dash_toggle_right", ">>", "ToggleRightIndicator", "dash_rightindicator", 265)]:
        button(s, bid, dash, text=text, on_click=[call(ref(target, "DashboardButton"), method)],
               layout=at(x, 0, 50, 100), color=(0.12, 0.12, 0.14, 0.9), name=text)
    # MORE opens and folds the dashboard.
    button(s, "dash_more", parent, text="MORE", on_click=[call(ref("dashboard", "FoldingPanel"), "Toggle")],
           layout=dict(anchor_min=(0.5, 1), pos=(234, TOP_BAR_Y), size=(76, TOP_BAR_H)), color=(0.2, 0.24, 0.3, 0.9),
           name="More", text_size=16)
    # The engine label the start and stop operations repaint.
    s.add("engine_label", name="Engine State", parent=parent, components=[
        comp("RectTransform", anchorMin=[0.5, 1], anchorMax=[0.5, 1], anchoredPosition=[-162, TOP_BAR_Y],
             sizeDelta=[90, TOP_BAR_H]),
        comp("Image", color=vec(1, 0, 0, 1)),
        comp("Button", targetGraphic=ref("engine_label"),
             onClick=[call(ref("dash_start", "DashboardButton"), "OnClicked"),
                      call(ref("gm", "GameManager"), "OnKillButtonClick")])])
    label(s, "engine_label_t", "engine_label", "STOP", layout=STRETCH, size=16, name="Text")
    gp.gm["StartEngineImage"] = ref("engine_label", "Image")
    gp.gm["StartEngineText"] = ref("engine_label_t", "Text")


# The cabin buttons' sizes: small, in groups along the edges, clear of the road.
CABIN_W, CABIN_H, CABIN_STEP, CABIN_TEXT = 104, 36, 42, 15


def _cabin_buttons(gp, parent):
    """Pause, settings, horns, lights, mirrors, radio, brakes, doors, back camera, links:
    settings and pause small in the top right corner, the horns, lights, mirrors, radio
    and brakes in two columns down the right edge under them, the doors and cameras in a
    column down the left edge."""
    s = gp.scene
    G = ref("gm", "GameManager")
    TR = (1, 1)
    TL = (0, 1)
    W, H, STEP, T = CABIN_W, CABIN_H, CABIN_STEP, CABIN_TEXT
    RIGHT, LEFT = -8 - W / 2, -8 - W - 6 - W / 2  # the right edge's two columns
    TOP = -30

    def cabin(obj_id, text, calls, x, row, anchor, color=(0.15, 0.45, 0.85, 1)):
        return _text_button(s, obj_id, parent, text, calls, x, TOP - row * STEP - (STEP if row else 0), W, H, anchor,
                            color=color, text_size=T)

    cabin("btn_pause", "PAUSE", [call(G, "onPauseButtonClick")], RIGHT, 0, TR, color=(0.2, 0.24, 0.3, 0.9))
    cabin("btn_settings", "SETTINGS", [call(G, "onSettingsClick")], LEFT, 0, TR, color=(0.2, 0.24, 0.3, 0.9))
    horns = []
    for n in (1, 2, 3):
        horns.append(cabin("btn_horn%d" % n, "HORN %d" % n, [call(G, "playHorn%d" % n)], RIGHT, n, TR,
                           color=(0.55, 0.35, 0.1, 1)))
    gp.gm["horns"] = [ref(h) for h in horns]
    cabin("btn_horn_off", "HORN OFF",
          [call(G, "StopHorn1"), call(G, "StopHorn2"), call(G, "StopHorn3"), call(G, "stopReverseSound")],
          RIGHT, 4, TR, color=(0.35, 0.25, 0.1, 1))
    cabin("btn_lights", "HEADLIGHTS", [call(G, "TurnOnAndOffHeadLights")], LEFT, 1, TR)
    gp.gm["HeadLightbutton"] = ref("btn_lights")
    cabin("btn_mirror", "MIRRORS", [call(G, "MirrorFun")], LEFT, 2, TR)
    cabin("btn_radio", "RADIO", [call(G, "RadioButtonOff")], LEFT, 3, TR)
    gp.gm["radioButton"] = ref("btn_radio", "Button")
    cabin("btn_airbrake", "AIR BRAKE", [call(G, "playPressureBrake")], LEFT, 4, TR, color=(0.5, 0.2, 0.2, 1))
    cabin("btn_brake_release", "BRAKE OFF", [call(G, "handBrakeOff")], LEFT, 5, TR, color=(0.3, 0.2, 0.2, 1))
    COLUMN = 8 + W / 2
    cabin("btn_door_open", "DOOR OPEN", [call(G, "DoorOpenBtn")], COLUMN, 1, TL)
    cabin("btn_door_close", "DOOR CLOSE", [call(G, "DoorCloseBtn")], COLUMN, 2, TL)
    cabin("btn_backcam", "BACK CAM", [call(G, "showBackCameraFunction")], COLUMN, 3, TL)
    cabin("btn_frontcam", "FRONT CAM", [call(G, "hideBackCamera")], COLUMN, 4, TL)
    cabin("btn_reset", "RESET CAM", [call(ref("drvCamera", "VehicleCamera"), "setCameraMode", 0)], COLUMN, 5, TL)
    gp.gm["resetbutton"] = ref("btn_reset")
    # Mirror frames over the mirror views.
    image(s, "mirror_frame_l", parent, layout=at(260, -80, 220, 110, (0, 1)), color=(0.1, 0.1, 0.1, 0.6),
          name="Left Mirror Frame", active=False)
    image(s, "mirror_frame_r", parent, layout=at(-420, -80, 220, 110, (1, 1)), color=(0.1, 0.1, 0.1, 0.6),
          name="Right Mirror Frame", active=False)
    gp.gm["LeftMbg"] = ref("mirror_frame_l")
    gp.gm["RightMbg"] = ref("mirror_frame_r")


def _panels(gp, hud):
    """Every in-level panel of the HUD canvas, wired into the GameManager dict."""
    s = gp.scene
    gm = gp.gm
    G = ref("gm", "GameManager")
    REWARDS = ref("rewards", "RewardTestingSystem")

    # Top left: the level number; under it the hint strip, which goes once riders board
    # through the bus's own door.
    label(s, "level_number", hud, "Level No 1", layout=at(8 + 110, -30, 220, 40, (0, 1)), size=22, name="Level Number",
          align="MiddleLeft")
    gm["levelNumberText"] = ref("level_number", "Text")
    upper = group(s, "upper_panel", hud, name="Upper Panel", layout=at(0, -200, 560, 36, (0.5, 1)))
    image(s, "upper_bg", upper, layout=STRETCH, color=(0, 0, 0, 0.45), name="Background")
    label(s, "upper_hint", upper, "Pick up the passengers waiting at the stop", layout=STRETCH, size=18,
          name="Hint")
    gm["UpperPanel"] = ref(upper)
    # The clock in the middle of the top bar (see TOP_BAR_Y), "+1 MIN" beside it.
    timer = group(s, "timer_panel", hud, name="Timer Panel", layout=at(0, TOP_BAR_Y, 200, TOP_BAR_H, (0.5, 1)))
    image(s, "timer_bg", timer, layout=STRETCH, color=(0, 0, 0, 0.5), name="Background")
    image(s, "timer_fill", timer, layout=STRETCH, color=(0.2, 0.8, 0.3, 0.8), name="Time Bar", fill=1)
    label(s, "timer_text", timer, "03:00", layout=STRETCH, size=26, name="Clock")
    _text_button(s, "timer_more", timer, "+1 MIN", [call(G, "showExtraLifePanelFunction")], 144, 0, 76, TOP_BAR_H,
                 color=(0.55, 0.3, 0.7, 1), text_size=16)
    gm["timerPanel"] = ref(timer)
    # The tutorial hand of the first level, pointing at the gas pedal.
    image(s, "hand_on_start", hud, layout=at(-110, 230, 70, 70, (1, 0)), color=(1, 0.85, 0.6, 0.9),
          name="Tutorial Hand", active=False, extra=[comp("TouchOnly")])
    gm["HandOnStart"] = ref("hand_on_start")

    # Objective panels.
    def objective(obj_id, title, body, method):
        win = _window(s, obj_id, hud, title, 620, 300)
        label(s, obj_id + "_body", win, body, layout=at(0, 10, 560, 120), size=22, name="Objective")
        _text_button(s, obj_id + "_ok", win, "OK", [call(G, method)], 0, -100, 180, 60)
        return obj_id
    objective("start_obj_panel", "OBJECTIVE", "Drive to the bus stop and pick up the passengers.",
              "onStartGameObjectiveOkButtonClick")
    objective("first_obj_panel", "PASSENGERS ON BOARD", "Take them to their destination before the time runs out.",
              "onFirstTriggerObjectiveOkButtonClick")
    objective("second_obj_panel", "STOP DONE", "Some passengers got off. Drive on to the destination.",
              "onSecondTriggerObjectiveOkButtonClick")
    gm["startGameObjectivePanel"] = ref("start_obj_panel")
    gm["onFirstTriggerObjectivePanel"] = ref("first_obj_panel")
    gm["onSecondTriggerObjectivePanel"] = ref("second_obj_panel")

    # Messages.
    msg = group(s, "reaction_panel", hud, name="Passengers Reaction Panel", active=False,
                layout=at(0, 140, 620, 90, (0.5, 0.5)))
    image(s, "reaction_bg", msg, layout=STRETCH, color=(0.9, 0.9, 0.95, 0.9), name="Bubble")
    label(s, "reaction_text", msg, "", layout=STRETCH, size=26, color=(0.1, 0.1, 0.1, 1), name="Reaction")
    gm["passengersReactionPanel"] = ref(msg)
    gm["passengersReactionText"] = ref("reaction_text", "Text")
    gm["passengersReactions"] = list(PASSENGER_REACTIONS)
    tun = group(s, "tunnel_panel", hud, name="Tunnel Message Panel", active=False, layout=at(0, 140, 620, 90))
    image(s, "tunnel_bg", tun, layout=STRETCH, color=(0.1, 0.1, 0.1, 0.85), name="Background")
    label(s, "tunnel_text", tun, "Tunnel ahead: turn on your headlights!", layout=STRETCH, size=26, name="Message")
    gm["tunnelMessagePanel"] = ref(tun)
    ch = group(s, "challan_panel", hud, name="Traffic Fine Panel", active=False, layout=at(0, 60, 620, 160))
    image(s, "challan_bg", ch, layout=STRETCH, color=(0.7, 0.1, 0.1, 0.92), name="Background")
    label(s, "challan_text", ch, "TRAFFIC POLICE: you have been stopped for a check.", layout=STRETCH, size=26,
          name="Message")
    gm["cahllanPanel"] = ref(ch)
    warn = group(s, "warning_panel", hud, name="Not Enough Coins", active=False, layout=at(0, -120, 480, 80))
    image(s, "warning_bg", warn, layout=STRETCH, color=(0.8, 0.2, 0.1, 0.95), name="Background")
    label(s, "warning_text", warn, "Not enough coins!", layout=STRETCH, size=28, name="Message")
    gm["wariningPAnnal"] = ref(warn)

    # Toll panel (shared by every toll post of the scene).
    toll = group(s, "toll_panel", hud, name="Pay Toll Panel", active=False, layout=at(0, 200, 520, 90))
    image(s, "toll_bg", toll, layout=STRETCH, color=(0.95, 0.75, 0.1, 0.95), name="Background")
    label(s, "toll_text", toll, "TOLL PLAZA: toll paid from your coins", layout=STRETCH, size=24,
          color=(0.1, 0.1, 0.1, 1), name="Message")
    gp.ids["tollPanel"] = "toll_panel"

    # Fuel panel: a paid refill, the unlimited-fuel offer and a way out.
    fwin = _window(s, "fuel_panel", hud, "FUEL STATION", 640, 380)
    label(s, "fuel_info", fwin, "Refill your tank to drive on.", layout=at(0, 100, 560, 40), size=22, name="Info")
    image(s, "fuel_bar_bg", fwin, layout=at(0, 40, 480, 36), color=(0.2, 0.2, 0.2, 1), name="Fuel Bar Background")
    image(s, "fuel_bar", fwin, layout=at(0, 40, 480, 36), color=(0.95, 0.6, 0.1, 1), name="Fuel Bar", fill=0.6)
    label(s, "fuel_cash", fwin, "0", layout=at(0, -10, 300, 40), size=26, color=(1, 0.85, 0.2, 1), name="Price")
    _text_button(s, "fuel_refill", fwin, "REFILL", [call(G, "RefillBtnClick")], -190, -120, 170, 60,
                 color=(0.2, 0.65, 0.3, 1))
    _text_button(s, "fuel_unlimited", fwin, "UNLIMITED", [call(ref("fuel_logic", "carRigidBody"), "UnlimitedfuelInGameOffersPanel")],
                 0, -120, 170, 60, color=(0.55, 0.3, 0.7, 1))
    _text_button(s, "fuel_close", fwin, "LEAVE", [call(ref("fuel_logic", "carRigidBody"), "Pannaloff")],
                 190, -120, 170, 60, color=(0.5, 0.5, 0.5, 1))
    gp.ids["fuelPanel"] = "fuel_panel"

    # Pause.
    pwin = _window(s, "pause_panel", hud, "PAUSED", 560, 460, extra=[comp("LvlPauseFailComp"), comp("PauseAds")])
    _text_button(s, "pause_resume", pwin, "RESUME", [call(G, "onResumeButtonClick")], 0, 60, 260, 64,
                 color=(0.2, 0.65, 0.3, 1))
    _text_button(s, "pause_restart", pwin, "RESTART", [call(G, "restart")], 0, -20, 260, 64)
    _text_button(s, "pause_home", pwin, "HOME", [call(G, "sendMessageToMainScreen", 1), call(G, "home")], 0, -100, 260, 64)
    _text_button(s, "pause_give_up", pwin, "GIVE UP", [call(G, "closePanel", ref("pause_panel")), call(G, "GameOver")],
                 0, -170, 260, 56, color=(0.6, 0.15, 0.15, 1))
    gm["pausePanel"] = ref("pause_panel")

    # Settings.
    swin = _window(s, "settings_panel", hud, "SETTINGS", 760, 560)
    label(s, "set_vol_l", swin, "Volume", layout=at(-250, 170, 160, 40), size=22, name="Volume Label")
    slider(s, "set_volume", swin, value=1, on_change=[call(G, "Sound")], layout=at(60, 170, 380, 30), name="Volume")
    label(s, "set_fx_l", swin, "Effects", layout=at(-250, 115, 160, 40), size=22, name="Effects Label")
    slider(s, "set_fx", swin, value=1, layout=at(60, 115, 380, 30), name="Effects")
    _text_button(s, "set_music_off", swin, "MUSIC OFF", [call(G, "setMusicVolume", 0)], -240, 60, 150, 44)
    _text_button(s, "set_music_on", swin, "MUSIC ON", [call(G, "setMusicVolume", 1)], -80, 60, 150, 44)
    _text_button(s, "set_fx_off", swin, "FX OFF", [call(G, "setFxVolume", 0)], 80, 60, 150, 44)
    _text_button(s, "set_fx_on", swin, "FX ON", [call(G, "setFxVolume", 1)], 240, 60, 150, 44)
    gm["volumeSlider"] = ref("set_volume", "Slider")
    gm["fxSlider"] = ref("set_fx", "Slider")
    label(s, "set_side_l", swin, "Controls side", layout=at(-250, 0, 200, 40), size=22, name="Side Label")
    label(s, "set_steer_l", swin, "Steering", layout=at(-250, -80, 200, 40), size=22, name="Steering Label")
    SEL, UNSEL = (0.2, 0.65, 0.3, 1), (0.3, 0.3, 0.35, 1)
    for oid, text, method, x, y, selected, active in [
            ("sel_left", "LEFT", "onLeftDriveRadioClick", -40, 0, True, True),
            ("unsel_left", "LEFT", "onLeftDriveRadioClick", -40, 0, False, False),
            ("sel_right", "RIGHT", "onRightDriveRadioClick", 150, 0, True, False),
            ("unsel_right", "RIGHT", "onRightDriveRadioClick", 150, 0, False, True),
            ("sel_wheel", "WHEEL", "onSteeringModeClick", -40, -80, True, False),
            ("unsel_wheel", "WHEEL", "onSteeringModeClick", -40, -80, False, True),
            ("sel_arrows", "ARROWS", "onArrowsModeClick", 150, -80, True, True),
            ("unsel_arrows", "ARROWS", "onArrowsModeClick", 150, -80, False, False)]:
        _text_button(s, oid, swin, text, [call(G, method)], x, y, 170, 56, color=SEL if selected else UNSEL,
                     name=("Selected " if selected else "Unselected ") + text.title(), active=active)
    gm["selectedLeftDrivePanel"] = ref("sel_left")
    gm["unselectedLeftDrivePanel"] = ref("unsel_left")
    gm["selectedRightDrivePanel"] = ref("sel_right")
    gm["unselectedRightDrivePanel"] = ref("unsel_right")
    gm["selectedSteering"] = ref("sel_wheel")
    gm["unSelectedSteering"] = ref("unsel_wheel")
    gm["selectedArrows"] = ref("sel_arrows")
    gm["UnselectedArrows"] = ref("unsel_arrows")
    _text_button(s, "set_radio_on", swin, "RADIO ON", [call(G, "RadioButtonOn")], -280, -150, 150, 50)
    _text_button(s, "set_engine_loud", swin, "ENGINE LOUD", [call(G, "playCarSounds")], -120, -150, 150, 50)
    _text_button(s, "set_engine_quiet", swin, "ENGINE QUIET", [call(G, "playDimCarSound")], 40, -150, 150, 50)
    _text_button(s, "set_engine_off", swin, "ENGINE MUTE", [call(G, "stopCarSound")], 200, -150, 150, 50)
    _text_button(s, "set_apply", swin, "APPLY LAYOUT", [call(G, "checkDrivingModePreference")], -250, -220, 180, 50)
    _text_button(s, "set_sync", swin, "SAVED LAYOUT", [call(G, "checkDrivingPreference")], -50, -220, 180, 50)
    _text_button(s, "set_back", swin, "BACK", [call(G, "backFromSettingsPanel")], 200, -225, 180, 56,
                 color=(0.2, 0.65, 0.3, 1))
    gm["settingsPanel"] = ref("settings_panel")

    # Level complete, with the two reward rows and the leaving buttons.
    cwin = _window(s, "complete_panel", hud, "LEVEL COMPLETE", 900, 620, extra=[comp("LvlPauseFailComp")])
    label(s, "complete_reward_l", cwin, "Reward", layout=at(-200, 200, 200, 40), size=24, name="Reward Label")
    label(s, "complete_reward", cwin, "0", layout=at(0, 200, 200, 40), size=26, name="Level Reward")
    label(s, "complete_fixed", cwin, "50", layout=at(-200, 160, 200, 40), size=22, name="Fixed Reward")
    label(s, "complete_time", cwin, "0s", layout=at(0, 160, 200, 40), size=22, name="Remaining Time")
    label(s, "complete_total_l", cwin, "Coins", layout=at(-200, 120, 200, 40), size=24, name="Total Label")
    label(s, "complete_total", cwin, "0", layout=at(0, 120, 200, 40), size=26, color=(1, 0.85, 0.2, 1), name="Total Coins")
    label(s, "complete_new", cwin, "", layout=at(220, 120, 200, 40), size=22, name="New Reward")
    # Every multiplier is paid by a watched video. The x2 button goes out of use only once it
    # has paid: a video that never came leaves it to be tried again.
    inner = group(s, "complete_inner", cwin, name="Video Rewards", layout=at(0, 50, 840, 70))
    _video_button(s, "x2_video", inner, "x2 VIDEO", [call(G, "DoubleXRewardOnVedio"), call(G, "DisableXRewardButton")],
                  -260, 0, 220, 60)
    _video_button(s, "x3_video", inner, "x3 VIDEO", [call(G, "TrippleXRewardOnVedio")], 0, 0, 220, 60)
    _video_button(s, "x4_video", inner, "x4 VIDEO", [call(G, "FourXRewardOnVedio")], 260, 0, 220, 60)
    mult = group(s, "multipliers", cwin, name="Coin Multipliers", layout=at(0, -25, 840, 70))
    COINS = (0.85, 0.55, 0.1, 1)
    _video_button(s, "coins_x2", mult, "2x COINS", [call(REWARDS, "GetReward", "DoubleCoinsOnRewardedAd")],
                  -260, 0, 220, 60, color=COINS)
    _video_button(s, "coins_x3", mult, "3x COINS", [call(G, "tripleCoinsOnRewardedAd")], 0, 0, 220, 60, color=COINS)
    _video_button(s, "coins_x4", mult, "4x COINS", [call(G, "quadrupleCoinsOnRewardedAd")], 260, 0, 220, 60,
                  color=COINS)
    _text_button(s, "complete_next", cwin, "NEXT", [call(G, "onNextLevelButtonClick"), call(G, "next")],
                 300, -130, 220, 64, color=(0.2, 0.65, 0.3, 1))
    _text_button(s, "complete_restart", cwin, "RESTART", [call(G, "restart")], 60, -130, 220, 64)
    _text_button(s, "complete_home", cwin, "HOME", [call(G, "sendMessageToMainScreen", 1), call(G, "home")],
                 -180, -130, 220, 64)
    _text_button(s, "complete_modes", cwin, "MODES", [call(G, "onSelectModeButtonClick")], -330, -210, 180, 56)
    _text_button(s, "complete_continue", cwin, "CONTINUE", [call(G, "hideNextLevelButton")], -130, -210, 180, 56)
    _text_button(s, "complete_double", cwin, "DOUBLE?", [call(G, "openPanel", ref("double_panel"))], 70, -210, 180, 56)
    _text_button(s, "complete_rate", cwin, "RATE US", [call(G, "openPanel", ref("rate_panel")), call(G, "showRatingPanel")],
                 270, -210, 180, 56)
    _text_button(s, "complete_more", cwin, "MORE GAMES", [call(G, "linkOpener", MORE_GAMES)], 0, -275, 220, 50,
                 color=(0.3, 0.3, 0.35, 1))
    gm["levelCompletePanel"] = ref("complete_panel")
    gm["levelCompleteInnterPanel"] = ref("complete_inner")
    gm["innerPanelOnLevelComplete"] = ref("complete_inner")
    gm["multipliersPanel"] = ref("multipliers")
    gm["nextLevelButton"] = ref("complete_next")
    gm["CurrentXRewardButton"] = ref("x2_video", "Button")
    gm["levelRewardText"] = ref("complete_reward", "Text")
    gm["totalCashOnLevelComplete"] = ref("complete_total", "Text")
    gm["newLevelRewardText"] = ref("complete_new", "Text")
    gm["LevelFixedRewardText"] = ref("complete_fixed", "Text")
    gm["RemainingTimeText"] = ref("complete_time", "Text")

    # The double-reward offer and the rate-us request (over the complete panel).
    dwin = _window(s, "double_panel", hud, "DOUBLE YOUR COINS", 560, 320)
    label(s, "double_total", dwin, "", layout=at(0, 30, 400, 40), size=24, name="Coins")
    # The offer closes as its video is asked for; the coins come with the watched video.
    _video_button(s, "double_watch", dwin, "WATCH VIDEO", [call(REWARDS, "GetReward", "DoubleCoinsOnRewardedAd")],
                  -130, -80, 220, 60, also=[call(G, "closePanel", ref("double_panel"))])
    _text_button(s, "double_close", dwin, "NO THANKS", [call(G, "closePanel", ref("double_panel"))], 130, -80, 220, 60,
                 color=(0.5, 0.5, 0.5, 1))
    gm["doubleRewardPanel"] = ref("double_panel")
    gm["totalCashTextOnDoubleRewardPanel"] = ref("double_total", "Text")
    rwin = _window(s, "rate_panel", hud, "ENJOYING THE RIDE?", 560, 300)
    label(s, "rate_text", rwin, "Rate us five stars!", layout=at(0, 20, 400, 40), size=24, name="Message")
    _text_button(s, "rate_yes", rwin, "RATE", [call(G, "onRateUsYesButtonClick")], -130, -80, 200, 60,
                 color=(0.2, 0.65, 0.3, 1))
    _text_button(s, "rate_no", rwin, "LATER", [call(G, "onRateUsNoButtonClick"), call(G, "playbuttonclick")], 130, -80, 200, 60,
                 color=(0.5, 0.5, 0.5, 1))
    gm["rateUsPanel"] = ref("rate_panel")

    # Level failed, and the extra-minute offer before it.
    fwin2 = _window(s, "failed_panel", hud, "LEVEL FAILED", 760, 460,
                    extra=[comp("LvlPauseFailComp"), comp("MediumRecBannerr")])
    _text_button(s, "failed_restart", fwin2, "RESTART", [call(G, "restart")], -240, 60, 210, 64, color=(0.2, 0.65, 0.3, 1))
    _text_button(s, "failed_home", fwin2, "HOME", [call(G, "sendMessageToMainScreen", 1), call(G, "home")], 0, 60, 210, 64)
    _text_button(s, "failed_skip", fwin2, "SKIP LEVEL", [call(G, "SkipLevel")], 240, 60, 210, 64,
                 color=(0.55, 0.3, 0.7, 1))
    _text_button(s, "failed_modes", fwin2, "MODES", [call(G, "onSelectModeButtonClick")], -240, -40, 210, 56)
    _text_button(s, "failed_quick", fwin2, "QUICK RETRY",
                 [call(ref("loading_screen", "loading"), "load_screenrestart", gp.scene_index)], 0, -40, 210, 56)
    _text_button(s, "failed_menu", fwin2, "MAIN MENU", [call(ref("loading_screen", "loading"), "load_screenhome", 1)],
                 240, -40, 210, 56)
    _text_button(s, "failed_again", fwin2, "PLAY AGAIN",
                 [call(ref("loading_screen", "loading"), "load_screennext", gp.scene_index)], 0, -130, 210, 56,
                 color=(0.3, 0.3, 0.35, 1))
    gm["levelFailedPanel"] = ref("failed_panel")
    xwin = _window(s, "extra_life_panel", hud, "TIME IS UP!", 620, 340)
    label(s, "extra_life_text", xwin, "Watch a video for one more minute?", layout=at(0, 30, 560, 50), size=24,
          name="Offer")
    # The minute comes with the watched video; without one the offer stays for another try.
    _video_button(s, "extra_life_yes", xwin, "+60 SECONDS", [call(REWARDS, "GetReward", "LifeAfterLevelFailed")],
                  -140, -90, 240, 64)
    _text_button(s, "extra_life_no", xwin, "NO THANKS", [call(G, "noButtonAtExtraLifeFunction")], 140, -90, 240, 64,
                 color=(0.5, 0.5, 0.5, 1))
    gm["levelFailed60SecondPanel"] = ref("extra_life_panel")
    ads_wait = group(s, "ads_wait", hud, name="Ads Loading Screen", active=False)
    image(s, "ads_wait_bg", ads_wait, layout=STRETCH, color=(0, 0, 0, 0.85), name="Background")
    label(s, "ads_wait_text", hud, "Loading ad...", layout=at(0, 0, 400, 60), size=30, name="Ads Text", active=False)
    gm["adsLoadingScreen"] = ref(ads_wait)
    gm["adsText"] = ref("ads_wait_text")

    # Mode complete.
    mwin = _window(s, "mode_complete", hud, "MODE COMPLETE!", 700, 300)
    label(s, "mode_complete_text", mwin, "A new mode is waiting for you.", layout=at(0, 0, 600, 60), size=26,
          name="Message")
    gm["modeCompleteScreen"] = ref("mode_complete")

    # Lives (parking levels).
    lives = group(s, "lives_panel", hud, name="Lives Panel", active=False, layout=at(150, -110, 200, 60, (0, 1)))
    image(s, "lives_heart", lives, layout=at(-50, 0, 50, 50), color=(1, 0.2, 0.3, 1), name="Heart")
    label(s, "lives_text", lives, "4", layout=at(30, 0, 80, 50), size=30, name="Lives")
    gm["livesPanel"] = ref(lives)
    gm["livesText"] = ref("lives_text", "Text")
    gm["liveHeart"] = ref("lives_heart", "Image")
    gm["heartHalfDim"] = vec(1, 0.2, 0.3, 0.5)
    gm["heartFullDim"] = vec(0.3, 0.3, 0.3, 0.5)
    gm["colorAfterGivenLife"] = vec(1, 0.85, 0.2, 1)

    # The fade panel (an animator the openings switch on for two seconds).
    s.add("fade_panel", name="Fade Panel", parent=hud, active=False, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("Image", color=vec(0, 0, 0, 0.85)),
        comp("Animator", states=[{"name": "Fade", "length": 2.0}], defaultState="Fade")])
    gm["FadePanel"] = ref("fade_panel", "Animator")
    gp.ids["fadePanel"] = "fade_panel"


def _ads_loading_panel(gp, parent):
    """The level's ad loading panel: dots (child 0) and a progress slider (child 1 / child 0)."""
    s = gp.scene
    s.add("ads_loading", name="Ads Loading Panel", parent=parent, active=False, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("Image", color=vec(0.02, 0.02, 0.05, 0.96)),
        comp("INTERSIALADS", LOADINGPANEL=ref("ads_loading"))])
    group(s, "ads_dots", "ads_loading", name="Dots", layout=at(0, 0, 300, 60))
    for n in range(3):
        image(s, "ads_dot%d" % n, "ads_dots", layout=at(-60 + 60 * n, 0, 30, 30), color=(1, 1, 1, 1),
              name="Dot %d" % (n + 1), active=False)
    group(s, "ads_progress", "ads_loading", name="Progress", layout=at(0, -120, 600, 40), active=False)
    slider(s, "ads_slider", "ads_progress", value=0, lo=0, hi=0.9, layout=at(0, 0, 600, 24), name="Progress Slider")
    label(s, "ads_loading_text", "ads_loading", "LOADING", layout=at(0, 80, 400, 60), size=34, name="Title")
    gp.gm["adssssss"] = ref("ads_loading")


def _loading_screen(gp, parent):
    s = gp.scene
    s.add("loading_screen", name="Loading Screen", parent=parent, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("loading", loadi=ref("loading_indicator"), load=ref("loading_cover"), Loadingtext=ref("loading_text", "Text")),
        comp("LoadingScreen")])
    panel(s, "loading_cover", "loading_screen", name="Cover", color=(0.05, 0.08, 0.12, 1), active=False)
    label(s, "loading_text", "loading_cover", "0%", layout=at(0, -60, 300, 60), size=34, name="Percent")
    label(s, "loading_title", "loading_cover", "LOADING...", layout=at(0, 40, 500, 70), size=44, name="Title")
    image(s, "loading_indicator", "loading_cover", layout=at(0, -150, 80, 80), color=(1, 0.85, 0.2, 1),
          name="Indicator", active=False, extra=[comp("loadingIconRotator")])


# ---------------------------------------------------------------- the whole shared part

def build_gameplay(scene, kind="driving", env="day", buses=4, scene_index=2, music=True):
    """Builds the shared gameplay objects into `scene`; see the module docstring."""
    if kind not in ("driving", "parking"):
        raise ValueError("kind must be 'driving' or 'parking'")
    s = scene
    gp = Gameplay(scene, kind, env, scene_index)
    G = ref("gm", "GameManager")

    gm = comp("GameManager")
    gp.gm = gm
    # Field order of the scene file follows the script's declaration order; they are
    # filled below and by the caller, then sorted into place by finish_fields().
    for key in ("CUTSCENES", "levels", "parkingLevels", "FuelPumpsTriggers", "director", "lvl3CsPasengers",
                "lvl3DropPasengers", "prefabsToInstantiate", "carToPlay", "parkingBusToPlay", "firstTriggerCube",
                "firstTriggerCarPositionOnEachLevel", "SecondTriggerPositionOnEachLevel", "taxiStartPositions",
                "drivers", "busParkingStartPosition", "parkingLevelCompleteCube", "parkingPlanes", "sittedpassenger",
                "planeMaterials"):
        gm[key] = []
    s.add("gm", name="GameManager", components=[gm])
    gp.ids["gm"] = "gm"

    # Sounds of the level controller.
    s.add("sounds", name="Sounds", parent="gm")
    for field, clip, loop in SOUNDS:
        _sound(s, "sounds", "snd_" + field, clip, loop, name=field)
        gm[field] = ref("snd_" + field, "AudioSource")
    for n in (1, 2, 3):
        _sound(s, "sounds", "snd_horn%d" % n, "Horn%d" % n, name="horn%d" % n)
        gm["horn%d" % n] = ref("snd_horn%d" % n, "AudioSource")
        gm["hornClip%d" % n] = "Horn%d" % n
    _sound(s, "sounds", "snd_hornn", "Horn1", name="hornn")
    gm["hornn"] = ref("snd_hornn", "AudioSource")
    if music:
        s.add("music", name="Radio", tag="Background Music", components=[
            comp("AudioSource", loop=False, playOnAwake=False, volume=0.6),
            comp("MusicPlaylist", source=ref("music", "AudioSource"), loadFromResources=False, resourcePrefix="Music",
                 clips=["MusicRoad1", "MusicRoad2"])])
        gm["backgroundSound"] = ref("music", "AudioSource")

    # The clock, the fuel logic, the reward dispatch.
    s.add("clock", name="Level Clock", components=[
        comp("TimeManager", timer=ref("timer_text", "Text"), timeoutAudio=ref("snd_clock", "AudioSource"),
             TimeSlider=ref("timer_fill", "Image")),
        comp("LevelClock")])
    _sound(s, "clock", "snd_clock", "TimeOut", name="Time Out")
    gp.ids["clock"] = "clock"
    s.add("fuel_logic", name="Fuel", components=[
        comp("carRigidBody", loadingbar=ref("fuel_bar"), currentamount=150, speed=40,
             warinigpnl=ref("warning_panel"), fuelcash=ref("fuel_cash", "Text"), FuelPannal=ref("fuel_panel"))])
    s.add("rewards", name="Rewards", components=[comp("RewardTestingSystem")])

    # World root, poses root.
    gp.world = s.add("World", name="World")
    gp.ids["poses"] = s.add("Poses", name="Poses")

    # Environments.
    _environments(gp)

    # The buses.
    s.add("buses", name="Buses")
    for i in range(buses):
        gp.bus_ids.append(_bus(gp, i, "buses"))
    if buses >= 2:
        b1, b2 = gp.bus_ids[0], gp.bus_ids[1]
        s.add("bus_dresser", name="Bus Dresser", parent="buses", components=[comp(
            "CutomizationManagerGameply",
            busOneStickers=[ref("%s_sticker%d" % (b1, n)) for n in range(len(STICKERS))],
            busOneTextures=["BusSkinCity", "BusSkinSea", "BusSkinForest"],
            busOneFlags=["FlagGreen", "FlagRed", "FlagBlue"], busOneWhiteTexture="BusOneWhite",
            busOnePaints=[vec(*c) for c in PAINTS], flags="BusOneFlag", flags1="BusTwoFlag",
            flagObject=ref(b1 + "_flag"), busOneMaterial="BusOneBody", busTwoMaterial="BusTwoBody",
            busTwoWhiteTexture="BusTwoWhite", busTwoflagObject=ref(b2 + "_flag"), busTwoFlagsMaterial="BusTwoFlag",
            busTwoStickers=[ref("%s_sticker%d" % (b2, n)) for n in range(len(STICKERS))],
            busTwoTextures=["BusSkinCity", "BusSkinSea", "BusSkinForest"])])
    gm["carToPlay"] = [ref(b) for b in gp.bus_ids]
    if kind == "parking":
        gm["parkingBusToPlay"] = [ref(b) for b in gp.bus_ids]
    gm["sittedpassenger"] = [ref(b + "_seated") for b in gp.bus_ids]
    gm["lvl3CsPasengers"] = [ref(b + "_lvl3cs") for b in gp.bus_ids]
    # Templates of the sparkle shown over the bus at a "pick" marker: kept under an
    # inactive root, so only their copies show.
    s.add("effect_templates", name="Effect Templates", active=False)
    for n, c in enumerate([(1, 0.85, 0.2, 1), (0.3, 0.9, 1, 1), (1, 0.4, 0.8, 1)]):
        tid = "pick_effect%d" % n
        s.add(tid, name="Pick-up Sparkle %d" % (n + 1), parent="effect_templates", components=[
            renderer("Sphere", (1.5, 1.5, 1.5), c),
            comp("ParticleSystem", duration=1.5, loop=False, emissionRate=40, startLifetime=1, startSpeed=3,
                 startSize=0.25, startColor=vec(*c), maxParticles=60),
            comp("AudioSource", clip="TollCoins", playOnAwake=True)])
        gm["prefabsToInstantiate"].append(ref(tid))

    # The driving camera rig: the rig carries the VehicleCamera, its first child's first
    # child the camera with its draw distances.
    s.add("drvCamera", name="Driving Camera", components=[comp("VehicleCamera", tpsDistance=14, tpsHeight=5.5)])
    s.add("drvCamera_pivot", name="Pivot", parent="drvCamera")
    s.add("drvCamera_cam", name="Main Camera", parent="drvCamera_pivot", components=[
        comp("Camera", depth=0, farClipPlane=900, fieldOfView=60, backgroundColor=_sky(env)),
        comp("differentCameraFar"), comp("AudioListener")])
    s.add("headlights", name="Head Lights", parent="drvCamera", pos=(0, -3, 16), active=False,
          components=[renderer("Box", (6, 0.1, 14), (1, 1, 0.75, 0.25))])
    s.add("parking_headlights", name="Parking Head Lights", parent="drvCamera", pos=(0, -3, 12), active=False,
          components=[renderer("Box", (5, 0.1, 10), (1, 1, 0.75, 0.25))])
    # Keyboard focus for the window's panels.
    s.add("event_system", name="EventSystem", components=[comp("EventSystem")])
    # What the driver hears of the traffic round the bus: a wide volume that rides with the
    # camera rig (not on the bus, whose body would hear every marker it reaches).
    s.add("traffic_ears", name="Traffic Ears", parent="drvCamera", pos=(0, -3, 14),
          components=[box_collider((26, 8, 60), trigger=True), comp("TrafficPassBy")])
    gm["drvCamera"] = ref("drvCamera")
    gm["HeadLights"] = ref("headlights")
    gm["ParkingHeadlights"] = ref("parking_headlights")

    # The game canvas (with the vehicle package's mobile controls): driving controls and
    # the dashboard panels. Hidden until the opening hands the bus over.
    s.add("game_canvas", name="Game Canvas", active=False, components=[
        comp("Canvas", sortingOrder=5), comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("MobileControls")])
    gm["canvas"] = ref("game_canvas")
    panels = group(s, "drvcanvaspanels", "game_canvas", name="Dashboard Panels")
    gm["drvcanvaspanels"] = ref(panels)
    _controls(gp, "game_canvas")
    _dashboard(gp, panels)
    _cabin_buttons(gp, panels)
    if kind == "driving":
        hud_guide.build(s, panels)

    # The HUD canvas: every panel.
    gp.hud = canvas(s, "HUD", name="HUD", order=10)
    _panels(gp, "HUD")
    gm["timerPanel"] = ref("timer_panel")

    # Ads and loading on top of everything.
    canvas(s, "overlay", name="Overlay", order=40)
    _ads_loading_panel(gp, "overlay")
    _loading_screen(gp, "overlay")

    gm["passengersReactions"] = list(PASSENGER_REACTIONS)
    return gp


def _sky(env):
    return {"day": vec(0.55, 0.75, 0.95, 1), "night": vec(0.02, 0.03, 0.08, 1),
            "beach": vec(0.6, 0.85, 1.0, 1)}.get(env, vec(0.55, 0.75, 0.95, 1))


def _environments(gp):
    """DayEnv, SnowEnv and NightEnv: what each mode adds to the world (the level start picks one)."""
    s = gp.scene
    gm = gp.gm
    env = gp.env
    if env in ("day", "beach"):
        s.add("DayEnv", name="Day Environment", active=False)
        s.add("sun", name="Sun", parent="DayEnv", pos=(400, 350, 900), components=[
            renderer("Sphere", (60, 60, 60), (1, 0.95, 0.6, 1)), comp("Light", color=vec(1, 0.96, 0.88, 1), intensity=1)])
        for n in range(6):
            s.add("cloud%d" % n, name="Cloud", parent="DayEnv", pos=(-600 + n * 260, 220 + (n % 3) * 30, 500 - (n % 2) * 900),
                  components=[renderer("Box", (90, 18, 40), (1, 1, 1, 0.9))])
        gm["DayEnv"] = ref("DayEnv")
    if env == "day":
        s.add("SnowEnv", name="Snow Environment", active=False)
        # A driving scene lays its snow cover over its road network's ground (drive_scene.py).
        if gp.kind != "driving":
            s.add("snow_cover", name="Snow Cover", parent="SnowEnv", pos=(-600, 0.02, -400),
                  components=[renderer("Plane", (2600, 1, 2600), (0.93, 0.95, 1.0, 1))])
        s.add("snow_fall", name="Snowfall", parent="SnowEnv", pos=(0, 40, 0), components=[
            comp("ParticleSystem", loop=True, emissionRate=80, startLifetime=6, startSpeed=2, startSize=0.2,
                 startColor=vec(1, 1, 1, 0.9), maxParticles=400)])
        # A pale winter sun, in place of the day's.
        s.add("snow_sun", name="Winter Sun", parent="SnowEnv", pos=(400, 250, 900),
              components=[comp("Light", color=vec(0.9, 0.94, 1, 1), intensity=0.9)])
        gm["SnowEnv"] = ref("SnowEnv")
        s.add("snow_in_cam", name="Snow In Camera", parent="SnowEnv", pos=(0, 20, 0), active=False, components=[
            comp("ParticleSystem", loop=True, emissionRate=50, startLifetime=3, startSpeed=2, startSize=0.15,
                 startColor=vec(1, 1, 1, 0.8), maxParticles=200)])
        gm["SnowInCam"] = ref("snow_in_cam")
    if env == "night":
        s.add("NightEnv", name="Night Environment", active=False)
        s.add("moon", name="Moon", parent="NightEnv", pos=(-300, 300, 800), components=[
            renderer("Sphere", (40, 40, 40), (0.9, 0.9, 1.0, 1)), comp("Light", color=vec(0.55, 0.65, 1, 1), intensity=0.2)])
        s.add("night_dark", name="Night Sky", parent="NightEnv", pos=(-600, 500, -400),
              components=[renderer("Plane", (3000, 1, 3000), (0.02, 0.03, 0.08, 1))])
        gm["NightEnv"] = ref("NightEnv")


def finish_fields(gp):
    """Writes the GameManager's fields in the script's declaration order (stable files)."""
    order = GM_FIELD_ORDER
    g = gp.gm
    ordered = {"type": "GameManager"}
    for k in order:
        if k in g and g[k] is not None:
            ordered[k] = g[k]
    for k in g:
        if k not in ordered:
            raise KeyError("GameManager has no field %r" % k)
    g.clear()
    g.update(ordered)
    return gp


GM_FIELD_ORDER = [
    "customLevels", "deleteAllPreferences", "levelToPlay", "parkingLevelToPlay", "typeToPlay", "modeToPlay",
    "carsToPlay", "numberOfLevelsCompleted", "carsc", "csrsourc", "ambucsrsourc", "SnowInCam", "NightEnv", "DayEnv",
    "SnowEnv", "cahllanPanel", "FadePanel", "CUTSCENES", "levels", "parkingLevels", "FuelPumpsTriggers", "HandOnStart",
    "director", "lvl3CsPasengers", "lvl3DropPasengers", "prefabsToInstantiate", "carToPlay", "parkingBusToPlay",
    "firstTriggerCube", "firstTriggerCarPositionOnEachLevel", "SecondTriggerPositionOnEachLevel", "taxiStartPositions",
    "drivers", "busParkingStartPosition", "parkingLevelCompleteCube", "parkingPlanes", "sittedpassenger",
    "parkingLevelCompleteSlot", "planeMaterials", "controllableButtonsToAssign", "drvcanvas", "drvcanvaspanels",
    "resetbutton", "drvCamera", "canvas", "drvControls", "controllableButtonsLeft", "controllableButtonsRight",
    "steeringModeLeft", "steeringModeRight", "mobileDrag", "adssssss", "levelCompleteInnterPanel", "multipliersPanel",
    "passengersReactions", "levelCompletePanel", "startGameObjectivePanel", "onFirstTriggerObjectivePanel",
    "onSecondTriggerObjectivePanel", "levelFailedPanel", "nextLevelButton", "pausePanel", "adsLoadingScreen", "adsText",
    "doubleRewardPanel", "innerPanelOnLevelComplete", "modeCompleteScreen", "rateUsPanel", "passengersReactionPanel",
    "tunnelMessagePanel", "livesPanel", "settingsPanel", "levelFailed60SecondPanel", "timerPanel", "levelNumberText",
    "levelRewardText", "totalCashOnLevelComplete", "newLevelRewardText", "totalCashTextOnDoubleRewardPanel",
    "passengersReactionText", "livesText", "heartHalfDim", "heartFullDim", "colorAfterGivenLife", "liveHeart",
    "wariningPAnnal", "UpperPanel", "LevelFixedRewardText", "RemainingTimeText", "CurrentXRewardButton", "LeftMbg",
    "RightMbg", "radioButton", "horns", "selectedRightDrivePanel", "unselectedRightDrivePanel",
    "unselectedLeftDrivePanel", "selectedLeftDrivePanel", "selectedArrows", "UnselectedArrows", "unSelectedSteering",
    "selectedSteering", "volumeSlider", "fxSlider", "horn1", "horn2", "horn3", "hornn", "hornClip1", "hornClip2",
    "hornClip3", "HeadLights", "HeadLightbutton", "ParkingHeadlights", "StartEngineImage", "StartEngineText",
    "carcolliision", "buttonclick", "busArrived", "thisBusIsGoing", "arrivedAtDestination", "greatTurn",
    "backgroundSound", "pressureBrake", "busReverseSound", "indicator", "busDoorOpen", "busDoorClose", "childerenYay",
    "trafficCarPassBySound", "trafficBusPassBySound", "trafficInWorld", "spikesSound", "isLevelFailed", "panelShown",
    "tunnelPanelShown", "isCollided", "backCameraShown", "levelbool", "levelTimeReward", "noOfCharactersClimbed",
    "randomNumberForDrivers", "randomNumberForPassengersReactions", "lives", "completebool", "failbool", "pausebool",
    "restartbool", "homebool", "nextbool",
]
