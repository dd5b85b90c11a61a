"""Building blocks for writing busline scene files from Python.

A Scene collects objects in file order; helpers add the common shapes (3D boxes,
UI canvases, panels, buttons, labels) so that the scene modules read like a
description of the level rather than like JSON. Output is deterministic: the same
description always gives the same bytes, which the "content is current" test relies on.

Conventions the engine expects (see docs/architecture.md):
- placement (position, rotation in Euler degrees, scale) is local to the parent;
- "#id" names an object, "#id:Type" a component on it;
- UI rects are in canvas pixels of a 1280x720 reference, origin lower-left, y up.
"""

import json
import os

REF_W, REF_H = 1280, 720


def ref(obj_id, comp_type=None):
    """A reference to an object ("#id") or to one of its components ("#id:Type")."""
    if obj_id is None:
        return None
    return "#%s" % obj_id if comp_type is None else "#%s:%s" % (obj_id, comp_type)


def call(target, method, arg=None):
    """One entry of an event list. `target` is "#id" or "#id:Type"."""
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def comp(comp_type, **fields):
    """A component with its fields; None values are left out."""
    c = {"type": comp_type}
    for k, v in fields.items():
        if v is not None:
            c[k] = v
    return c


def _num(v):
    # Whole numbers print without ".0" so files stay short and stable.
    if isinstance(v, float) and v.is_integer():
        return int(v)
    if isinstance(v, float):
        return round(v, 4)
    return v


