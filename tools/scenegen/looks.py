"""The names and boxes of the content the window draws the scenes with.

MODELS: every model of content/models/models.json the scenes name, with the box (x width,
y height, z length, in metres) it is built to. The window fits a model to its renderer's
box (or an instance's), so a renderer drawing a model has a box in the model's own
proportions: `model_box(name, k)` is the box `k` times the model's.

TEXTURES: every texture of content/textures/textures.json the scenes name (mapped in
metres on the faces of a shape).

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

TEXTURES = frozenset([
    "asphalt", "lane_paint", "pavement", "kerb", "grass", "field", "sand", "wet_sand", "snow", "sea",
    "facade_brick", "facade_plaster", "facade_office", "facade_shop", "roof", "wood", "concrete",
])


def model_box(name, k=1.0):
    """The box of model `name`, `k` times its own size (to the centimetre)."""
    return tuple(round(v * k, 2) for v in MODELS[name])
