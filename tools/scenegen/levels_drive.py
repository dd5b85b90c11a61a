"""The driving levels of the day/snow, night and beach scenes (see routes.py for the format).

Every level is a route through its scene's road network: a start pose in the bus's lane on
a straight stretch, the turns it takes at the junctions it meets (straight on wherever the
list has run out) and `length`, the metres from the start pose to the destination stop,
the one number to tune a level's driving time by. The pick-up stop is STOP metres ahead of
the start, so a bus driven straight from the start with the pedal down for a few seconds
rolls into it. Everything else on the way is placed by its share of the way from the
pick-up stop to the destination (0 at the pick-up stop, 1 at the destination) and moved to
the nearest stretch of road with room for it; the order of the things on the way is kept.

The lengths are tuned on the autopilot's drives (`drive route` at its city pace): about
140 s of driving each, so that whatever clock the level draws (180 to 239 s) a careful
driver finishes with a fifth to a half of 180 s left; where the level's clock is short,
its route is too. Harder levels bring more things on the way rather than longer drives.

The fifth level (index 4) of every scene is the check-post route: it runs west along the
road z = -626 (its bus lane z = -623) through the fixed point where the check post hands
the bus back (-868, 2.4, -623, facing west), then turns north at x = -1143.4 past the
patrol car's fixed point (-1146.4, 0.431, -470.3). Its things on the way stand at fixed
distances in metres (`metres=True`), so that the check post sits where the bus comes back.
"""

STOP = 55  # distance of every pick-up stop from the start pose


# The check-post route, shared by the three scenes: the bus lane runs 3 m north of the road's
# centre line z = -626; the post at 250 m hands the bus back at 268 m (x = -868).
CHECK_POST_START = (-600.0, -623.0)
CHECK_POST_PATROL = (-1146.4, 0.431, -470.3)


def check_post_level(name, length, extra=(), opening=False):
    return dict(
        name=name, opening=opening, start=CHECK_POST_START, heading=-90, turns=["right", "right"],
        length=length, metres=True, stop=STOP, riders=2, leavers=2,
        along=[("challan", 150), ("post", 250), ("fuel", 330), ("toll", 420, 35), ("waypoint", 0)] + list(extra))


def level(name, start, heading, turns, length, along, **more):
    return dict(name=name, start=start, heading=heading, turns=turns, length=length, stop=STOP,
                riders=more.pop("riders", 2), leavers=more.pop("leavers", 2), along=along, **more)


DRIVING = [
    level("Market Street", (-197, -69), 0, ["straight", "left"], 1460,
          [("pick", 0.26), ("traffic", 0.54, 2), ("walker", 0.77)]),
    level("River Road", (3, -69), 0, ["left", "left"], 1190,
          [("accident", 0.23), ("fuel", 0.66), ("traffic", 0.83, 2, "Mixed")]),
    level("Old Town Loop", (253, -69), 0, ["left", "left", "straight", "left"], 1210,
          [("snow", 0.23), ("toll", 0.33, 30), ("tunnel", 0.67, 40)], pick="lvl3trig", riders=3),
    level("Harbour Drive", (503, -69), 0, ["left", "right", "left"], 1250,
          [("gate", 0.23), ("traffic", 0.37, 3), ("fuel", 0.72), ("pick", 0.86)]),
    check_post_level("Check Post Highway", 1040),
    level("Hill Pass", (-1497, 235), 0, ["right", "left"], 1190,
          [("toll", 0.25, 50), ("accident", 0.43), ("tunnel", 0.64, 60)], pick="lvl3trig"),
    level("Suburbs", (-1460, -203), 90, ["left", "left"], 1375,
          [("anim", 0.23), ("walker", 0.79), ("traffic", 0.87, 2), ("barrier", 0.96)], drop=0.49, depot=0.85),
    level("Ring Road", (-1503, -1140), 180, ["left", "left"], 1080,
          [("fuel", 0.17), ("traffic", 0.38, 2), ("toll", 0.51, 40), ("spikes", 0.69), ("tyre", 0.77)]),
    level("Airport Link", (-516.4, -1303), 90, ["left", "left"], 1410,
          [("train", 0.22), ("tunnel", 0.58, 50), ("traffic", 0.76, 2, "Bus"), ("pick", 0.91)], pick="lvl3trig"),
    level("Grand Terminal", (103, -767), 0, ["left", "right"], 1190,
          [("toll", 0.19, 60), ("accident", 0.34), ("fuel", 0.58), ("gate", 0.73), ("barrier", 0.94)],
          riders=3, leavers=3),
]