def vec(*xs):
    return [_num(x) for x in xs]


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self._ids = {}

    def add(self, obj_id, name=None, parent=None, pos=None, rot=None, scale=None, tag=None, layer=None,
            active=True, components=()):
        """Adds an object and answers its id. Ids must be unique within the scene."""
        if obj_id in self._ids:
            raise ValueError("%s: id %r used twice" % (self.name, obj_id))
        o = {"id": obj_id}
        if name is not None and name != obj_id:
            o["name"] = name
        if tag is not None:
            o["tag"] = tag
        if layer is not None:
            o["layer"] = layer
        if not active:
            o["active"] = False
        if parent is not None:
            if parent not in self._ids:
                raise ValueError("%s: parent %r of %r is not defined yet" % (self.name, parent, obj_id))
            o["parent"] = parent
        if pos is not None and any(pos):
            o["position"] = vec(*pos)
        if rot is not None and any(rot):
            o["rotation"] = vec(*rot)
        if scale is not None and tuple(scale) != (1, 1, 1):
            o["scale"] = vec(*scale)
        comps = [c for c in components if c is not None]
        if comps:
            o["components"] = comps
        self._ids[obj_id] = o
        self.objects.append(o)
        return obj_id

    def has(self, obj_id):
        return obj_id in self._ids

    def component(self, obj_id, comp_type):
        """The component dict of that type on an object (to fill fields in later)."""
        for c in self._ids[obj_id].get("components", []):
            if c["type"] == comp_type:
                return c
        raise KeyError("%s: %r has no %s" % (self.name, obj_id, comp_type))

    def attach(self, obj_id, component):
        self._ids[obj_id].setdefault("components", []).append(component)

    def to_json(self):
        # One object per line: diffs of generated scenes stay readable.
        lines = [json.dumps(o, ensure_ascii=False, separators=(",", ":")) for o in self.objects]
        head = '{"format":1,"name":%s,"objects":[\n' % json.dumps(self.name)
        return head + ",\n".join(lines) + "\n]}\n"

    def write(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(self.to_json())


# ---------------------------------------------------------------- 3D shapes

def renderer(shape="Box", size=(1, 1, 1), color=None, material=None, model=None, texture=None, emissive=False):
    """A Renderer. The window draws `model` (a name of content/models/models.json) fitted to
    the box the shape would fill, `texture` (a name of content/textures/textures.json) on the
    shape's faces in metres, and an `emissive` renderer at its own colour whatever the light;
    headless runs draw nothing and read none of them."""
    return comp("Renderer", shape=shape, size=vec(*size) if tuple(size) != (1, 1, 1) else None,
                color=vec(*color) if color is not None else None, sharedMaterial=material, model=model or None,
                texture=texture or None, emissive=True if emissive else None)


def box_collider(size=(1, 1, 1), center=None, trigger=False):
    return comp("BoxCollider", size=vec(*size) if tuple(size) != (1, 1, 1) else None,
                center=vec(*center) if center else None, isTrigger=True if trigger else None)


def _round(v, places):
    v = round(float(v), places)
    return int(v) if v.is_integer() else v


INSTANCE_SHAPES = ("Box", "Cylinder", "Plane", "Sphere", "Capsule", "Quad")


def instances(shape, palette, items, collide=False, tag=None, model=None, texture=None, emissive=False, light=0):
    """A SceneryInstances component: many still things of one shape in one component.

    `items` are (x, y, z, yaw, sx, sy, sz, colour) tuples: the centre in the object's own
    space, the yaw in degrees (0 faces +z, 90 faces +x), the size along the instance's own
    axes and an index into `palette` (a list of (r, g, b[, a]) colours). Positions, yaws and
    sizes are written to the centimetre. With `collide` every instance is a solid box of its
    size, its object tagged `tag`. Put the holding object at the origin. `model`, `texture` and
    `emissive` are the window's look as on renderer(); `light` > 0 makes every instance a lamp
    lighting the ground within that many metres at night (its light at the instance's top).
    A colour with alpha 0 is never drawn: such instances only collide."""
    if shape not in INSTANCE_SHAPES:
        raise ValueError("instances: unknown shape %r" % (shape,))
    flat = []
    for n, item in enumerate(items):
        if len(item) != 8:
            raise ValueError("instances: item %d has %d numbers, not 8" % (n, len(item)))
        x, y, z, yaw, sx, sy, sz, colour = item
        size = [_round(v, 2) for v in (sx, sy, sz)]
        if min(size) <= 0:
            raise ValueError("instances: item %d has size %r, not above zero to the centimetre" % (n, size))
        if not isinstance(colour, int) or not 0 <= colour < len(palette):
            raise ValueError("instances: item %d has colour %r, not an index into %d colours" % (n, colour, len(palette)))
        flat.extend([_round(x, 2), _round(y, 2), _round(z, 2), _round(yaw % 360, 2)] + size + [colour])
    if light < 0:
        raise ValueError("instances: light %r is below zero" % (light,))
    return comp("SceneryInstances", shape=shape, palette=[vec(*c) for c in palette],
                collide=True if collide else None, tag=tag if collide and tag else None, instances=flat,
                model=model or None, texture=texture or None, emissive=True if emissive else None,
                light=_num(float(light)) if light else None)


def box(scene, obj_id, parent=None, pos=(0, 0, 0), size=(1, 1, 1), color=(0.7, 0.7, 0.7, 1), material=None,
        rot=None, name=None, tag=None, solid=False, trigger=False, active=True, extra=(), model=None, texture=None,
        emissive=False):
    """A visible box (or `model` in its place); `solid` adds a collider of the same size,
    `trigger` a trigger volume."""
    comps = [renderer("Box", size, color, material, model=model, texture=texture, emissive=emissive)]
    if solid or trigger:
        comps.append(box_collider(size, trigger=trigger))
    comps.extend(extra)
    return scene.add(obj_id, name=name, parent=parent, pos=pos, rot=rot, tag=tag, active=active, components=comps)


def marker(scene, obj_id, parent=None, pos=(0, 0, 0), size=(6, 4, 6), tag=None, name=None, active=True,
           visible=True, color=(1, 0.85, 0.1, 0.35), extra=()):
    """A trigger volume the bus drives into (a stop, a toll post, a one-shot event)."""
    comps = []
    if visible:
        comps.append(renderer("Box", size, color))
    comps.append(box_collider(size, trigger=True))
    comps.extend(extra)
    return scene.add(obj_id, name=name, parent=parent, pos=pos, tag=tag, active=active, components=comps)


# ---------------------------------------------------------------- user interface

def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=None):
    """A RectTransform. With only anchor_min, the element is anchored at one point."""
    if anchor_max is None:
        anchor_max = anchor_min
    return comp("RectTransform", anchorMin=vec(*anchor_min), anchorMax=vec(*anchor_max),
                anchoredPosition=vec(*pos) if any(pos) else None, sizeDelta=vec(*size),
                pivot=vec(*pivot) if pivot else None)


