"""Sounds, sprites and materials of the gameplay scenes (driving, night, beach, parking)."""

import json

OUTPUT = "assets/gameplay.json"

CLIPS = [
    ("BusCrash", 0.6, "crash"), ("LevelClick", 0.06, "click"), ("BusArrived", 1.5, "voice"),
    ("ThisBusIsGoing", 2.0, "voice"), ("ArrivedAtDestination", 2.0, "voice"), ("GreatTurn", 1.2, "voice"),
    ("PressureBrake", 0.8, "brake"), ("ReverseBeep", 0.5, "beep"), ("IndicatorTick", 0.5, "tick"),
    ("DoorOpen", 0.7, "door"), ("DoorClose", 0.7, "door"), ("ChildrenYay", 1.5, "reward"),
    ("CarPassBy", 1.2, "engine"), ("BusPassBy", 1.5, "engine"), ("TrafficHum", 2.5, "engine"),
    ("Spikes", 0.5, "crash"), ("TyreThump", 0.35, "crash"), ("Horn1", 0.8, "horn"), ("Horn2", 1.0, "horn"),
    ("Horn3", 1.3, "horn"),
    ("BusEngine", 2.0, "engine"), ("TimeOut", 1.0, "beep"), ("TollCoins", 0.45, "coin"),
    ("MusicRoad1", 95.0, "music"), ("MusicRoad2", 110.0, "music"), ("CutsceneCar", 3.0, "engine"),
    ("Siren", 2.0, "horn"), ("CrowdChatter", 3.0, "voice"),
]

SPRITES = [
    ("IndicatorOn", [0.2, 1.0, 0.3, 1]), ("IndicatorOff", [0.25, 0.25, 0.25, 1]),
]

TEXTURES = [
    ("Asphalt", [0.22, 0.22, 0.24]), ("Grass", [0.3, 0.55, 0.25]), ("Sand", [0.93, 0.85, 0.6]),
    # What the bus dresser puts on buses one and two: plain white bodies for a paint colour,
    # body skins, flags.
    ("BusOneWhite", [1, 1, 1]), ("BusTwoWhite", [1, 1, 1]),
    ("BusSkinCity", [0.95, 0.6, 0.15]), ("BusSkinSea", [0.2, 0.6, 0.75]), ("BusSkinForest", [0.25, 0.5, 0.3]),
    ("FlagGreen", [0.1, 0.55, 0.25]), ("FlagRed", [0.8, 0.15, 0.15]), ("FlagBlue", [0.15, 0.3, 0.8]),
]

MATERIALS = [
    ("RoadAsphalt", [1, 1, 1], "Asphalt"), ("GroundGrass", [1, 1, 1], "Grass"), ("GroundSand", [1, 1, 1], "Sand"),
    # The bodies and flags of buses one and two, as authored (the dresser changes them).
    ("BusOneBody", [0.95, 0.75, 0.1], "BusOneWhite"), ("BusTwoBody", [0.15, 0.45, 0.85], "BusTwoWhite"),
    ("BusOneFlag", [1, 1, 1], "FlagGreen"), ("BusTwoFlag", [1, 1, 1], "FlagGreen"),
]


def build():
    doc = {
        "format": 1,
        "textures": [{"name": n, "color": c} for n, c in TEXTURES],
        "sprites": [{"name": n, "color": c} for n, c in SPRITES],
        "audioClips": [{"name": n, "length": l, "sound": k} for n, l, k in CLIPS],
        "materials": [{"name": n, "color": c, "mainTexture": t} for n, c, t in MATERIALS],
    }
    return json.dumps(doc, indent=1) + "\n"
