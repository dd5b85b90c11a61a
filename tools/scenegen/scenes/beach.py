"""Scene 6: the beach driving levels (mode 4), opened by each level's cut-scene manager."""

from drive_scene import build_drive_scene
from levels_drive import BEACH

OUTPUT = "scenes/beach.json"


def build():
    return build_drive_scene("beach", BEACH, "beach", 6, mode_kind="beach", levelbool=True)
