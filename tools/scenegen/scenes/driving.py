"""Scene 2: the driving levels of the Day and Snow modes."""

from drive_scene import build_drive_scene
from levels_drive import DRIVING, DRIVING_OPENINGS

OUTPUT = "scenes/driving.json"


def build():
    return build_drive_scene("driving", DRIVING, "day", 2, openings=DRIVING_OPENINGS)
