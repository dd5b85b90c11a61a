"""Resource "preobs": road-side props a level can add on request."""

from looks import MODELS, model_box
from scenelib import Scene, renderer

OUTPUT = "resources/preobs.json"


def build():
    s = Scene("preobs")
    s.add("props", name="Road Props")
    # The bench model, 2 m long, turned to run along x.
    bench = model_box("bench", 2.0 / MODELS["bench"][2])
    for n in range(8):
        s.add("bench%d" % n, name="Bench", parent="props", pos=(-400 + n * 60, bench[1] / 2, 330), rot=(0, 90, 0),
              components=[renderer("Box", bench, (0.5, 0.35, 0.2, 1), model="bench")])
        s.add("bin%d" % n, name="Litter Bin", parent="props", pos=(-397 + n * 60, 0.5, 330),
              components=[renderer("Cylinder", (0.6, 1, 0.6), (0.2, 0.5, 0.25, 1))])
    return s
