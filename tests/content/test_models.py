"""The shipped models: every model the scenes name is in models.json at the size the scenes give
its renderer, with the nodes the game moves; far models are cheap models of their own; the
garage buses' wheel arches sit at their drives' axles; and where Blender is installed, a fresh
build writes the checked-in bytes. (Loading every file and keeping the budgets is the model
loader's own check, models.budgets.)

GLB files are read here with the standard library only."""

import ast
import json
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
MODELS = os.path.join(ROOT, "content", "models")
BUILD = os.path.join(ROOT, "tools", "models", "build.py")
GAMEPLAY = os.path.join(ROOT, "tools", "scenegen", "gameplay.py")

CAR = (1.9, 1.5, 4.3)
BUS = (2.6, 2.9, 11.0)
ADULT = (0.55, 1.7, 0.55)
# name -> (size x, y, z in metres, animate)
NOMINAL = {
    **{"bus%d" % i: (BUS, "vehicle") for i in range(7)},
    "bus_wheel": ((1.0, 0.35, 1.0), "wheel"),
    "bus_door": ((0.06, 2.4, 1.3), "door"),
    "car_sedan": (CAR, "vehicle"), "car_hatch": (CAR, "vehicle"), "car_suv": (CAR, "vehicle"),
    "car_taxi": (CAR, "vehicle"), "van": (CAR, "vehicle"),
    "traffic_bus": ((2.6, 3.2, 11.0), "vehicle"),
    "person_man": (ADULT, "walker"), "person_woman": (ADULT, "walker"),
    "person_child": ((0.45, 1.2, 0.45), "walker"),
    "tree_broad": ((4.0, 7.0, 4.0), ""), "tree_broad_lod1": ((4.0, 7.0, 4.0), ""),
    "tree_pine": ((3.0, 8.0, 3.0), ""), "tree_pine_lod1": ((3.0, 8.0, 3.0), ""),
    "palm": ((3.5, 8.0, 3.5), ""), "palm_lod1": ((3.5, 8.0, 3.5), ""),
    "lamp_post": ((0.6, 7.0, 1.8), ""), "bench": ((0.6, 0.9, 1.8), ""), "shelter": ((1.6, 2.6, 7.0), ""),
    "stop_sign": ((0.6, 2.8, 0.12), ""), "fuel_pump": ((0.8, 1.9, 0.5), ""), "toll_booth": ((2.5, 3.0, 3.0), ""),
    "barrier": ((0.4, 1.2, 4.0), ""), "cone": ((0.4, 0.7, 0.4), ""), "parked_car": ((1.9, 1.5, 4.4), ""),
    "beach_hut": ((3.0, 2.8, 3.0), ""), "umbrella": ((2.4, 2.4, 2.4), ""),
    "car_sedan_lod1": (CAR, ""), "car_hatch_lod1": (CAR, ""), "car_suv_lod1": (CAR, ""), "car_taxi_lod1": (CAR, ""),
    "van_lod1": (CAR, ""), "parked_car_lod1": ((1.9, 1.5, 4.4), ""), "traffic_bus_lod1": ((2.6, 3.2, 11.0), ""),
}
# Models drawn as a cheaper model of their own far away; trees' far models are at most 150
# triangles, every far model at most half its near one.
FAR = ["tree_broad", "tree_pine", "palm", "car_sedan", "car_hatch", "car_suv", "car_taxi", "van", "parked_car",
       "traffic_bus"]
TREES = {"tree_broad", "tree_pine", "palm"}
TOLERANCE = 0.02
# The nodes the game moves, by the model's animate kind (models that carry them).
MOVING = {
    "walker": {"leg_l", "leg_r", "arm_l", "arm_r"},
    "wheeled": {"steer_fl", "steer_fr", "wheel_rl", "wheel_rr"},
    "door": {"door_front", "door_rear"},
}
WHEELED = ["car_sedan", "car_hatch", "car_suv", "car_taxi", "van", "traffic_bus"]


def catalog():
    with open(os.path.join(MODELS, "models.json")) as f:
        return json.load(f)


def read_glb(path):
    """(the glTF JSON, the binary chunk) of a .glb file."""
    with open(path, "rb") as f:
        data = f.read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    assert magic == b"glTF" and version == 2 and length == len(data), path
    json_len, json_type = struct.unpack_from("<I4s", data, 12)
    assert json_type == b"JSON", path
    gltf = json.loads(data[20:20 + json_len])
    bin_len, bin_type = struct.unpack_from("<I4s", data, 20 + json_len)
    assert bin_type == b"BIN\0", path
    start = 28 + json_len
    return gltf, data[start:start + bin_len]


def positions(gltf, blob, accessor):
    a = gltf["accessors"][accessor]
    view = gltf["bufferViews"][a["bufferView"]]
    assert a["type"] == "VEC3" and a["componentType"] == 5126
    base = view.get("byteOffset", 0) + a.get("byteOffset", 0)
    stride = view.get("byteStride", 12)
    return [struct.unpack_from("<3f", blob, base + i * stride) for i in range(a["count"])]


def node_translations(gltf):
    return {n.get("name", ""): n.get("translation", [0.0, 0.0, 0.0]) for n in gltf["nodes"]}


