#!/usr/bin/env python3
"""Paints the game's textures: content/textures/*.png and content/textures/textures.json.

    tools/textures/make_textures.py              # rewrite content/textures/
    tools/textures/make_textures.py --out DIR    # write into DIR instead
    tools/textures/make_textures.py --sheet PNG  # also a contact sheet, each texture 3x3 tiled

Everything is drawn with numpy from seeded noise, so two runs write the same bytes. Noise is
made periodic (white noise filtered in the frequency domain), and every pattern repeats a whole
number of times across its image, so the textures that repeat tile without seams.

Index:
  noise helpers ........ rng_for, blur_noise, fbm, smoothstep, cells
  ground ............... asphalt, lane_paint, pavement, kerb, grass, field, sand, wet_sand,
                         snow, sea, concrete
  buildings ............ window_bay (shared by the facades), facade_brick, facade_plaster,
                         facade_office, facade_shop, roof, wood
  liveries ............. livery (one side view per look): BusOneWhite, BusTwoWhite,
                         BusSkinCity, BusSkinSea, BusSkinForest
  catalogue ............ TEXTURES (name -> painter, size, metres), ALIASES, main()
"""

import argparse
import json
import os
import zlib

try:
    import numpy as np
    from PIL import Image
except ImportError as e:  # the painter's own needs; nothing else in the build uses them
    raise SystemExit(f"make_textures.py needs numpy and Pillow (python3-numpy, python3-pil): {e}")

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "content", "textures")


# ---------------------------------------------------------------------------------------------
# Noise helpers. Arrays are float, rows top to bottom; colours are (h, w, 3) in 0..1.

def rng_for(name):
    return np.random.default_rng(zlib.crc32(name.encode()))


def blur_noise(rng, h, w, sx, sy=None):
    """White noise blurred by a Gaussian of sx (across) and sy (down) pixels, wrapped at the
    edges (the blur is done on the frequency grid, which is periodic), without its slowest
    waves; unit deviation."""
    sy = sx if sy is None else sy
    white = rng.standard_normal((h, w))
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.fftfreq(w)[None, :]
    gain = np.exp(-2.0 * np.pi ** 2 * ((sx * fx) ** 2 + (sy * fy) ** 2))
    # Waves of only a cycle or two across the whole picture would show as a pattern where
    # the texture repeats: they are damped.
    cycles = np.hypot(fx * w, fy * h)
    gain = gain * (1 - np.exp(-((cycles / 2.0) ** 2)))
    out = np.real(np.fft.ifft2(np.fft.fft2(white) * gain))
    return out / (out.std() + 1e-9)


def fbm(rng, h, w, scales, aniso=1.0):
    """A sum of blurred noises, one per (sigma px, weight); aniso stretches them across."""
    total = np.zeros((h, w))
    for sigma, weight in scales:
        total += weight * blur_noise(rng, h, w, sigma * aniso, sigma)
    return total / (total.std() + 1e-9)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def coords(h, w):
    y, x = np.mgrid[0:h, 0:w].astype(float)
    return (x + 0.5) / w, (y + 0.5) / h  # 0..1 across, 0..1 down


def colour(rgb):
    return np.asarray(rgb, dtype=float).reshape(1, 1, 3) / 255.0


def mix(a, b, t):
    t = t[..., None] if np.ndim(t) == 2 else t
    return a * (1 - t) + b * t


def shade(base, amount):
    """base (h, w, 3) times 1 + amount (h, w)."""
    return base * (1 + amount)[..., None]


def cells(u, v, cols, rows, stagger=0.0, shift=0.0):
    """Which cell of a cols x rows grid each pixel is in (rows may be staggered by a
    fraction of a cell per row, and all shifted across by `shift` cells), and the position
    inside it (0..1)."""
    row = np.floor(v * rows)
    x = u * cols + stagger * (row % 2) + shift
    col = np.floor(x) % cols
    return col, row, x - np.floor(x), v * rows - row


