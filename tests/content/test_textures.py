"""The shipped textures: every name the window looks up is in textures.json, every file is a
PNG with power-of-two sides, the liveries are side views of the bus, the textures that repeat
tile without a seam, and the folder stays small.

PNGs are read here with the standard library only (the painter's numpy and Pillow are not
needed to check its output); when they are there, the painter is run again and must write the
same bytes as the checked-in files."""

import importlib.util
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
TEXTURES = os.path.join(ROOT, "content", "textures")
PAINTER = os.path.join(ROOT, "tools", "textures", "make_textures.py")

GROUND_AND_WALLS = [
    "asphalt", "lane_paint", "pavement", "kerb", "grass", "field", "sand", "wet_sand", "snow", "sea",
    "facade_brick", "facade_plaster", "facade_office", "facade_shop", "roof", "wood", "concrete",
]
LIVERIES = ["BusOneWhite", "BusTwoWhite", "BusSkinCity", "BusSkinSea", "BusSkinForest"]
ALIASES = {"Asphalt": "asphalt", "Grass": "grass", "Sand": "sand"}
MAX_FOLDER_BYTES = 6 * 1024 * 1024


def read_png(path):
    """(width, height, channels, rows): 8-bit grey/RGB/RGBA, not interlaced; rows are bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, ctype, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(ctype)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit, non-interlaced grey/RGB/RGBA is read here")
    raw = zlib.decompress(b"".join(idat))
    stride, bpp = width * channels, channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def seam_excess(width, height, channels, rows):
    """How much worse the wrap-round seams are than the picture's ordinary neighbours: the mean
    difference across the left/right and top/bottom seams, each over the mean difference of
    neighbouring columns (rows) inside the picture. About 1 for a seamless texture."""
    def mean_diff(a, b):
        return sum(abs(x - y) for x, y in zip(a, b)) / len(a)

    def column(x):
        return bytes(v for r in rows for v in r[x * channels:(x + 1) * channels])

    cols = [column(x) for x in range(width)]
    inner_x = sum(mean_diff(cols[i], cols[i + 1]) for i in range(width - 1)) / (width - 1)
    inner_y = sum(mean_diff(rows[i], rows[i + 1]) for i in range(height - 1)) / (height - 1)
    seam_x = mean_diff(cols[-1], cols[0])
    seam_y = mean_diff(rows[-1], rows[0])
    # A level of difference or two is noise, whatever the picture's own grain.
    return max((seam_x + 1) / (inner_x + 1), (seam_y + 1) / (inner_y + 1))


SEAM_LIMIT = 2.0


def catalogue():
    with open(os.path.join(TEXTURES, "textures.json")) as f:
        return json.load(f)


class TextureFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.doc = catalogue()
        cls.entries = cls.doc["textures"]
        cls.images = {}
        for name, entry in cls.entries.items():
            if entry["file"] not in cls.images:
                cls.images[entry["file"]] = read_png(os.path.join(TEXTURES, entry["file"]))

    def test_every_name_is_there_with_its_mapping(self):
        self.assertEqual(self.doc["format"], 1)
        for name in GROUND_AND_WALLS:
            with self.subTest(name=name):
                entry = self.entries[name]
                self.assertEqual(entry.get("mapping", "metres"), "metres")
                self.assertEqual(len(entry["metres"]), 2)
                self.assertTrue(all(m > 0 for m in entry["metres"]))
        for name in LIVERIES:
            with self.subTest(name=name):
                self.assertEqual(self.entries[name]["mapping"], "uv")
        for alias, target in ALIASES.items():
            with self.subTest(alias=alias):
                self.assertEqual(self.entries[alias], self.entries[target])
        # A facade repeats once per 3 m bay: one window and one storey each.
        for name in GROUND_AND_WALLS:
            if name.startswith("facade_"):
                self.assertEqual(self.entries[name]["metres"], [3, 3], name)

    def test_files_are_power_of_two_pngs(self):
        for name, entry in self.entries.items():
            with self.subTest(name=name):
                self.assertEqual(os.path.basename(entry["file"]), entry["file"])
                width, height, channels, _ = self.images[entry["file"]]
                for side in (width, height):
                    self.assertIn(side, (256, 512, 1024))
                self.assertIn(channels, (3, 4))
        for name in LIVERIES:
            width, height, _, _ = self.images[self.entries[name]["file"]]
            self.assertEqual((width, height), (1024, 256), name)

    def test_liveries_are_light_so_the_paint_shows(self):
        for name in LIVERIES:
            with self.subTest(name=name):
                width, height, channels, rows = self.images[self.entries[name]["file"]]
                total = sum(sum(r) for r in rows) / (width * height * channels)
                self.assertGreater(total, 200)

    def test_repeating_textures_tile_without_seams(self):
        for name in GROUND_AND_WALLS:
            with self.subTest(name=name):
                excess = seam_excess(*self.images[self.entries[name]["file"]])
                self.assertLess(excess, SEAM_LIMIT)

    def test_folder_stays_small(self):
        total = sum(os.path.getsize(os.path.join(TEXTURES, f)) for f in os.listdir(TEXTURES))
        self.assertLess(total, MAX_FOLDER_BYTES)
        # Nothing in the folder that the catalogue does not name.
        named = {e["file"] for e in self.entries.values()} | {"textures.json"}
        self.assertEqual(set(os.listdir(TEXTURES)), named)


class SeamMeasureTest(unittest.TestCase):
    """The seam measure itself, on small pictures made here."""

    def picture(self, value):
        size = 64
        rows = [bytes(v for x in range(size) for v in [value(x, y)] * 3) for y in range(size)]
        return size, size, 3, rows

    def test_a_ramp_has_a_seam_and_a_wave_has_none(self):
        import math
        cases = [
            ("ramp across", lambda x, y: x * 4, False),
            ("ramp down", lambda x, y: 255 - y * 4, False),
            ("whole waves", lambda x, y: int(127 + 100 * math.sin(2 * math.pi * (3 * x + 2 * y) / 64)), True),
            ("cut off wave", lambda x, y: int(127 + 100 * math.sin(2 * math.pi * 2.25 * x / 64)), False),
            ("flat", lambda x, y: 90, True),
        ]
        for label, value, seamless in cases:
            with self.subTest(label):
                self.assertEqual(seam_excess(*self.picture(value)) < SEAM_LIMIT, seamless)


@unittest.skipUnless(importlib.util.find_spec("numpy") and importlib.util.find_spec("PIL"),
                     "the painter's numpy and Pillow are not installed")
class PainterIsCurrentTest(unittest.TestCase):
    def test_painting_again_writes_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, PAINTER, "--out", out], check=True)
            self.assertEqual(sorted(os.listdir(out)), sorted(os.listdir(TEXTURES)))
            for name in os.listdir(out):
                with open(os.path.join(out, name), "rb") as a, open(os.path.join(TEXTURES, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name} differs: run {PAINTER}")


if __name__ == "__main__":
    unittest.main()
