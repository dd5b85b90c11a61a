"""The names and boxes of the content the window draws the scenes with.

MODELS: every model of content/models/models.json the scenes name, with the box (x width,
y height, z length, in metres) it is built to. The window fits a model to its renderer's
box (or an instance's), so a renderer drawing a model has a box in the model's own
proportions: `model_box(name, k)` is the box `k` times the model's.

TEXTURES: every texture of content/textures/textures.json the scenes name (mapped in
metres on the faces of a shape), with its mean colour. The window multiplies a textured
face's colour by its texture, so the scenes give a textured thing the colour it should have
on average and the writer divides it by the texture's mean (`tint`).

The content tests check the generated scenes against both tables.
"""

MODELS = {
    **{"bus%d" % i: (2.6, 2.9, 11.0) for i in range(7)},
    "bus_wheel": (1.0, 0.35, 1.0),
    "bus_door": (0.06, 2.4, 1.3),
    "car_sedan": (1.9, 1.5, 4.3),
    "car_hatch": (1.9, 1.5, 4.3),
    "car_suv": (1.9, 1.5, 4.3),
    "car_taxi": (1.9, 1.5, 4.3),
    "van": (1.9, 1.5, 4.3),
    "traffic_bus": (2.6, 3.2, 11.0),
    "person_man": (0.55, 1.7, 0.55),
    "person_woman": (0.55, 1.7, 0.55),
    "person_child": (0.45, 1.2, 0.45),
    "tree_broad": (4.0, 7.0, 4.0),
    "tree_pine": (3.0, 8.0, 3.0),
    "palm": (3.5, 8.0, 3.5),
    "lamp_post": (0.6, 7.0, 1.8),
    "bench": (0.6, 0.9, 1.8),
    "shelter": (1.6, 2.6, 7.0),
    "stop_sign": (0.6, 2.8, 0.12),
    "fuel_pump": (0.8, 1.9, 0.5),
    "toll_booth": (2.5, 3.0, 3.0),
    "barrier": (0.4, 1.2, 4.0),
    "cone": (0.4, 0.7, 0.4),
    "parked_car": (1.9, 1.5, 4.4),
    "beach_hut": (3.0, 2.8, 3.0),
    "umbrella": (2.4, 2.4, 2.4),
}

# name: mean colour (r, g, b) of content/textures/<name>.png (content.looks compares them).
TEXTURES = {
    "asphalt": (0.29, 0.29, 0.3),
    "lane_paint": (0.92, 0.92, 0.89),
    "pavement": (0.64, 0.63, 0.6),
    "kerb": (0.58, 0.58, 0.58),
    "grass": (0.32, 0.46, 0.2),
    "field": (0.38, 0.38, 0.2),
    "sand": (0.87, 0.78, 0.61),
    "wet_sand": (0.64, 0.55, 0.41),
    "snow": (0.92, 0.95, 0.98),
    "sea": (0.16, 0.42, 0.53),
    "facade_brick": (0.61, 0.46, 0.42),
    "facade_plaster": (0.74, 0.73, 0.67),
    "facade_office": (0.45, 0.53, 0.59),
    "facade_shop": (0.45, 0.5, 0.53),
    "roof": (0.34, 0.33, 0.32),
    "wood": (0.57, 0.4, 0.25),
    "concrete": (0.65, 0.65, 0.62),
}


def tint(colour, texture):
    """The colour to give a face drawn with `texture` for it to look `colour` on average
    (alpha kept; a window draws colours up to 4). Without a texture, `colour` itself."""
    if not texture:
        return tuple(colour)
    mean = TEXTURES[texture]
    return tuple(round(min(4.0, c / m), 3) for c, m in zip(colour[:3], mean)) + tuple(colour[3:])


def model_box(name, k=1.0):
    """The box of model `name`, `k` times its own size (to the centimetre)."""
    return tuple(round(v * k, 2) for v in MODELS[name])