def joint(frac_u, frac_v, width_u, width_v):
    """1 on the mortar / joint lines of a cell grid, 0 inside the cells, soft edged."""
    du = np.minimum(frac_u, 1 - frac_u)
    dv = np.minimum(frac_v, 1 - frac_v)
    ju = 1 - smoothstep(width_u * 0.5, width_u, du)
    jv = 1 - smoothstep(width_v * 0.5, width_v, dv)
    return np.maximum(ju, jv)


def cell_values(rng, cols, rows, col, row):
    """A random number (0..1) per cell."""
    table = rng.random((int(rows), int(cols)))
    return table[row.astype(int) % int(rows), col.astype(int) % int(cols)]


# ---------------------------------------------------------------------------------------------
# Ground.

def asphalt(name, h, w):
    r = rng_for(name)
    base = colour((74, 74, 76))
    grain = blur_noise(r, h, w, 0.6)
    stones = r.random((h, w))
    light = (stones > 0.965) * 0.35 - (stones < 0.03) * 0.25  # single bright and dark stones
    blotch = fbm(r, h, w, [(40, 1.0), (14, 0.5)])
    wear = smoothstep(0.6, 1.8, fbm(r, h, w, [(60, 1.0), (20, 0.4)], aniso=3.0))  # along the lanes
    img = shade(base, 0.09 * grain + light + 0.025 * blotch + 0.06 * wear)
    return img


def lane_paint(name, h, w):
    r = rng_for(name)
    paint = colour((236, 236, 230))
    under = colour((80, 80, 82))
    grain = blur_noise(r, h, w, 0.7)
    worn = smoothstep(1.9, 2.8, fbm(r, h, w, [(6, 1.0), (2, 0.6)]) + 0.4 * blur_noise(r, h, w, 0.7))
    dull = 0.05 * fbm(r, h, w, [(30, 1.0)])
    img = mix(shade(paint, 0.04 * grain + dull), shade(under, 0.1 * grain), 0.7 * worn)
    return img


def pavement(name, h, w):
    """Square slabs, 4 x 4 per repeat, each its own shade, thin dark joints."""
    r = rng_for(name)
    u, v = coords(h, w)
    col, row, fu, fv = cells(u, v, 4, 4, stagger=0.0)
    tone = cell_values(r, 4, 4, col, row) - 0.5
    base = colour((170, 166, 158))
    grain = blur_noise(r, h, w, 0.8)
    stain = fbm(r, h, w, [(24, 1.0), (8, 0.4)])
    img = shade(base, 0.10 * tone + 0.05 * grain + 0.05 * stain)
    j = joint(fu, fv, 0.03, 0.03)
    return mix(img, colour((92, 90, 86)), j)


def kerb(name, h, w):
    """Granite kerb stones, one joint per repeat, a worn rounded top edge towards v = 1."""
    r = rng_for(name)
    u, v = coords(h, w)
    base = colour((150, 150, 148))
    speck = r.random((h, w))
    specks = (speck > 0.93) * 0.25 - (speck < 0.08) * 0.22
    grain = blur_noise(r, h, w, 0.8)
    cloud = fbm(r, h, w, [(20, 1.0)])
    img = shade(base, specks + 0.05 * grain + 0.05 * cloud)
    du = np.minimum(u, 1 - u)
    j = 1 - smoothstep(0.004, 0.012, du)
    return mix(img, colour((70, 70, 70)), j)


def grass(name, h, w):
    r = rng_for(name)
    dark = colour((58, 96, 40))
    light = colour((104, 138, 58))
    dry = colour((138, 138, 76))
    patches = smoothstep(-1.6, 1.8, fbm(r, h, w, [(30, 1.0), (12, 0.6), (5, 0.3)]))
    dried = smoothstep(0.8, 2.0, fbm(r, h, w, [(36, 1.0)]))
    blades = blur_noise(r, h, w, 0.5, 1.6)  # short upright strokes
    img = mix(mix(dark, light, patches), dry, 0.6 * dried)
    return shade(img, 0.12 * blades)