def material_points(gltf, blob, material_name):
    """Every vertex (in the file's space, with its node's translation) of the primitives with
    that material."""
    out = []
    for node in gltf["nodes"]:
        if "mesh" not in node:
            continue
        t = node.get("translation", [0.0, 0.0, 0.0])
        for prim in gltf["meshes"][node["mesh"]]["primitives"]:
            mat = gltf["materials"][prim["material"]]["name"] if "material" in prim else ""
            if mat == material_name:
                out += [(x + t[0], y + t[1], z + t[2]) for x, y, z in positions(gltf, blob, prim["attributes"]["POSITION"])]
    return out


def bus_axles():
    """(front axle, rear axle) of each garage bus in metres ahead of its pivot."""
    with open(GAMEPLAY) as f:
        tree = ast.parse(f.read())
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "BUS_DRIVES" for t in node.targets):
            return [(row[5] - row[6], -row[6]) for row in ast.literal_eval(node.value)]
    raise AssertionError("BUS_DRIVES not found")


class ModelCatalogTest(unittest.TestCase):
    def test_every_model_at_its_nominal_size(self):
        models = catalog()["models"]
        self.assertEqual(set(NOMINAL), set(models))
        for name, (size, animate) in NOMINAL.items():
            with self.subTest(name):
                entry = models[name]
                self.assertEqual(entry["animate"], animate)
                for axis, want, have in zip("xyz", size, entry["size"]):
                    self.assertLessEqual(abs(have - want), TOLERANCE * want, "%s: %s axis" % (name, axis))
                self.assertTrue(os.path.isfile(os.path.join(MODELS, entry["file"])), entry["file"])

    def test_far_models_are_cheap_models_of_their_own(self):
        models = catalog()["models"]
        lods = {name: e for name, e in models.items() if e["lod"]}
        self.assertEqual(set(FAR), set(lods))
        for name, entry in lods.items():
            with self.subTest(name):
                far = models[entry["lod"]]
                self.assertGreater(entry["lodDistance"], 0)
                if name in TREES:
                    self.assertLessEqual(far["triangles"], 150)
                self.assertLessEqual(2 * far["triangles"], entry["triangles"])
                for near_size, far_size in zip(entry["size"], far["size"]):
                    self.assertAlmostEqual(near_size, far_size, delta=0.01)
                self.assertEqual(far["lod"], "")
                self.assertEqual(far["animate"], "")

    def test_moving_parts_are_named_nodes(self):
        models = catalog()["models"]
        for name, entry in models.items():
            with self.subTest(name):
                gltf, _ = read_glb(os.path.join(MODELS, entry["file"]))
                nodes = set(node_translations(gltf))
                want = (MOVING["wheeled"] if name in WHEELED else MOVING["walker"] if entry["animate"] == "walker"
                        else MOVING["door"] if entry["animate"] == "door" else set())
                moving = {n for n in nodes if n.startswith(("wheel_", "steer_", "door", "leg_", "arm_"))}
                self.assertEqual(want, moving)

    def test_wheels_stand_on_the_ground_at_the_corners(self):
        # a wheel node's origin is its axle: one radius over the model's lowest point, left
        # wheels at +x in the file (the engine's -x after its mirror), the fronts ahead (+z)
        for name in WHEELED:
            with self.subTest(name):
                gltf, blob = read_glb(os.path.join(MODELS, name + ".glb"))
                t = node_translations(gltf)
                tyres = material_points(gltf, blob, "Tyre")
                low = min(p[1] for p in tyres)
                for node in MOVING["wheeled"]:
                    x, y, z = t[node]
                    mine = [p for p in tyres if abs(p[2] - z) < 0.6 and (p[0] > 0) == (x > 0)]
                    radius = max(p[1] for p in mine) - y
                    self.assertAlmostEqual(y - low, radius, delta=0.01)
                    self.assertEqual(x > 0, node.endswith("l"))
                    self.assertEqual(z > 0, node.startswith("steer_"))

    def test_bus_arches_at_their_axles(self):
        # the arches are the only dark cut-outs ("Underside") of a body; their middles along
        # the bus are where the wheels of that bus's drive stand
        for index, (front, rear) in enumerate(bus_axles()):
            with self.subTest(bus=index):
                gltf, blob = read_glb(os.path.join(MODELS, "bus%d.glb" % index))
                zs = [p[2] for p in material_points(gltf, blob, "Underside")]
                ahead = [z for z in zs if z > 0]
                behind = [z for z in zs if z <= 0]
                self.assertAlmostEqual((min(ahead) + max(ahead)) / 2, front, delta=0.05)
                self.assertAlmostEqual((min(behind) + max(behind)) / 2, rear, delta=0.05)


@unittest.skipUnless(shutil.which("blender"), "the models are rebuilt only where Blender is installed")
class FreshBuildTest(unittest.TestCase):
    def test_a_fresh_build_writes_the_shipped_bytes(self):
        # Blender's Python takes its standard library from beside the first python3 on PATH:
        # put Blender's own folder (the system's python3) first, ahead of a private
        # interpreter that has no numpy for the export
        blender = shutil.which("blender")
        env = dict(os.environ)
        env["PATH"] = os.path.dirname(blender) + os.pathsep + env.get("PATH", "")
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([blender, "-b", "--factory-startup", "--python", BUILD, "--", "--out", out],
                                 capture_output=True, text=True, env=env)
            self.assertEqual(run.returncode, 0, run.stdout[-2000:] + run.stderr[-2000:])
            built = sorted(os.listdir(out))
            self.assertEqual(sorted(os.listdir(MODELS)), built)
            for name in built:
                with open(os.path.join(out, name), "rb") as a, open(os.path.join(MODELS, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(), "%s differs from a fresh build" % name)


if __name__ == "__main__":
    unittest.main()