NIGHT = [
    level("Neon Avenue", (-197, -149), 0, ["straight", "left"], 1470,
          [("pick", 0.23), ("traffic", 0.44, 2), ("accident", 0.64)]),
    level("Moonlit Bridge", (3, -149), 0, ["left", "right"], 1050,
          [("toll", 0.27, 25), ("fuel", 0.71), ("traffic", 0.84, 2)]),
    level("Night Market", (253, -149), 0, ["right", "left"], 1410,
          [("anim", 0.33), ("tunnel", 0.65, 40), ("walker", 0.86)], pick="lvl3trig", riders=3),
    level("Dockside", (503, -149), 0, ["left", "straight", "right", "straight", "right"], 1280,
          [("gate", 0.19), ("spikes", 0.4), ("fuel", 0.72), ("traffic", 0.86, 2, "Mixed")]),
    check_post_level("Midnight Check Post", 1020),
    level("Tunnel Express", (-1497, 235), 0, ["right", "left"], 1170,
          [("tunnel", 0.19, 80), ("toll", 0.71, 45), ("accident", 0.86)], pick="lvl3trig"),
    level("Sleeping Suburb", (-1460, -203), 90, ["left", "left"], 1375,
          [("walker", 0.28), ("pick", 0.74), ("barrier", 0.96)], drop=0.49, depot=0.85),
    level("Orbital", (-1503, -1140), 180, ["left", "left"], 1110,
          [("fuel", 0.14), ("toll", 0.52, 40), ("tyre", 0.7), ("traffic", 0.82, 2)]),
    level("Red-eye Shuttle", (-516.4, -1303), 90, ["left", "left"], 1410,
          [("train", 0.25), ("tunnel", 0.59, 50), ("pick", 0.91)], pick="lvl3trig"),
    level("Last Bus Home", (103, -767), 0, ["left", "straight", "right"], 1170,
          [("toll", 0.19, 60), ("accident", 0.36), ("fuel", 0.59), ("gate", 0.77), ("barrier", 0.94)],
          riders=3, leavers=3),
]

BEACH = [
    level("Palm Promenade", (-197, -66), 0, ["straight", "left"], 1370,
          [("pumpkin", 0.28), ("mover", 0.44), ("pick", 0.69)], opening=True),
    level("Surf Point", (3, -69), 0, ["left", "left"], 1240,
          [("fuel", 0.27), ("traffic", 0.67, 2), ("walker", 0.84)], opening=True),
    level("Lighthouse Loop", (253, -66), 0, ["left", "left"], 1140,
          [("toll", 0.3, 30), ("pumpkin", 0.65), ("mover", 0.75)], opening=True, pick="lvl3trig", riders=3),
    level("Coral Bay", (503, -66), 0, ["left", "straight", "left"], 1230,
          [("anim", 0.19), ("accident", 0.4), ("fuel", 0.72)], opening=True),
    check_post_level("Coast Guard Post", 1020, opening=True),
    level("Dune Road", (-1503, 116), 180, ["left", "right"], 1110,
          [("toll", 0.25, 50), ("pumpkin", 0.43), ("tunnel", 0.64, 50)], pick="lvl3trig"),
    level("Pier Shuttle", (-1460, -203), 90, ["left", "right"], 1380,
          [("mover", 0.23), ("walker", 0.79), ("barrier", 0.96)], drop=0.49, depot=0.85),
    level("Sunset Ring", (-1503, -1140), 180, ["left", "left"], 1080,
          [("fuel", 0.17), ("traffic", 0.38, 2), ("toll", 0.51, 40), ("gate", 0.71)]),
    level("Harbour Ferry Road", (-516.4, -1303), 90, ["left", "left"], 1410,
          [("pick", 0.22), ("accident", 0.58), ("spikes", 0.79)], pick="lvl3trig"),
    level("Resort Terminal", (103, -767), 0, ["right", "left"], 1120,
          [("toll", 0.19, 60), ("fuel", 0.58), ("pumpkin", 0.73), ("barrier", 0.94)], riders=3, leavers=3),
]

# Which openings the level start plays (levels 0 to 4 of modes 0 to 3); "car" marks the
# openings with the scripted car that SkipCs fast-forwards (Day/Snow level 1, Night level 0).
DRIVING_OPENINGS = ["plain", "car", "plain", "slow", "plain"]
NIGHT_OPENINGS = ["car", "plain", "plain", "slow", "plain"]