def field(name, h, w):
    """Ploughed rows with crops along them: 16 rows per repeat, running across."""
    r = rng_for(name)
    u, v = coords(h, w)
    rows = 16
    across = np.abs(((v * rows) % 1.0) - 0.5) * 2  # 0 on a row's middle, 1 between rows
    wobble = 0.15 * fbm(r, h, w, [(30, 1.0)])
    crop = 1 - smoothstep(0.35, 0.65, across + wobble)
    soil = shade(colour((106, 80, 56)), 0.10 * blur_noise(r, h, w, 1.0) + 0.06 * fbm(r, h, w, [(40, 1.0)]))
    leaves = shade(colour((86, 118, 46)), 0.18 * blur_noise(r, h, w, 0.8) + 0.08 * fbm(r, h, w, [(24, 1.0)]))
    gaps = smoothstep(1.0, 2.0, fbm(r, h, w, [(12, 1.0)], aniso=4.0))  # bare stretches along rows
    return mix(soil, leaves, crop * (1 - gaps))


def sand(name, h, w):
    r = rng_for(name)
    u, v = coords(h, w)
    base = colour((222, 200, 156))
    grain = blur_noise(r, h, w, 0.5)
    cloud = fbm(r, h, w, [(50, 1.0), (16, 0.5)])
    warp = 0.6 * fbm(r, h, w, [(40, 1.0)])
    ripples = np.sin(2 * np.pi * (8 * v + 1 * u) + warp * 2 * np.pi)  # 8 ripples per repeat
    speck = r.random((h, w))
    shells = (speck > 0.995) * 0.18 - (speck < 0.01) * 0.2
    return shade(base, 0.06 * grain + 0.05 * cloud + 0.035 * ripples + shells)


def wet_sand(name, h, w):
    r = rng_for(name)
    u, v = coords(h, w)
    base = colour((164, 140, 104))
    grain = blur_noise(r, h, w, 0.6)
    cloud = fbm(r, h, w, [(60, 1.0), (20, 0.4)])
    sheen = smoothstep(0.9, 2.0, fbm(r, h, w, [(30, 1.0)], aniso=3.0))  # left-over water
    warp = 0.5 * fbm(r, h, w, [(50, 1.0)])
    ripples = np.sin(2 * np.pi * (5 * v) + warp * 2 * np.pi)
    img = shade(base, 0.04 * grain + 0.06 * cloud + 0.02 * ripples)
    return mix(img, colour((150, 150, 146)), 0.45 * sheen)


def snow(name, h, w):
    r = rng_for(name)
    white = colour((246, 248, 252))
    blue = colour((218, 229, 246))
    drift = smoothstep(-2.2, 1.4, fbm(r, h, w, [(20, 1.0), (9, 0.7), (4, 0.3)]))
    img = mix(blue, white, drift)
    grain = blur_noise(r, h, w, 0.7)
    sparkle = (r.random((h, w)) > 0.997) * 0.08
    return np.clip(shade(img, 0.025 * grain + sparkle), 0, 1)


def sea(name, h, w):
    r = rng_for(name)
    u, v = coords(h, w)
    deep = colour((22, 78, 112))
    shallow = colour((46, 128, 150))
    warp = fbm(r, h, w, [(40, 1.0), (12, 0.4)])
    # Whole numbers of waves per repeat in each direction keep it seamless.
    waves = np.sin(2 * np.pi * (6 * v + 2 * u) + 1.8 * warp) + 0.5 * np.sin(2 * np.pi * (11 * v - 3 * u) + 1.2 * warp)
    img = mix(deep, shallow, smoothstep(-1.5, 1.5, waves + 0.5 * fbm(r, h, w, [(60, 1.0)])))
    crest = smoothstep(1.15, 1.45, waves + 0.25 * blur_noise(r, h, w, 1.5))
    img = mix(img, colour((214, 232, 236)), 0.7 * crest)
    return shade(img, 0.05 * blur_noise(r, h, w, 0.8))