STRETCH = dict(anchor_min=(0, 0), anchor_max=(1, 1), size=(0, 0))


def canvas(scene, obj_id, name=None, order=0, active=True, parent=None, extra=()):
    return scene.add(obj_id, name=name, parent=parent, active=active,
                     components=[comp("Canvas", sortingOrder=order or None), rect(**STRETCH)] + list(extra))


def panel(scene, obj_id, parent, name=None, color=(0, 0, 0, 0.6), active=True, layout=None, extra=()):
    """A full-screen (or laid-out) panel with a background image."""
    layout = layout or STRETCH
    comps = [rect(**layout)]
    if color is not None:
        comps.append(comp("Image", color=vec(*color)))
    comps.extend(extra)
    return scene.add(obj_id, name=name, parent=parent, active=active, components=comps)


def group(scene, obj_id, parent, name=None, active=True, layout=None, extra=()):
    """An invisible container laid out like a panel."""
    return panel(scene, obj_id, parent, name=name, color=None, active=active, layout=layout, extra=extra)


def label(scene, obj_id, parent, text, layout=None, size=24, color=(1, 1, 1, 1), name=None, active=True,
          align="MiddleCenter"):
    layout = layout or dict(anchor_min=(0.5, 0.5), size=(400, 50))
    return scene.add(obj_id, name=name, parent=parent, active=active,
                     components=[rect(**layout), comp("Text", text=text, fontSize=size, color=vec(*color), alignment=align)])


def image(scene, obj_id, parent, layout=None, color=(1, 1, 1, 1), sprite=None, name=None, active=True, fill=None,
          extra=()):
    layout = layout or dict(anchor_min=(0.5, 0.5), size=(100, 100))
    img = comp("Image", color=vec(*color), sprite=sprite)
    if fill is not None:
        img["imageType"] = "Filled"
        img["fillMethod"] = "Horizontal"
        img["fillAmount"] = _num(fill)
    return scene.add(obj_id, name=name, parent=parent, active=active, components=[rect(**layout), img] + list(extra))


def button(scene, obj_id, parent, text=None, on_click=(), layout=None, color=(0.15, 0.45, 0.85, 1), name=None,
           active=True, interactable=True, text_size=22, text_color=(1, 1, 1, 1), extra=()):
    """A button with a background image and an optional caption child ("<id>_text")."""
    layout = layout or dict(anchor_min=(0.5, 0.5), size=(220, 60))
    scene.add(obj_id, name=name, parent=parent, active=active,
              components=[rect(**layout), comp("Image", color=vec(*color)),
                          comp("Button", interactable=False if not interactable else None,
                               targetGraphic=ref(obj_id), onClick=list(on_click))] + list(extra))
    if text is not None:
        label(scene, obj_id + "_text", obj_id, text, layout=STRETCH, size=text_size, color=text_color, name="Text")
    return obj_id


def slider(scene, obj_id, parent, value=0.0, lo=0.0, hi=1.0, on_change=(), layout=None, name=None, whole=False,
           active=True):
    layout = layout or dict(anchor_min=(0.5, 0.5), size=(300, 30))
    scene.add(obj_id, name=name, parent=parent, active=active,
              components=[rect(**layout), comp("Image", color=vec(0.2, 0.2, 0.2, 1)),
                          comp("Slider", minValue=_num(lo), maxValue=_num(hi), wholeNumbers=True if whole else None,
                               value=_num(value), onValueChanged=list(on_change) or None,
                               fillRect=ref(obj_id + "_fill", "RectTransform"))])
    scene.add(obj_id + "_fill", name="Fill", parent=obj_id,
              components=[rect(anchor_min=(0, 0), anchor_max=(0, 1), size=(0, 0)), comp("Image", color=vec(0.2, 0.8, 0.3, 1))])
    return obj_id


def at(x, y, w, h, anchor=(0.5, 0.5)):
    """Layout shorthand: an element of size w x h at (x, y) from an anchor point."""
    return dict(anchor_min=anchor, pos=(x, y), size=(w, h))
