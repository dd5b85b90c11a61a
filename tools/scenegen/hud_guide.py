"""The driving screen's way-finding and speedometer: the route guide (the next turn with
its arrow, the next stop, a small map of the route round the bus) and the speed and
gear read-out. Both sit on the game canvas, so they show while the player drives.

    import hud_guide
    hud_guide.build(scene, parent)     # parent: a full-screen group of the game canvas

The RouteGuide finds the active level's LevelRoute by itself; the Speedometer reads the
player's bus. Places are on the 1280 x 720 reference canvas and keep off the cabin
buttons (both top corners and the left column), the top bar and the dashboard under it
(top middle), the pedals, arrows and wheel (both bottom corners) and the road ahead of
the bus: the map beside the road on the left, the turn, the speed and the stop in one
strip along the bottom, over the back of the bus. While a keyboard or a pad drives, the
touch controls hide and the speed moves from the strip onto a dial in the lower right
corner, where the pedals were.
"""

from scenelib import STRETCH, comp, group, label, ref, rect, vec

# The map: left of the road, right of the cabin buttons' column.
MAP_CENTRE = (214, -292)    # from the top left corner
MAP_SIZE = 164
MAP_SPAN = 420              # metres across the map
# The bottom strip: the turn left of the speedometer, the stop right of it.
STRIP_Y = 34
TURN_X, STOP_X = -192, 192
STRIP_W = 244
PANEL_BG = (0.05, 0.07, 0.1, 0.72)
MAP_BG = (0.12, 0.16, 0.14, 0.85)
ROUTE_COLOR = (0.25, 0.6, 1, 1)
ARROW_COLOR = (1, 0.85, 0.2, 1)
STOP_COLOR = (0.2, 0.9, 1, 1)
TEXT_SIZE = 17
DIAL_SIZE = 190
NEEDLE_COLOR = (1, 0.45, 0.15, 1)


def _backing(scene, obj_id, parent, layout, color, name, extra=()):
    """A flat backing that lets the pointer through to what is under it."""
    return scene.add(obj_id, name=name, parent=parent, components=[
        rect(**layout), comp("Image", color=vec(*color), raycastTarget=False)] + list(extra))


def build(scene, parent):
    """Adds the route guide and the speedometer under `parent`; answers their ids."""
    s = scene
    g = s.add("route_guide", name="Route Guide", parent=parent, components=[
        rect(**STRETCH),
        comp("RouteGuide", panel=ref("guide_panel"), turnText=ref("guide_turn_t", "Text"),
             stopText=ref("guide_stop_t", "Text"), turnArrow=ref("guide_arrow", "MapView"),
             map=ref("guide_map", "MapView"))])
    # Shown by the guide while a level's route is followed.
    panel = group(s, "guide_panel", g, name="Guide Panel", layout=STRETCH, active=False)

    # The next turn: its arrow and its words.
    turn = _backing(s, "guide_turn", panel, dict(anchor_min=(0.5, 0), pos=(TURN_X, STRIP_Y), size=(STRIP_W, 52)),
                    PANEL_BG, "Next Turn")
    s.add("guide_arrow", name="Turn Arrow", parent=turn, components=[
        rect(anchor_min=(0, 0.5), pos=(26, 0), size=(44, 44)),
        comp("MapView", lineWidth=0,
             markers=[{"position": [0, 0], "color": vec(*ARROW_COLOR), "size": 40, "arrow": True, "heading": 0}])])
    label(s, "guide_turn_t", turn, "", layout=dict(anchor_min=(0, 0.5), pos=(52 + (STRIP_W - 56) / 2, 0),
                                                   size=(STRIP_W - 56, 50)),
          size=TEXT_SIZE, name="Words", align="MiddleLeft")
    # The next stop.
    stop = _backing(s, "guide_stop", panel, dict(anchor_min=(0.5, 0), pos=(STOP_X, STRIP_Y), size=(STRIP_W, 52)),
                    PANEL_BG, "Next Stop")
    s.add("guide_stop_dot", name="Stop Mark", parent=stop, components=[
        rect(anchor_min=(0, 0.5), pos=(20, 0), size=(20, 20)),
        comp("MapView", lineWidth=0, markers=[{"position": [0, 0], "color": vec(*STOP_COLOR), "size": 14}])])
    label(s, "guide_stop_t", stop, "", layout=dict(anchor_min=(0, 0.5), pos=(36 + (STRIP_W - 40) / 2, 0),
                                                   size=(STRIP_W - 40, 50)),
          size=TEXT_SIZE, name="Words", align="MiddleLeft")
    # The map: the route, the bus (an arrow, the map turned so that it points up) and the
    # next stop.
    _backing(s, "guide_map", panel, dict(anchor_min=(0, 1), pos=MAP_CENTRE, size=(MAP_SIZE, MAP_SIZE)), MAP_BG,
             "Map", extra=[comp("MapView", span=MAP_SPAN, lineWidth=5, lineColor=vec(*ROUTE_COLOR))])

    meter = _backing(s, "speedometer", parent, dict(anchor_min=(0.5, 0), pos=(0, STRIP_Y), size=(132, 52)),
                     PANEL_BG, "Speedometer", extra=[
                         comp("Speedometer", text=ref("speedometer_t", "Text"),
                              gearText=ref("speedometer_gear", "Text"), dial=ref("speed_dial", "SpeedDial")),
                         comp("TouchOnly")])
    label(s, "speedometer_t", meter, "0 km/h", layout=dict(anchor_min=(0, 0.5), pos=(44, 0), size=(84, 48)),
          size=22, name="Speed", align="MiddleRight")
    gear = _backing(s, "speedometer_gear_bg", meter, dict(anchor_min=(1, 0.5), pos=(-24, 0), size=(38, 42)),
                    (0.2, 0.22, 0.26, 1), "Gear Box")
    label(s, "speedometer_gear", gear, "1", layout=STRETCH, size=24, name="Gear", color=ARROW_COLOR)
    # The dial of the keyboard and the pad, in the pedals' corner.
    s.add("speed_dial", name="Speed Dial", parent=parent, components=[
        rect(anchor_min=(1, 0), pos=(-DIAL_SIZE / 2 - 16, DIAL_SIZE / 2 + 16), size=(DIAL_SIZE, DIAL_SIZE)),
        comp("SpeedDial", maxValue=120, majorStep=20, minorStep=10, needleColor=vec(*NEEDLE_COLOR)),
        comp("TouchOnly", keysOnly=True)])
    return g, meter