def concrete(name, h, w):
    """Cast concrete: cloudy grey, pores, a formwork joint every half repeat."""
    r = rng_for(name)
    u, v = coords(h, w)
    base = colour((168, 166, 160))
    cloud = fbm(r, h, w, [(60, 1.0), (18, 0.5), (5, 0.25)])
    pores = (r.random((h, w)) > 0.992) * -0.3
    img = shade(base, 0.07 * cloud + 0.03 * blur_noise(r, h, w, 0.6) + pores)
    _, _, fu, fv = cells(u, v, 2, 2)
    return mix(img, colour((120, 118, 114)), 0.6 * joint(fu, fv, 0.008, 0.008))


# ---------------------------------------------------------------------------------------------
# Buildings. A facade is one window bay of 3 m x 3 m: the image's top is the top of the storey.

def glass(u, v, x0, x1, y0, y1, r, h, w, tint=(150, 186, 214)):
    """Window glass between (x0..x1, y0..y1) (fractions, y downwards): sky reflected at the
    top going darker towards the bottom, and a soft diagonal highlight."""
    t = np.clip((v - y0) / (y1 - y0), 0, 1)
    s = np.clip((u - x0) / (x1 - x0), 0, 1)
    sky = mix(colour(tint), colour((46, 62, 80)), smoothstep(0.0, 1.0, t))
    band = np.abs((s + t * 0.8) % 1.0 - 0.45)
    highlight = 1 - smoothstep(0.04, 0.16, band)
    g = mix(sky, colour((214, 228, 238)), 0.35 * highlight)
    return shade(g, 0.008 * blur_noise(r, h, w, 3.0))


def window_bay(wall, u, v, r, h, w, win=(0.30, 0.70, 0.26, 0.78), frame=(236, 234, 228), sill=(196, 192, 184)):
    """Puts a framed window with a sill into a wall colour image."""
    x0, x1, y0, y1 = win
    f = 0.018  # frame width, as a fraction of the bay (about 5 cm)
    inside = (u > x0) & (u < x1) & (v > y0) & (v < y1)
    pane = (u > x0 + f) & (u < x1 - f) & (v > y0 + f) & (v < y1 - f)
    img = wall.copy()
    # A shadow of the reveal on the wall round the window, strongest under the lintel.
    reveal = (u > x0 - 0.012) & (u < x1 + 0.012) & (v > y0 - 0.012) & (v < y1 + 0.012) & ~inside
    img[reveal] *= 0.78
    img[inside] = np.broadcast_to(colour(frame), img.shape)[inside]
    # A mullion down the middle and a transom near the top.
    mx = (x0 + x1) / 2
    g = glass(u, v, x0, x1, y0, y1, r, h, w)
    glass_area = pane & ~((np.abs(u - mx) < f * 0.5)) & ~((np.abs(v - (y0 + 0.28 * (y1 - y0))) < f * 0.4))
    img[glass_area] = g[glass_area]
    # The inner shadow of the frame at the top of the glass.
    top_shadow = pane & (v < y0 + f + 0.02)
    img[top_shadow] *= 0.85
    # The sill: a light stone ledge a little wider than the window, its shadow below it.
    sill_area = (u > x0 - 0.03) & (u < x1 + 0.03) & (v >= y1) & (v < y1 + 0.03)
    img[sill_area] = np.broadcast_to(colour(sill), img.shape)[sill_area]
    under = (u > x0 - 0.03) & (u < x1 + 0.03) & (v >= y1 + 0.03) & (v < y1 + 0.05)
    img[under] *= 0.7
    return img


