"""Resources the driving levels create by name: "RigidProbs" (light probes over the
roads, made by the night level start and eight seconds into each level) and "preobs"
(road-side props, made on request)."""

from scenelib import Scene, comp, renderer

OUTPUT = "resources/RigidProbs.json"


def build():
    s = Scene("RigidProbs")
    s.add("probes", name="Light Probes")
    for n in range(6):
        s.add("probe%d" % n, name="Probe %d" % (n + 1), parent="probes", pos=(-600 + n * 240, 8, -400),
              components=[comp("Animator", states=[{"name": "Sample", "length": 1, "loop": True}],
                               defaultState="Sample")])
    return s
