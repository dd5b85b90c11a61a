"""Resource "preobs": road-side props a level can add on request."""

from scenelib import Scene, renderer

OUTPUT = "resources/preobs.json"


def build():
    s = Scene("preobs")
    s.add("props", name="Road Props")
    for n in range(8):
        s.add("bench%d" % n, name="Bench", parent="props", pos=(-400 + n * 60, 0.4, 330),
              components=[renderer("Box", (2, 0.8, 0.6), (0.5, 0.35, 0.2, 1))])
        s.add("bin%d" % n, name="Litter Bin", parent="props", pos=(-397 + n * 60, 0.5, 330),
              components=[renderer("Cylinder", (0.6, 1, 0.6), (0.2, 0.5, 0.25, 1))])
    return s