def facade_brick(name, h, w):
    r = rng_for(name)
    u, v = coords(h, w)
    # 12 bricks across and 40 courses up a 3 m bay (25 cm x 7.5 cm with their mortar).
    col, row, fu, fv = cells(u, v, 12, 40, stagger=0.5)
    tone = cell_values(r, 12, 40, col, row) - 0.5
    brick = shade(colour((150, 74, 52)), 0.22 * tone + 0.08 * blur_noise(r, h, w, 0.8) + 0.05 * fbm(r, h, w, [(30, 1.0)]))
    mortar = shade(colour((190, 182, 168)), 0.05 * blur_noise(r, h, w, 0.7))
    wall = mix(brick, mortar, joint(fu, fv, 0.06, 0.16))
    img = window_bay(wall, u, v, r, h, w)
    # A soldier course (a stone lintel) above the window.
    lintel = (u > 0.28) & (u < 0.72) & (v > 0.225) & (v <= 0.255)
    img[lintel] = shade(colour((200, 194, 180)), 0.04 * blur_noise(r, h, w, 0.8))[lintel]
    return img


def facade_plaster(name, h, w):
    r = rng_for(name)
    u, v = coords(h, w)
    base = colour((226, 214, 190))
    wall = shade(base, 0.035 * fbm(r, h, w, [(40, 1.0), (10, 0.5)]) + 0.03 * blur_noise(r, h, w, 0.6))
    # A thin string course between the storeys (at the bay's top and bottom edges).
    band = (v < 0.025) | (v > 0.975)
    wall[band] = shade(colour((238, 232, 218)), 0.02 * blur_noise(r, h, w, 0.6))[band]
    img = window_bay(wall, u, v, r, h, w, frame=(120, 90, 62), sill=(214, 206, 190))
    # Shutters either side of the window.
    for x0, x1 in ((0.20, 0.285), (0.715, 0.80)):
        sh = (u > x0) & (u < x1) & (v > 0.26) & (v < 0.78)
        slats = 0.08 * np.sin(2 * np.pi * v * 90)
        img[sh] = shade(colour((88, 120, 96)), slats)[sh]
    return img


def facade_office(name, h, w):
    """A curtain wall: a wide glass pane between thin aluminium mullions, a spandrel panel at
    the floor line."""
    r = rng_for(name)
    u, v = coords(h, w)
    metal = shade(colour((168, 172, 176)), 0.02 * blur_noise(r, h, w, 0.8))
    img = metal.copy()
    spandrel = (v > 0.80) & (v < 0.97)  # the bay's bottom edge is metal, as its top
    img[spandrel] = shade(colour((70, 82, 92)), 0.03 * blur_noise(r, h, w, 1.0))[spandrel]
    g = glass(u, v, 0.0, 1.0, 0.03, 0.80, r, h, w, tint=(168, 200, 226))
    for x0, x1 in ((0.02, 0.49), (0.51, 0.98)):
        pane = (u > x0) & (u < x1) & (v > 0.03) & (v < 0.78)
        img[pane] = g[pane]
    return img


