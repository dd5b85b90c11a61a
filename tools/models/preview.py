"""Pictures of built models, to look at them (not kept in the project).

    blender -b --factory-startup --python tools/models/preview.py -- OUT_DIR NAME[:VIEW]...

Loads content/models/NAME.glb and renders OUT_DIR/NAME_VIEW.png with the workbench renderer
and the materials' own colours (paint shows as a mid blue). VIEW: "chase" (behind, above and
to the left, as the driving camera sees a bus), "front" (ahead and to the right, where the
doors are), "side" (the right side) or "top". "busN+" shows garage bus N with its wheels and
doors in place; "NAME@PNG" lays content/textures/PNG.png over its Paint (a livery).
"""

import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still spells numpy's bool the old way, which newer numpy dropped.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.normpath(os.path.join(HERE, "..", "..", "content", "models"))

VIEWS = {
    "chase": Vector((0.45, 1.0, 0.55)),
    "front": Vector((-0.6, -1.0, 0.35)),
    "side": Vector((-1.0, 0.0, 0.15)),
    "top": Vector((0.0, 0.3, 1.0)),
}


def _with_wheels(name):
    """A garage bus's body with its four wheels and the door in place, as the scenes put
    them (the wheel objects turned so their axles run across the bus)."""
    sys.path.insert(0, HERE)
    import buses
    base, rear = buses.bus_drives()[int(name[3:])]
    front_y, rear_y = -(base - rear), rear
    x = buses.HW - 0.175
    for wx, wy in ((x, front_y), (-x, front_y), (x, rear_y), (-x, rear_y)):
        before = set(bpy.context.scene.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.join(MODELS, "bus_wheel.glb"))
        for obj in set(bpy.context.scene.objects) - before:
            if obj.parent is None:
                obj.location = (wx, wy, buses.WHEEL_Z)
                obj.rotation_mode = "XYZ"
                obj.rotation_euler = (0.0, math.pi / 2, 0.0)
    spans = buses.door_spans(buses.BUS_KINDS[int(name[3:])], front_y, rear_y)
    for a, b in spans:
        before = set(bpy.context.scene.objects)
        bpy.ops.import_scene.gltf(filepath=os.path.join(MODELS, "bus_door.glb"))
        for obj in set(bpy.context.scene.objects) - before:
            if obj.parent is None:
                obj.location = (-(buses.HW + 0.03) + obj.location.x, obj.location.y * (b - a) / 1.3 + (a + b) / 2,
                                0.1 + obj.location.z)
                obj.scale = (1.0, (b - a) / 1.3, 0.97)


def _paint_texture(png):
    """Lays an image from content/textures over the Paint materials (times a mid blue), as
    the window does with a livery."""
    image = bpy.data.images.load(os.path.join(MODELS, "..", "textures", png + ".png"))
    for mat in bpy.data.materials:
        if mat.name.startswith("Paint") and mat.use_nodes:
            tex = mat.node_tree.nodes.new("ShaderNodeTexImage")
            tex.image = image
            mat.node_tree.nodes.active = tex


def render(out_dir, name, view):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    name, _, livery = name.partition("@")
    assembled = name.endswith("+")
    name = name.rstrip("+")
    bpy.ops.import_scene.gltf(filepath=os.path.join(MODELS, name + ".glb"))
    if assembled:
        _with_wheels(name)
    if livery:
        _paint_texture(livery)
    for mat in bpy.data.materials:
        if mat.name.startswith("Paint"):
            mat.diffuse_color = (0.25, 0.45, 0.8, 1.0)
        elif mat.use_nodes and "Principled BSDF" in mat.node_tree.nodes:
            c = mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value
            mat.diffuse_color = (c[0], c[1], c[2], 1.0)
    lo = Vector((math.inf,) * 3)
    hi = Vector((-math.inf,) * 3)
    for obj in bpy.context.scene.objects:
        if obj.type == "MESH":
            for v in obj.data.vertices:
                w = obj.matrix_world @ v.co
                lo = Vector(map(min, lo, w))
                hi = Vector(map(max, hi, w))
    centre = (lo + hi) / 2
    radius = (hi - lo).length / 2
    scene = bpy.context.scene
    # a ground plane to see where the model stands
    bpy.ops.mesh.primitive_plane_add(size=radius * 8, location=(centre.x, centre.y, lo.z - 0.002))
    ground = bpy.context.active_object
    gmat = bpy.data.materials.new("ground")
    gmat.diffuse_color = (0.42, 0.42, 0.4, 1.0)
    ground.data.materials.append(gmat)
    cam_data = bpy.data.cameras.new("cam")
    cam_data.lens = 35
    cam = bpy.data.objects.new("cam", cam_data)
    scene.collection.objects.link(cam)
    direction = VIEWS[view].normalized()
    cam.location = centre + direction * radius * 3.3  # the bounding sphere fills the height
    cam.rotation_euler = (centre - cam.location).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    scene.render.engine = "BLENDER_WORKBENCH"
    scene.display.shading.light = "STUDIO"
    scene.display.shading.color_type = "TEXTURE" if livery else "MATERIAL"
    scene.display.shading.show_shadows = True
    scene.display.shading.show_cavity = True
    scene.render.resolution_x = 800
    scene.render.resolution_y = 500
    scene.render.filepath = os.path.join(out_dir, "%s_%s.png" % (name, view))
    bpy.ops.render.render(write_still=True)


def main(argv):
    out_dir = argv[0]
    os.makedirs(out_dir, exist_ok=True)
    for item in argv[1:]:
        name, _, view = item.partition(":")
        render(out_dir, name, view or "chase")


if __name__ == "__main__":
    main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
