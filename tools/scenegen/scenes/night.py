"""Scene 4: the night driving levels (mode 3)."""

from drive_scene import build_drive_scene
from levels_drive import NIGHT, NIGHT_OPENINGS

OUTPUT = "scenes/night.json"


def build():
    return build_drive_scene("night", NIGHT, "night", 4, openings=NIGHT_OPENINGS)