def facade_shop(name, h, w):
    """A ground-floor shop front: a fascia board at the top, a wide display window on a low
    stall riser, a glazed door to one side."""
    r = rng_for(name)
    u, v = coords(h, w)
    wall = shade(colour((206, 200, 190)), 0.03 * fbm(r, h, w, [(30, 1.0)]) + 0.03 * blur_noise(r, h, w, 0.6))
    img = wall.copy()
    fascia = (v > 0.06) & (v < 0.22)
    img[fascia] = shade(colour((62, 70, 84)), 0.03 * blur_noise(r, h, w, 1.0))[fascia]
    # The lettering on the board: light blocks of a few widths (not words).
    letters = fascia & (v > 0.11) & (v < 0.17) & (u > 0.12) & (u < 0.88) & (np.floor(u * 40) % 3 != 2)
    img[letters] = colour((236, 226, 196))[0, 0]
    frame = (u > 0.04) & (u < 0.96) & (v > 0.25) & (v < 0.96)
    img[frame] = colour((52, 56, 60))[0, 0]
    g = glass(u, v, 0.06, 0.94, 0.27, 0.82, r, h, w)
    display = (u > 0.06) & (u < 0.64) & (v > 0.27) & (v < 0.82)
    door = (u > 0.70) & (u < 0.92) & (v > 0.27) & (v < 0.94)
    # Goods on three shelves behind the glass, muted by the reflection.
    shelves = np.zeros_like(u)
    goods = np.zeros((h, w, 3))
    palette = np.array([(196, 84, 64), (226, 190, 90), (80, 120, 170), (110, 160, 96), (220, 220, 210)]) / 255.0
    for k, top in enumerate((0.40, 0.55, 0.70)):
        col, _, fu, _ = cells(u, v, 14, 1, shift=0.37 * k)
        pick = cell_values(r, 14, 1, col, np.zeros_like(col))
        tall = 0.06 + 0.05 * cell_values(r, 14, 1, col, np.zeros_like(col))
        item = (v > top + 0.11 - tall) & (v < top + 0.11) & (fu > 0.12) & (fu < 0.88) & (pick > 0.2)
        goods[item] = palette[(pick[item] * 5).astype(int) % 5]
        shelves = np.maximum(shelves, item.astype(float))
        board = (v >= top + 0.11) & (v < top + 0.12)
        goods[board] = (0.35, 0.30, 0.26)
        shelves[board] = 1.0
    shop = mix(g, goods, 0.45 * shelves)
    img[display] = shop[display]
    img[door] = g[door]
    riser = (u > 0.06) & (u < 0.64) & (v >= 0.84) & (v < 0.94)
    img[riser] = shade(colour((96, 100, 104)), 0.03 * blur_noise(r, h, w, 1.0))[riser]
    handle = (u > 0.895) & (u < 0.905) & (v > 0.56) & (v < 0.66)
    img[handle] = colour((210, 210, 200))[0, 0]
    return img


def roof(name, h, w):
    """A flat roof: bitumen sheets with lapped seams and a sprinkle of gravel."""
    r = rng_for(name)
    u, v = coords(h, w)
    base = colour((86, 84, 82))
    cloud = fbm(r, h, w, [(50, 1.0), (12, 0.4)])
    img = shade(base, 0.08 * cloud + 0.06 * blur_noise(r, h, w, 0.7))
    gravel = r.random((h, w))
    img = shade(img, (gravel > 0.95) * 0.35 - (gravel < 0.04) * 0.25)
    _, _, _, fv = cells(u, v, 1, 3)
    seam = 1 - smoothstep(0.004, 0.014, np.minimum(fv, 1 - fv) * 1.0)
    return mix(img, colour((56, 55, 54)), 0.8 * seam)


def wood(name, h, w):
    """Horizontal planks with grain, 8 per repeat, each its own tone."""
    r = rng_for(name)
    u, v = coords(h, w)
    col, row, fu, fv = cells(u, v, 2, 8, stagger=0.5, shift=0.25)  # no plank ends on the edge
    tone = cell_values(r, 2, 8, col, row) - 0.5
    grain = fbm(r, h, w, [(1.2, 1.0), (4, 0.6)], aniso=14.0)
    rings = np.sin(2 * np.pi * (v * 40 + 2.5 * fbm(r, h, w, [(20, 1.0)], aniso=6.0)))
    base = colour((150, 106, 66))
    img = shade(base, 0.14 * tone + 0.08 * grain + 0.05 * rings)
    return mix(img, colour((64, 44, 28)), joint(fu, fv, 0.004, 0.05))


# ---------------------------------------------------------------------------------------------
# Liveries: a bus's side, u front (left) to back (right), v bottom to top (the image's bottom
# is the skirt, its top the roof line). Light, so the paint colour multiplies through; the
# windows (about 38% to 86% of the height) are glass on the model, so the decoration lies
# below them, with the band just under them.

WIN_BOTTOM = 0.62  # image rows are top-down: the window band's lower edge


