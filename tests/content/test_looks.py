"""The looks the generated scenes ask the window for: every model and texture they name is
one the content has, and every box a model is drawn in has the model's own proportions (the
window fits a model to its box, so a box of other proportions stretches it)."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
CONTENT = os.path.join(ROOT, "content")
sys.path.insert(0, os.path.join(ROOT, "tools", "scenegen"))

from looks import MODELS, TEXTURES  # noqa: E402
from scenelib import instances, renderer  # noqa: E402

# How far a box's proportions may stray from its model's (per axis, as a share).
SLACK = 0.03
# Flat panels the scenes narrow to the opening they fill (never widen).
NARROWED = {"bus_door": 2}


def scenes():
    """Every generated scene and resource (resources are scenes made at run time)."""
    for sub in ("scenes", "resources"):
        folder = os.path.join(CONTENT, sub)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".json"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    yield "%s/%s" % (sub, name), json.load(f)


def scales(scene):
    """Each object's scale through its parents (axis by axis; the scenes scale no turned parent)."""
    by_id = {o["id"]: o for o in scene["objects"]}
    out = {}

    def of(oid):
        if oid not in out:
            o = by_id[oid]
            own = o.get("scale", [1, 1, 1])
            up = of(o["parent"]) if "parent" in o else (1, 1, 1)
            out[oid] = tuple(a * b for a, b in zip(own, up))
        return out[oid]

    for oid in by_id:
        of(oid)
    return out


def looks(scene):
    """(where, model, texture, [boxes]) of every renderer and scenery component in the scene."""
    sc = scales(scene)
    for o in scene["objects"]:
        for c in o.get("components", ()):
            if c["type"] == "Renderer":
                size = c.get("size", [1, 1, 1])
                yield o["id"], c.get("model"), c.get("texture"), [tuple(v * s for v, s in zip(size, sc[o["id"]]))]
            elif c["type"] == "SceneryInstances":
                v = c["instances"]
                palette = c["palette"]
                boxes = [tuple(v[i + 4:i + 7]) for i in range(0, len(v), 8) if palette[int(v[i + 7])][3] > 0]
                yield o["id"], c.get("model"), c.get("texture"), boxes


def stretch(box, nominal):
    """How far apart the box's scale factors over the model's are, as a share of the largest."""
    k = [b / n for b, n in zip(box, nominal)]
    return (max(k) - min(k)) / max(k)


def catalogue(name):
    path = os.path.join(CONTENT, name)
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class SceneLooksTest(unittest.TestCase):
    def test_models_are_known_and_drawn_in_their_proportions(self):
        used = set()
        for name, scene in scenes():
            bad = []
            for where, model, _, boxes in looks(scene):
                if not model:
                    continue
                used.add(model)
                if model not in MODELS:
                    bad.append((where, model, "unknown"))
                    continue
                nominal = MODELS[model]
                if model in NARROWED:
                    axis = NARROWED[model]
                    if any(b[axis] > nominal[axis] + 0.01 for b in boxes):
                        bad.append((where, model, "wider than the model"))
                    boxes = [b[:axis] + (nominal[axis],) + b[axis + 1:] for b in boxes]
                worst = max((stretch(b, nominal) for b in boxes), default=0.0)
                if worst > SLACK:
                    bad.append((where, model, round(worst, 3)))
            with self.subTest(scene=name):
                self.assertEqual(bad, [])
        # The scenes draw buses, traffic, people and scenery with models.
        for model in ("bus0", "bus_wheel", "car_sedan", "traffic_bus", "person_woman", "tree_broad", "lamp_post"):
            self.assertIn(model, used)

    def test_textures_are_known(self):
        shipped = catalogue(os.path.join("textures", "textures.json"))
        for name, scene in scenes():
            named = {texture for _, _, texture, _ in looks(scene) if texture}
            with self.subTest(scene=name):
                self.assertEqual(sorted(named - TEXTURES), [])
                if shipped is not None:
                    self.assertEqual(sorted(named - set(shipped["textures"])), [])

    def test_the_models_table_matches_the_shipped_models(self):
        shipped = catalogue(os.path.join("models", "models.json"))
        if shipped is None:
            self.skipTest("no content/models/models.json")
        models = shipped["models"]
        for model, size in sorted(MODELS.items()):
            with self.subTest(model=model):
                self.assertIn(model, models)
                got = models[model]["size"]
                self.assertTrue(all(abs(g - s) <= 0.02 * s + 0.01 for g, s in zip(got, size)), (got, size))


class WriterTest(unittest.TestCase):
    def test_looks_are_written_only_when_given(self):
        cases = [
            (dict(), {}),
            (dict(model="bench"), {"model": "bench"}),
            (dict(texture="asphalt", emissive=True), {"texture": "asphalt", "emissive": True}),
            (dict(model="", texture=None, emissive=False), {}),
        ]
        keys = ("model", "texture", "emissive")
        for given, want in cases:
            with self.subTest(given=given):
                r = renderer("Box", (1, 2, 3), (1, 1, 1, 1), **given)
                self.assertEqual({k: r[k] for k in keys if k in r}, want)
                i = instances("Box", [(1, 1, 1, 1)], [(0, 0, 0, 0, 1, 1, 1, 0)], **given)
                self.assertEqual({k: i[k] for k in keys if k in i}, want)

    def test_lamp_light_is_written_and_refused_below_zero(self):
        item = [(0, 3.5, 0, 90, 0.6, 7, 1.8, 0)]
        self.assertEqual(instances("Box", [(1, 1, 1, 1)], item, model="lamp_post", light=14)["light"], 14)
        self.assertNotIn("light", instances("Box", [(1, 1, 1, 1)], item))
        with self.assertRaises(ValueError):
            instances("Box", [(1, 1, 1, 1)], item, light=-1)


if __name__ == "__main__":
    unittest.main()
