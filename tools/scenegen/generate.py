#!/usr/bin/env python3
"""Writes the game's content from its descriptions in tools/scenegen/.

Every module in tools/scenegen/scenes/ defines OUTPUT (a path under content/, e.g.
"scenes/boot.json") and build(), which answers a scenelib.Scene (or, for files that
are not scenes, a string). Generated files are checked in; `--check` compares them
with what the descriptions give now and fails if any differs, which is how the tests
prove the checked-in content is current.

    tools/scenegen/generate.py            # rewrite content/
    tools/scenegen/generate.py --check    # exit 1 if content/ is stale
    tools/scenegen/generate.py --out DIR  # write into DIR instead
"""

import argparse
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)


def modules():
    folder = os.path.join(HERE, "scenes")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py") or name.startswith("_"):
            continue
        spec = importlib.util.spec_from_file_location("scenegen_" + name[:-3], os.path.join(folder, name))
        mod = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mod)
        if hasattr(mod, "OUTPUT") and hasattr(mod, "build"):
            yield mod


def render(mod):
    out = mod.build()
    return out if isinstance(out, str) else out.to_json()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(ROOT, "content"), help="content folder to write (default: content/)")
    ap.add_argument("--check", action="store_true", help="only compare; exit 1 if anything differs")
    args = ap.parse_args()
    stale = []
    for mod in modules():
        text = render(mod)
        path = os.path.join(args.out, mod.OUTPUT)
        current = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                current = f.read()
        if current == text:
            continue
        if args.check:
            stale.append(mod.OUTPUT)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote", os.path.relpath(path, ROOT))
    if stale:
        for s in stale:
            print("stale: content/%s (run tools/scenegen/generate.py)" % s, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
