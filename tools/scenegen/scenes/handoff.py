"""Scene 5: the hand-off between the menu and the driving scene. It holds nothing but the
component that loads the driving scene a moment after it appears."""

from scenelib import Scene, comp

OUTPUT = "scenes/handoff.json"


def build():
    s = Scene("handoff")
    s.add("handoff", name="Hand-off", components=[comp("loadFromdummyscene")])
    return s