def livery_base(name, h, w):
    r = rng_for(name)
    img = shade(np.ones((h, w, 3)) * 0.97, 0.008 * fbm(r, h, w, [(40, 1.0)]))
    u, v = coords(h, w)
    # The skirt: slightly darker along the very bottom, like a rubbing strip.
    img = mix(img, colour((200, 200, 200)), smoothstep(0.93, 0.95, v))
    return img, u, v, r


def stripe(img, v, centre, half, rgb, soft=0.004):
    t = 1 - smoothstep(half, half + soft, np.abs(v - centre))
    return mix(img, colour(rgb), t)


def bus_one_white(name, h, w):
    img, u, v, r = livery_base(name, h, w)
    return stripe(img, v, 0.66, 0.008, (176, 176, 180))


def bus_two_white(name, h, w):
    img, u, v, r = livery_base(name, h, w)
    img = stripe(img, v, 0.76, 0.012, (186, 186, 190))
    return stripe(img, v, 0.80, 0.006, (186, 186, 190))


def bus_skin_city(name, h, w):
    img, u, v, r = livery_base(name, h, w)
    # The band under the windows, then a swoosh that rises from the front to the back.
    img = stripe(img, v, WIN_BOTTOM + 0.035, 0.025, (110, 112, 118))
    edge = 0.90 - 0.16 * smoothstep(0.05, 0.95, u) + 0.02 * np.sin(2 * np.pi * u)
    swoosh = smoothstep(-0.006, 0.006, v - edge) * (1 - smoothstep(0.92, 0.93, v))
    img = mix(img, colour((150, 152, 160)), swoosh)
    thin = 1 - smoothstep(0.004, 0.008, np.abs(v - (edge - 0.04)))
    return mix(img, colour((120, 122, 130)), thin * smoothstep(0.04, 0.14, u))


def bus_skin_sea(name, h, w):
    img, u, v, r = livery_base(name, h, w)
    img = stripe(img, v, WIN_BOTTOM + 0.03, 0.015, (120, 150, 176))
    # Three waves along the lower side, the deepest at the bottom.
    for k, (height, rgb) in enumerate(((0.76, (176, 204, 226)), (0.82, (136, 176, 208)), (0.88, (100, 146, 190)))):
        crest = height + 0.025 * np.sin(2 * np.pi * (u * (5 + k) + 0.3 * k))
        img = mix(img, colour(rgb), smoothstep(-0.005, 0.005, v - crest) * (1 - smoothstep(0.93, 0.94, v)))
    return img


def bus_skin_forest(name, h, w):
    img, u, v, r = livery_base(name, h, w)
    img = stripe(img, v, WIN_BOTTOM + 0.03, 0.015, (112, 140, 104))
    # A row of pine silhouettes of varying heights along the lower side, hills behind them.
    hills = 0.80 + 0.04 * np.sin(2 * np.pi * u * 3 + 1.0)
    img = mix(img, colour((196, 214, 186)), smoothstep(-0.005, 0.005, v - hills))
    trees = np.zeros_like(u)
    count = 22
    heights = 0.10 + 0.08 * r.random(count)
    for i in range(count):
        cx = (i + 0.5 + 0.3 * (r.random() - 0.5)) / count
        top = 0.93 - heights[i]
        half = 0.35 * (v - top) * (h / w) * 4  # the crown widens downwards
        inside = (np.abs(u - cx) < half / 4) & (v > top)
        trees = np.maximum(trees, inside.astype(float))
    img = mix(img, colour((120, 150, 112)), trees * (1 - smoothstep(0.93, 0.94, v)))
    return img


# ---------------------------------------------------------------------------------------------
# The catalogue: name -> (painter, width, height, metres one repeat covers or None for "uv").

