"""The driving levels of the day/snow, night and beach scenes (see routes.py for the format).

Every level starts at its start pose on a straight stretch: the pick-up stop is STOP metres
ahead, so a bus driven straight from the start with the pedal down for a few seconds
rolls into it. The fifth level (index 4) of every scene is the check-post route: its road
runs west along the line z = -623 through the fixed point where the check post hands the
bus back (-868, 2.4, -623, facing west), then turns north past the patrol car's fixed
point (-1146.4, 0.431, -470.3).
"""

STOP = 55  # distance of every pick-up stop from the start pose

# The check-post route, shared by the three scenes: the centre line runs 3 m south of the
# bus's lane, and the corner sits so that the oncoming lane of the north road passes the
# patrol car's point.
CHECK_POST_START = (-600.0, -626.0)
CHECK_POST_WEST = 543.4  # x from -600 to -1143.4


def check_post_level(name, scenery, extra=(), opening=False):
    return dict(
        name=name, scenery=scenery, opening=opening, start=CHECK_POST_START, heading=-90,
        legs=[(CHECK_POST_WEST, 90), (260, 0)],
        stop=STOP, dest=CHECK_POST_WEST + 110, riders=2, leavers=2,
        along=[("challan", 150), ("post", 250), ("fuel", 330), ("toll", 420, 35), ("waypoint", CHECK_POST_WEST + 156.3)]
        + list(extra))


DRIVING = [
    dict(name="Market Street", scenery="town", start=(-200, 300), heading=0, legs=[(260, 0)],
         stop=STOP, dest=230, riders=2, leavers=2,
         along=[("pick", 100), ("traffic", 150, 2), ("walker", 190)]),
    dict(name="River Road", scenery="town", start=(0, 300), heading=0, legs=[(160, 90), (160, 0)],
         stop=STOP, dest=290, riders=2, leavers=2,
         along=[("accident", 110), ("fuel", 210), ("traffic", 250, 2, "Mixed")]),
    dict(name="Old Town Loop", scenery="town", start=(250, 300), heading=0, legs=[(130, 90), (100, -90), (140, 0)],
         stop=STOP, pick="lvl3trig", dest=340, riders=3, leavers=2,
         along=[("toll", 150, 30), ("tunnel", 245, 40), ("snow", 120)]),
    dict(name="Harbour Drive", scenery="town", start=(500, -300), heading=0, legs=[(200, -90), (170, 0)],
         stop=STOP, dest=340, riders=2, leavers=2,
         along=[("gate", 120), ("traffic", 160, 3), ("fuel", 260), ("pick", 300)]),
    check_post_level("Check Post Highway", "town"),
    dict(name="Hill Pass", scenery="country", start=(-1500, 400), heading=90, legs=[(250, -90), (170, 0)],
         stop=STOP, pick="lvl3trig", dest=390, riders=2, leavers=2,
         along=[("toll", 140, 50), ("tunnel", 270, 60), ("accident", 200)]),
    dict(name="Suburbs", scenery="town", start=(-1500, -200), heading=90, legs=[(320, 0)],
         stop=STOP, drop=170, dest=290, depot=255, riders=2, leavers=2,
         along=[("anim", 110), ("walker", 240), ("traffic", 260, 2), ("barrier", 280)]),
    dict(name="Ring Road", scenery="town", start=(-1500, -1000), heading=0, legs=[(150, 90), (200, 90), (120, 0)],
         stop=STOP, dest=440, riders=2, leavers=2,
         along=[("fuel", 120), ("toll", 250, 40), ("spikes", 320), ("tyre", 350), ("traffic", 200, 2)]),
    dict(name="Airport Link", scenery="country", start=(-400, -1300), heading=90, legs=[(200, -90), (220, 0)],
         stop=STOP, pick="lvl3trig", dest=390, riders=2, leavers=2,
         along=[("train", 130), ("tunnel", 250, 50), ("traffic", 310, 2, "Bus"), ("pick", 360)]),
    dict(name="Grand Terminal", scenery="town", start=(100, -1000), heading=0, legs=[(200, 90), (220, 0)],
         stop=STOP, dest=390, riders=3, leavers=3,
         along=[("toll", 120, 60), ("accident", 170), ("fuel", 250), ("gate", 300), ("barrier", 370)]),
]

