"""Builds the game's models into content/models/ (GLB files and models.json).

    blender -b --factory-startup --python tools/models/build.py -- [--out DIR] [NAMES...]

With no names every model is rebuilt; with names only those, and models.json keeps the other
entries. A model that is over its budget (triangles or bytes) or whose bounding box is off its
nominal size by more than 2% on any axis is not written (its last good file and entry stay):
the script says why and exits 1. --out writes into DIR instead of content/models/ (to compare
a fresh build with the checked-in files).
"""

import json
import os
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kit  # noqa: E402
import buses  # noqa: E402
import vehicles  # noqa: E402
import people  # noqa: E402
import scenery  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "content", "models"))

# What a model of each kind may cost: (triangles, bytes of its GLB file).
BUDGETS = {
    "bus": (8000, 600000),
    "car": (3000, 250000),
    "traffic_bus": (6000, 500000),
    "person": (1500, 150000),
    "wheel": (600, 60000),
    "prop": (1000, 120000),
    "tree": (800, 100000),
    "tree_lod": (150, 100000),
    "far_car": (400, 60000),
    "far_bus": (600, 100000),
}
FOLDER_BUDGET = 8000000  # bytes, every file of content/models together

TOLERANCE = 0.02  # how far a bounding box may be off its nominal size, per axis


def _registry():
    """name -> (builder, budget kind, animate, nominal size (x width, y height, z length in
    the engine's axes), lod name, lod distance)."""
    reg = {}
    for module in (buses, vehicles, people, scenery):
        for name, spec in module.MODELS.items():
            builder, kind, animate, size = spec[:4]
            lod, lod_distance = (spec[4], spec[5]) if len(spec) > 4 else ("", 0)
            reg[name] = (builder, kind, animate, size, lod, lod_distance)
    return reg


def build_one(name, spec, problems, out=OUT):
    builder, kind, animate, size, lod, lod_distance = spec
    kit.new_scene()
    made = builder() or {}
    side_view = made.get("side_view")
    if made.get("fit"):
        # organic shapes are drawn by eye and then stretched onto their nominal box
        lo, hi, _ = kit.measure()
        kit.scale_all((size[0] / (hi[0] - lo[0]), size[2] / (hi[1] - lo[1]), size[1] / (hi[2] - lo[2])))
    for obj in list(kit.bpy.context.scene.objects):
        if obj.type == "MESH":
            kit.finish_uvs(obj, side_view=side_view)
    lo, hi, tris = kit.measure()
    # Blender's (x, y, z) extents are the engine's (width, length, height).
    got = (hi[0] - lo[0], hi[2] - lo[2], hi[1] - lo[1])
    budget_tris, budget_bytes = BUDGETS[kind]
    why = []
    for axis, want, have in zip("xyz", size, got):
        if abs(have - want) > TOLERANCE * want:
            why.append("%s size %.3f m, nominal %.3f m" % (axis, have, want))
    if tris > budget_tris:
        why.append("%d triangles, budget %d" % (tris, budget_tris))
    fd, tmp = tempfile.mkstemp(suffix=".glb")
    os.close(fd)
    kit.export_glb(tmp)
    with open(tmp, "rb") as f:
        data = f.read()
    os.unlink(tmp)
    if len(data) > budget_bytes:
        why.append("%d bytes, budget %d" % (len(data), budget_bytes))
    if why:
        problems.append("%s: %s" % (name, "; ".join(why)))
        return None
    with open(os.path.join(out, name + ".glb"), "wb") as f:
        f.write(data)
    return {"file": name + ".glb", "triangles": tris, "bytes": len(data), "budgetTriangles": budget_tris,
            "budgetBytes": budget_bytes, "size": [round(v, 3) for v in got], "animate": animate, "lod": lod,
            "lodDistance": lod_distance}


def main(argv):
    out = OUT
    if argv[:1] == ["--out"] and len(argv) >= 2:
        out, argv = os.path.abspath(argv[1]), argv[2:]
    reg = _registry()
    names = argv or sorted(reg)
    unknown = [n for n in names if n not in reg]
    if unknown:
        print("build.py: unknown models: %s" % ", ".join(unknown))
        return 1
    os.makedirs(out, exist_ok=True)
    index_path = os.path.join(out, "models.json")
    # A refused model keeps its last good file and entry; names no longer built drop out.
    entries = {}
    if os.path.exists(index_path):
        with open(index_path) as f:
            entries = {k: v for k, v in json.load(f).get("models", {}).items() if k in reg}
    problems = []
    for name in names:
        entry = build_one(name, reg[name], problems, out)
        if entry is not None:
            entries[name] = entry
            print("build.py: %-16s %5d triangles %7d bytes" % (name, entry["triangles"], entry["bytes"]))
    missing_lods = [e["lod"] for e in entries.values() if e["lod"] and e["lod"] not in entries]
    if missing_lods:
        problems.append("lod models not built: %s" % ", ".join(sorted(set(missing_lods))))
    total = sum(os.path.getsize(os.path.join(out, e["file"])) for e in entries.values()
                if os.path.exists(os.path.join(out, e["file"])))
    if total > FOLDER_BUDGET:
        problems.append("the folder holds %d bytes, budget %d" % (total, FOLDER_BUDGET))
    with open(index_path, "w") as f:
        # one model a line, in name order
        lines = ["  %s: %s" % (json.dumps(k), json.dumps(entries[k])) for k in sorted(entries)]
        f.write('{"format": 1,\n "models": {\n' + ",\n".join(lines) + "\n }}\n")
    for p in problems:
        print("build.py: REFUSED %s" % p)
    return 1 if problems else 0


if __name__ == "__main__":
    # Blender ends with status 0 whatever a script does, so the status is set here: 1 for a
    # refused model and for any error on the way.
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    try:
        code = main(args)
    except Exception:
        traceback.print_exc()
        code = 1
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(code)