TEXTURES = {
    "asphalt": (asphalt, 512, 512, [4, 4]),
    "lane_paint": (lane_paint, 256, 256, [1, 1]),
    "pavement": (pavement, 512, 512, [2, 2]),
    "kerb": (kerb, 256, 256, [1, 1]),
    "grass": (grass, 512, 512, [4, 4]),
    "field": (field, 512, 512, [8, 8]),
    "sand": (sand, 512, 512, [4, 4]),
    "wet_sand": (wet_sand, 256, 256, [4, 4]),
    "snow": (snow, 256, 256, [4, 4]),
    "sea": (sea, 512, 512, [8, 8]),
    "facade_brick": (facade_brick, 512, 512, [3, 3]),
    "facade_plaster": (facade_plaster, 512, 512, [3, 3]),
    "facade_office": (facade_office, 256, 256, [3, 3]),
    "facade_shop": (facade_shop, 512, 512, [3, 3]),
    "roof": (roof, 256, 256, [3, 3]),
    "wood": (wood, 256, 256, [1, 1]),
    "concrete": (concrete, 256, 256, [3, 3]),
}
LIVERIES = {
    "BusOneWhite": ("livery_one_white.png", bus_one_white),
    "BusTwoWhite": ("livery_two_white.png", bus_two_white),
    "BusSkinCity": ("livery_city.png", bus_skin_city),
    "BusSkinSea": ("livery_sea.png", bus_skin_sea),
    "BusSkinForest": ("livery_forest.png", bus_skin_forest),
}
LIVERY_SIZE = (1024, 256)
# The game's own texture asset names that stand for these (materials RoadAsphalt and so on).
ALIASES = {"Asphalt": "asphalt", "Grass": "grass", "Sand": "sand"}


def to_image(img):
    return Image.fromarray(np.clip(np.round(img * 255), 0, 255).astype(np.uint8), "RGB")


def paint_all():
    """Answers [(name, file, PIL image, catalogue entry)] for every file to write."""
    out = []
    for name, (painter, w, h, metres) in TEXTURES.items():
        out.append((name, name + ".png", to_image(painter(name, h, w)), {"metres": metres}))
    lw, lh = LIVERY_SIZE
    for name, (file, painter) in LIVERIES.items():
        out.append((name, file, to_image(painter(name, lh, lw)), {"mapping": "uv"}))
    return out


def catalogue(painted):
    textures = {}
    for name, file, _, extra in painted:
        textures[name] = {"file": file, **extra}
    for alias, target in ALIASES.items():
        textures[alias] = dict(textures[target])
    return {"format": 1, "textures": dict(sorted(textures.items()))}


def catalogue_text(doc):
    """textures.json with one line per texture."""
    lines = [f'  {json.dumps(name)}: {json.dumps(entry)}' for name, entry in doc["textures"].items()]
    return '{"format": %d,\n "textures": {\n%s\n }}\n' % (doc["format"], ",\n".join(lines))


def contact_sheet(painted, path, cell=192):
    """Each texture tiled 3 x 3, side by side, for looking at seams and scale."""
    cols = 5
    rows = (len(painted) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cell * 2, rows * cell), (40, 40, 40))
    for i, (_, _, img, _) in enumerate(painted):
        w, h = img.size
        tiled = Image.new("RGB", (w * 3, h * 3))
        for y in range(3):
            for x in range(3):
                tiled.paste(img, (x * w, y * h))
        aspect = w / h
        tiled = tiled.resize((int(cell * 2 if aspect > 1 else cell), cell), Image.LANCZOS)
        sheet.paste(tiled, ((i % cols) * cell * 2, (i // cols) * cell))
    sheet.save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--sheet", help="also write a contact sheet of every texture tiled 3x3")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    painted = paint_all()
    for _, file, img, _ in painted:
        img.save(os.path.join(args.out, file), optimize=True)
    with open(os.path.join(args.out, "textures.json"), "w") as f:
        f.write(catalogue_text(catalogue(painted)))
    if args.sheet:
        contact_sheet(painted, args.sheet)


if __name__ == "__main__":
    main()