NIGHT = [
    dict(name="Neon Avenue", scenery="night", start=(-200, 300), heading=0, legs=[(280, 0)],
         stop=STOP, dest=250, riders=2, leavers=2,
         along=[("traffic", 140, 2), ("pick", 100), ("accident", 180)]),
    dict(name="Moonlit Bridge", scenery="night", start=(0, 300), heading=0, legs=[(170, 90), (170, 0)],
         stop=STOP, dest=300, riders=2, leavers=2,
         along=[("toll", 120, 25), ("fuel", 230), ("traffic", 260, 2)]),
    dict(name="Night Market", scenery="night", start=(250, 300), heading=0, legs=[(120, 90), (110, -90), (140, 0)],
         stop=STOP, pick="lvl3trig", dest=340, riders=3, leavers=2,
         along=[("anim", 150), ("tunnel", 240, 40), ("walker", 300)]),
    dict(name="Dockside", scenery="night", start=(500, -300), heading=0, legs=[(210, -90), (160, 0)],
         stop=STOP, dest=340, riders=2, leavers=2,
         along=[("gate", 110), ("spikes", 170), ("fuel", 260), ("traffic", 300, 2, "Mixed")]),
    check_post_level("Midnight Check Post", "night"),
    dict(name="Tunnel Express", scenery="night", start=(-1500, 400), heading=90, legs=[(260, -90), (170, 0)],
         stop=STOP, pick="lvl3trig", dest=400, riders=2, leavers=2,
         along=[("tunnel", 120, 80), ("toll", 300, 45), ("accident", 350)]),
    dict(name="Sleeping Suburb", scenery="night", start=(-1500, -200), heading=90, legs=[(320, 0)],
         stop=STOP, drop=170, dest=290, depot=255, riders=2, leavers=2,
         along=[("walker", 120), ("barrier", 280), ("pick", 230)]),
    dict(name="Orbital", scenery="night", start=(-1500, -1000), heading=0, legs=[(160, 90), (200, 90), (120, 0)],
         stop=STOP, dest=450, riders=2, leavers=2,
         along=[("fuel", 110), ("toll", 260, 40), ("tyre", 330), ("traffic", 380, 2)]),
    dict(name="Red-eye Shuttle", scenery="night", start=(-400, -1300), heading=90, legs=[(200, -90), (230, 0)],
         stop=STOP, pick="lvl3trig", dest=400, riders=2, leavers=2,
         along=[("train", 140), ("tunnel", 260, 50), ("pick", 370)]),
    dict(name="Last Bus Home", scenery="night", start=(100, -1000), heading=0, legs=[(210, 90), (220, 0)],
         stop=STOP, dest=400, riders=3, leavers=3,
         along=[("toll", 120, 60), ("accident", 180), ("fuel", 260), ("gate", 320), ("barrier", 380)]),
]

BEACH = [
    dict(name="Palm Promenade", scenery="beach", opening=True, start=(-200, 300), heading=0, legs=[(280, 0)],
         stop=STOP, dest=250, riders=2, leavers=2,
         along=[("pumpkin", 110), ("mover", 140), ("pick", 190)]),
    dict(name="Surf Point", scenery="beach", opening=True, start=(0, 300), heading=0, legs=[(170, 90), (170, 0)],
         stop=STOP, dest=300, riders=2, leavers=2,
         along=[("fuel", 120), ("traffic", 220, 2), ("walker", 260)]),
    dict(name="Lighthouse Loop", scenery="beach", opening=True, start=(250, 300), heading=0,
         legs=[(130, 90), (100, -90), (140, 0)], stop=STOP, pick="lvl3trig", dest=340, riders=3, leavers=2,
         along=[("toll", 140, 30), ("pumpkin", 240), ("mover", 270)]),
    dict(name="Coral Bay", scenery="beach", opening=True, start=(500, -300), heading=0, legs=[(200, -90), (170, 0)],
         stop=STOP, dest=340, riders=2, leavers=2,
         along=[("anim", 110), ("accident", 170), ("fuel", 260)]),
    check_post_level("Coast Guard Post", "beach", opening=True),
    dict(name="Dune Road", scenery="beach", start=(-1500, 400), heading=90, legs=[(250, -90), (170, 0)],
         stop=STOP, pick="lvl3trig", dest=390, riders=2, leavers=2,
         along=[("toll", 140, 50), ("tunnel", 270, 50), ("pumpkin", 200)]),
    dict(name="Pier Shuttle", scenery="beach", start=(-1500, -200), heading=90, legs=[(320, 0)],
         stop=STOP, drop=170, dest=290, depot=255, riders=2, leavers=2,
         along=[("mover", 110), ("walker", 240), ("barrier", 280)]),
    dict(name="Sunset Ring", scenery="beach", start=(-1500, -1000), heading=0, legs=[(150, 90), (200, 90), (120, 0)],
         stop=STOP, dest=440, riders=2, leavers=2,
         along=[("fuel", 120), ("toll", 250, 40), ("gate", 330), ("traffic", 200, 2)]),
    dict(name="Harbour Ferry Road", scenery="beach", start=(-400, -1300), heading=90, legs=[(200, -90), (220, 0)],
         stop=STOP, pick="lvl3trig", dest=390, riders=2, leavers=2,
         along=[("pick", 130), ("accident", 250), ("spikes", 320)]),
    dict(name="Resort Terminal", scenery="beach", start=(100, -1000), heading=0, legs=[(200, 90), (220, 0)],
         stop=STOP, dest=390, riders=3, leavers=3,
         along=[("toll", 120, 60), ("fuel", 250), ("pumpkin", 300), ("barrier", 370)]),
]

# Which openings the level start plays (levels 0 to 4 of modes 0 to 3); "car" marks the
# openings with the scripted car that SkipCs fast-forwards (Day/Snow level 1, Night level 0).
DRIVING_OPENINGS = ["plain", "car", "plain", "slow", "plain"]
NIGHT_OPENINGS = ["car", "plain", "plain", "slow", "plain"]
