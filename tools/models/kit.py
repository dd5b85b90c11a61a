"""The shared pieces of the model scripts: a mesh builder, shapes, materials and the export.

Index
  PALETTE / material()     the named materials (Paint*, Glass, Lamp*, Emissive* and plain colours)
  Mesh                     a mesh under construction: faces with a material each, in metres
    .poly/.quad/.box       plain faces and boxes
    .loft                  rings of points joined into a tube (bodies, poles, limbs), optional caps
    .cylinder/.lathe       round things along an axis, profiles turned about z
    .blob                  a lumpy low-poly ball (tree crowns)
    .mirror_x / .add / .transformed   copies
  ring_*                   cross-sections for lofts (rounded rectangles, circles)
  wheel_mesh()             a tyre with dished rims and a hub
  new_scene()              an empty scene per model
  make_object()            a Mesh into a Blender object whose origin is its pivot
  boolean_cut()            cuts one mesh out of an object (wheel arches)
  finish_uvs()             texture coordinates for every face (box mapping, or a side view)
  scale_all()              stretches a drawn-by-eye model onto its nominal box
  measure() / export_glb() bounding box, triangles and the GLB file

Axes are Blender's: the model's front towards -Y, up +Z, its right side at -X; the exporter
writes +Y up and the engine turns that into its own axes.
"""

import math

import bpy
import bmesh

# ------------------------------------------------------------------ materials

# name -> (rgba, roughness, metallic, emission rgb or None, blend)
PALETTE = {
    "Paint": ((1.0, 1.0, 1.0, 1.0), 0.35, 0.0, None, False),
    "Glass": ((0.08, 0.11, 0.14, 1.0), 0.1, 0.0, None, False),
    "Lamp": ((0.95, 0.95, 0.88, 1.0), 0.2, 0.0, None, False),
    "LampRear": ((0.75, 0.06, 0.05, 1.0), 0.2, 0.0, None, False),
    "Indicator": ((1.0, 0.55, 0.05, 1.0), 0.2, 0.0, None, False),
    "EmissiveSign": ((1.0, 0.62, 0.1, 1.0), 0.5, 0.0, (1.0, 0.62, 0.1), False),
    "EmissiveWhite": ((0.95, 0.95, 0.9, 1.0), 0.5, 0.0, (0.95, 0.95, 0.9), False),
    "EmissiveScreen": ((0.3, 0.9, 0.5, 1.0), 0.5, 0.0, (0.3, 0.9, 0.5), False),
    "Black": ((0.03, 0.03, 0.035, 1.0), 0.6, 0.0, None, False),
    "Rubber": ((0.05, 0.05, 0.05, 1.0), 0.9, 0.0, None, False),
    "Tyre": ((0.06, 0.06, 0.06, 1.0), 0.9, 0.0, None, False),
    "Rim": ((0.72, 0.73, 0.75, 1.0), 0.3, 0.6, None, False),
    "Chrome": ((0.8, 0.8, 0.82, 1.0), 0.2, 0.8, None, False),
    "Metal": ((0.45, 0.47, 0.5, 1.0), 0.5, 0.5, None, False),
    "DarkMetal": ((0.2, 0.21, 0.23, 1.0), 0.5, 0.4, None, False),
    "Bumper": ((0.16, 0.16, 0.17, 1.0), 0.6, 0.0, None, False),
    "Underside": ((0.04, 0.04, 0.04, 1.0), 0.9, 0.0, None, False),
    "DoorGap": ((0.05, 0.05, 0.06, 1.0), 0.7, 0.0, None, False),
    "RoofUnit": ((0.8, 0.81, 0.82, 1.0), 0.5, 0.0, None, False),
    "Skin": ((0.87, 0.68, 0.55, 1.0), 0.6, 0.0, None, False),
    "Hair": ((0.2, 0.13, 0.08, 1.0), 0.8, 0.0, None, False),
    "HairBlond": ((0.72, 0.58, 0.32, 1.0), 0.8, 0.0, None, False),
    "Trousers": ((0.16, 0.2, 0.32, 1.0), 0.8, 0.0, None, False),
    "Skirt": ((0.32, 0.16, 0.2, 1.0), 0.8, 0.0, None, False),
    "Shoes": ((0.1, 0.08, 0.07, 1.0), 0.6, 0.0, None, False),
    "Bark": ((0.33, 0.22, 0.13, 1.0), 0.9, 0.0, None, False),
    "Leaves": ((0.2, 0.45, 0.16, 1.0), 0.8, 0.0, None, False),
    "LeavesDark": ((0.12, 0.33, 0.16, 1.0), 0.8, 0.0, None, False),
    "PalmLeaves": ((0.25, 0.55, 0.18, 1.0), 0.8, 0.0, None, False),
    "PalmTrunk": ((0.55, 0.43, 0.28, 1.0), 0.9, 0.0, None, False),
    "Wood": ((0.55, 0.36, 0.2, 1.0), 0.8, 0.0, None, False),
    "WoodLight": ((0.82, 0.66, 0.45, 1.0), 0.8, 0.0, None, False),
    "Concrete": ((0.62, 0.62, 0.6, 1.0), 0.9, 0.0, None, False),
    "SignGreen": ((0.1, 0.5, 0.25, 1.0), 0.5, 0.0, None, False),
    "SignYellow": ((0.98, 0.8, 0.1, 1.0), 0.5, 0.0, None, False),
    "White": ((0.93, 0.93, 0.93, 1.0), 0.5, 0.0, None, False),
    "Red": ((0.78, 0.1, 0.08, 1.0), 0.5, 0.0, None, False),
    "Orange": ((1.0, 0.42, 0.05, 1.0), 0.6, 0.0, None, False),
    "Canvas": ((0.92, 0.3, 0.22, 1.0), 0.8, 0.0, None, False),
    "CanvasWhite": ((0.95, 0.93, 0.88, 1.0), 0.8, 0.0, None, False),
    "HutBlue": ((0.35, 0.62, 0.85, 1.0), 0.7, 0.0, None, False),
    "Shadow": ((0.0, 0.0, 0.0, 0.35), 1.0, 0.0, None, True),
}


def material(name):
    """The Blender material of a palette name, made once per scene."""
    mat = bpy.data.materials.get(name)
    if mat is not None:
        return mat
    rgba, rough, metal, emit, blend = PALETTE[name]
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = rgba
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Metallic"].default_value = metal
    if emit is not None:
        bsdf.inputs["Emission"].default_value = (emit[0], emit[1], emit[2], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if blend:
        bsdf.inputs["Alpha"].default_value = rgba[3]
        mat.blend_method = "BLEND"
    mat.diffuse_color = rgba  # what the preview (workbench) shows
    return mat


# ------------------------------------------------------------------ rings (cross-sections)

def ring_rounded_rect(hw, z0, z1, r_top, r_bottom=0.0, segs=3, x0=0.0):
    """A closed ring in the x-z plane (y = 0): a rectangle |x - x0| <= hw, z0..z1 whose top
    corners are rounded by r_top and bottom corners by r_bottom, counter-clockwise in the
    (x, z) plane (as seen from -Y), the order loft() wants."""
    pts = []

    def corner(cx, cz, r, a0, a1, n):
        if r <= 0.0 or n == 0:
            pts.append((cx + r * math.cos(a0), cz + r * math.sin(a0)))
            return
        for i in range(n + 1):
            a = a0 + (a1 - a0) * i / n
            pts.append((cx + r * math.cos(a), cz + r * math.sin(a)))

    rb = min(r_bottom, hw, (z1 - z0) / 2)
    rt = min(r_top, hw, (z1 - z0) - rb)
    sb = 1 if rb > 0 else 0
    corner(x0 - hw + rb, z0 + rb, rb, -math.pi / 2, -math.pi, sb) if rb > 0 else pts.append((x0 - hw, z0))
    corner(x0 - hw + rt, z1 - rt, rt, math.pi, math.pi / 2, segs) if rt > 0 else pts.append((x0 - hw, z1))
    corner(x0 + hw - rt, z1 - rt, rt, math.pi / 2, 0.0, segs) if rt > 0 else pts.append((x0 + hw, z1))
    corner(x0 + hw - rb, z0 + rb, rb, 0.0, -math.pi / 2, sb) if rb > 0 else pts.append((x0 + hw, z0))
    pts.reverse()
    return pts


def ring_circle(r, n, rz=None, start=0.0):
    """n points of an ellipse (r in x, rz in z) in the x-z plane, counter-clockwise seen from -Y."""
    rz = r if rz is None else rz
    return [(r * math.cos(start + 2 * math.pi * i / n), rz * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


# ------------------------------------------------------------------ the mesh builder

class Mesh:
    """Faces (each a vertex loop with a material name and a smooth flag) in the mesh's own
    space; vertices are shared only within one face, so flat shading is the default."""

    def __init__(self):
        self.faces = []  # (points, material, smooth)

    def poly(self, pts, mat, smooth=False):
        self.faces.append(([tuple(float(c) for c in p) for p in pts], mat, smooth))
        return self

    def quad(self, a, b, c, d, mat, smooth=False):
        return self.poly([a, b, c, d], mat, smooth)

    def add(self, other, offset=(0.0, 0.0, 0.0)):
        ox, oy, oz = offset
        for pts, mat, smooth in other.faces:
            self.faces.append(([(x + ox, y + oy, z + oz) for x, y, z in pts], mat, smooth))
        return self

    def transformed(self, fn):
        out = Mesh()
        for pts, mat, smooth in self.faces:
            out.faces.append(([fn(p) for p in pts], mat, smooth))
        return out

    def mirror_x(self):
        """This mesh plus its mirror image across x = 0 (windings turned so both face out)."""
        for pts, mat, smooth in list(self.faces):
            self.faces.append(([(-x, y, z) for x, y, z in reversed(pts)], mat, smooth))
        return self

    def box(self, lo, hi, mat, faces="xXyYzZ", mats=None):
        """An axis-aligned box; `faces` picks which sides exist (x = the -x side, X = +x ...);
        `mats` may name a material per side letter."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        mats = mats or {}
        side = {
            "x": [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],
            "X": [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
            "y": [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
            "Y": [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)],
            "z": [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)],
            "Z": [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
        }
        for k in faces:
            self.poly(side[k], mats.get(k, mat))
        return self

    def loft(self, rings, mat, cap0=True, cap1=True, smooth=False, mat_of=None, cap_mat=None):
        """Joins rings (lists of 3-d points, all the same length, each closed) into a tube;
        caps close the first and last ring. Each ring's points run counter-clockwise seen
        from before the first ring (looking along the tube), so the faces face out.
        `mat_of(i, j, pts)` may pick the material of the face between ring i and i+1 at
        point j."""
        n = len(rings[0])
        for i in range(len(rings) - 1):
            a, b = rings[i], rings[i + 1]
            for j in range(n):
                k = (j + 1) % n
                pts = [a[j], b[j], b[k], a[k]]
                if _degenerate(pts):
                    pts = _dedupe(pts)
                    if len(pts) < 3:
                        continue
                m = mat_of(i, j, pts) if mat_of else mat
                self.poly(pts, m, smooth)
        if cap0:
            self.poly(list(rings[0]), cap_mat or mat)
        if cap1:
            self.poly(list(reversed(rings[-1])), cap_mat or mat)
        return self

    def extrude_y(self, ring2d, y0, y1, mat, **kw):
        """A ring in the x-z plane pulled from y0 to y1."""
        r0 = [(x, y0, z) for x, z in ring2d]
        r1 = [(x, y1, z) for x, z in ring2d]
        return self.loft([r0, r1], mat, **kw)

    def cylinder(self, centre, radius, length, axis, n, mat, caps=True, smooth=True, cap_mat=None, r1=None,
                 start=0.0):
        """A cylinder (or a cone frustum when r1 is given) of `length` centred on `centre`
        along axis "x", "y" or "z", its first side at angle `start` (radians)."""
        r1 = radius if r1 is None else r1
        cx, cy, cz = centre
        h = length / 2
        rings = []
        for t, r in ((-h, radius), (h, r1)):
            ring = []
            for i in range(n):
                a = start + 2 * math.pi * i / n
                u, v = r * math.cos(a), r * math.sin(a)
                if axis == "z":
                    ring.append((cx + u, cy - v, cz + t))
                elif axis == "y":
                    ring.append((cx + u, cy + t, cz + v))
                else:
                    ring.append((cx + t, cy + u, cz - v))
            rings.append(ring)
        return self.loft(rings, mat, cap0=caps, cap1=caps, smooth=smooth, cap_mat=cap_mat)

    def lathe(self, profile, n, mat, centre=(0.0, 0.0, 0.0), smooth=False, mat_of=None, squash=(1.0, 1.0),
              cap_mat=None, caps=True):
        """Turns a profile of (radius, z) points (bottom to top) about the z axis; radius 0
        ends close the shape."""
        cx, cy, cz = centre
        rings = []
        for r, z in profile:
            rings.append([(cx + squash[0] * r * math.cos(2 * math.pi * i / n),
                           cy - squash[1] * r * math.sin(2 * math.pi * i / n), cz + z) for i in range(n)])
        return self.loft(rings, mat, cap0=caps and profile[0][0] > 0, cap1=caps and profile[-1][0] > 0,
                         smooth=smooth, mat_of=mat_of, cap_mat=cap_mat)

    def blob(self, centre, radii, mat, subdiv=1, seed=1, lump=0.12):
        """A lumpy ball: an icosphere with each vertex pushed in or out by a fixed pseudo-random
        amount (the same every run)."""
        verts, tris = _icosphere(subdiv)
        rnd = _Rand(seed)
        bumps = [1.0 + lump * (2 * rnd.next() - 1) for _ in verts]
        cx, cy, cz = centre
        rx, ry, rz = radii
        pts = [(cx + rx * v[0] * s, cy + ry * v[1] * s, cz + rz * v[2] * s) for v, s in zip(verts, bumps)]
        for a, b, c in tris:
            self.poly([pts[a], pts[b], pts[c]], mat)
        return self

    def triangles(self):
        return sum(len(p) - 2 for p, _, _ in self.faces)


def wheel_mesh(radius, width, n, axis="z", rim=0.62, hub=0.2, well=True):
    """A tyre with a rim on both faces, centred on the origin, its axle along `axis`
    ("z" or "x"): the tyre's rounded tread and sidewalls ("Tyre"), the rims dished in
    ("Rim", a darker well inside the lip) and a hub standing out of them ("Chrome"), all
    within +-width/2. Without the well the rims are flat discs (cheap far-away wheels)."""
    h = width / 2
    ri = radius * rim
    prof = [(ri, -h * 0.9), (radius * 0.9, -h), (radius, -h * 0.6), (radius, h * 0.6), (radius * 0.9, h),
            (ri, h * 0.9)]
    m = Mesh().lathe(prof, n, "Tyre", smooth=False, caps=not well, cap_mat="Rim")
    if not well:
        return m.transformed(lambda p: (p[2], p[1], -p[0])) if axis == "x" else m
    # each rim: the lip at the tyre, a dark well and the flat face of the wheel (a lathe
    # faces outwards when its profile runs from the lip inwards on the +z face, and from
    # the middle outwards on the -z face)
    well = [(ri, h * 0.9), (ri * 0.93, h * 0.62), (ri * 0.62, h * 0.55), (0.0, h * 0.55)]
    mats = ["Rim", "DarkMetal", "Rim"]
    m.lathe(well, n, "Rim", mat_of=lambda i, j, pts: mats[i], caps=False)
    m.lathe([(r, -z) for r, z in reversed(well)], n, "Rim", mat_of=lambda i, j, pts: mats[2 - i], caps=False)
    hr = radius * hub
    if hub > 0:
        m.lathe([(hr * 0.7, -h * 0.98), (hr, -h * 0.55)], max(6, n // 3), "Chrome", cap_mat="Chrome")
        m.lathe([(hr, h * 0.55), (hr * 0.7, h * 0.98)], max(6, n // 3), "Chrome", cap_mat="Chrome")
    if axis == "x":
        m = m.transformed(lambda p: (p[2], p[1], -p[0]))
    return m


def _dedupe(pts):
    out = []
    for p in pts:
        if not out or _dist(out[-1], p) > 1e-7:
            out.append(p)
    if len(out) > 1 and _dist(out[0], out[-1]) <= 1e-7:
        out.pop()
    return out


def _degenerate(pts):
    return any(_dist(pts[i], pts[(i + 1) % len(pts)]) <= 1e-7 for i in range(len(pts)))


def _dist(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


class _Rand:
    """A tiny linear congruential generator: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x7FFFFFFF


def _icosphere(subdiv):
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [_unit(v) for v in verts]
    tris = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
            (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
            (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(subdiv):
        cache = {}
        out = []

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                va, vb = verts[a], verts[b]
                verts.append(_unit(((va[0] + vb[0]) / 2, (va[1] + vb[1]) / 2, (va[2] + vb[2]) / 2)))
                cache[key] = len(verts) - 1
            return cache[key]

        for a, b, c in tris:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            out += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        tris = out
    return verts, tris


def _unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return (v[0] / n, v[1] / n, v[2] / n)


# ------------------------------------------------------------------ scene and objects

def new_scene():
    """An empty scene (no cube, camera or light) for the next model."""
    bpy.ops.wm.read_factory_settings(use_empty=True)


def make_object(name, mesh, location=(0.0, 0.0, 0.0)):
    """A Blender object named `name` with its origin at `location`; the mesh's points are in
    the object's own space (relative to that origin)."""
    me = bpy.data.meshes.new(name)
    verts, polys, mats, smooth = [], [], [], []
    mat_index = {}
    for pts, mat, sm in mesh.faces:
        base = len(verts)
        verts.extend(pts)
        polys.append(list(range(base, base + len(pts))))
        if mat not in mat_index:
            mat_index[mat] = len(mat_index)
            me.materials.append(material(mat))
        mats.append(mat_index[mat])
        smooth.append(sm)
    me.from_pydata(verts, [], polys)
    for poly, m, sm in zip(me.polygons, mats, smooth):
        poly.material_index = m
        poly.use_smooth = sm
    # Join the points faces share (same place): smooth faces then share normals across edges,
    # flat faces keep their own.
    bm = bmesh.new()
    bm.from_mesh(me)
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
    bm.to_mesh(me)
    bm.free()
    me.use_auto_smooth = True
    me.auto_smooth_angle = math.radians(35)
    me.validate()
    obj = bpy.data.objects.new(name, me)
    obj.location = location
    bpy.context.scene.collection.objects.link(obj)
    return obj


def boolean_cut(obj, cutter_mesh):
    """Cuts `cutter_mesh` (in obj's space) out of obj and keeps the cutter's materials on the
    cut faces."""
    cutter = make_object(obj.name + "_cut", cutter_mesh, obj.location)
    mod = obj.modifiers.new("cut", "BOOLEAN")
    mod.operation = "DIFFERENCE"
    mod.solver = "EXACT"
    mod.material_mode = "TRANSFER"
    mod.object = cutter
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.modifier_apply(modifier=mod.name)
    bpy.data.objects.remove(cutter, do_unlink=True)


def finish_uvs(obj, side_view=None, metres=1.0):
    """Texture coordinates for every face. Faces box-map by their dominant axis in metres
    (repeats of `metres`); with side_view=(ymin, ymax, zmin, zmax), "Paint" faces map as a
    side view instead: u 0..1 from the front (ymin) to the back, v 0..1 from the bottom up."""
    me = obj.data
    uv = me.uv_layers.new(name="UVMap")
    loc = obj.location
    for poly in me.polygons:
        n = poly.normal
        mat = me.materials[poly.material_index].name if me.materials else ""
        paint = side_view is not None and mat.startswith("Paint")
        ax = max(range(3), key=lambda i: abs(n[i]))
        for li in poly.loop_indices:
            p = me.vertices[me.loops[li].vertex_index].co
            x, y, z = p.x + loc.x, p.y + loc.y, p.z + loc.z
            if paint:
                y0, y1, z0, z1 = side_view
                u, v = (y - y0) / (y1 - y0), (z - z0) / (z1 - z0)
            elif ax == 2:
                u, v = x / metres, y / metres
            elif ax == 0:
                u, v = y / metres, z / metres
            else:
                u, v = x / metres, z / metres
            uv.data[li].uv = (round(u, 5), round(v, 5))


def scale_all(factors):
    """Scales every object's mesh and place by (fx, fy, fz) about the origin."""
    fx, fy, fz = factors
    for obj in bpy.context.scene.objects:
        if obj.type != "MESH":
            continue
        for v in obj.data.vertices:
            v.co = (v.co.x * fx, v.co.y * fy, v.co.z * fz)
        obj.location = (obj.location.x * fx, obj.location.y * fy, obj.location.z * fz)


def measure():
    """(min, max) corners of every mesh in the scene and its triangle count."""
    lo = [math.inf] * 3
    hi = [-math.inf] * 3
    tris = 0
    deps = bpy.context.evaluated_depsgraph_get()
    for obj in bpy.context.scene.objects:
        if obj.type != "MESH":
            continue
        ev = obj.evaluated_get(deps)
        me = ev.to_mesh()
        me.calc_loop_triangles()
        tris += len(me.loop_triangles)
        mw = obj.matrix_world
        for v in me.vertices:
            w = mw @ v.co
            for i in range(3):
                lo[i] = min(lo[i], w[i])
                hi[i] = max(hi[i], w[i])
        ev.to_mesh_clear()
    return lo, hi, tris


def export_glb(path):
    """Writes the scene as a binary glTF: +Y up, normals and UVs, no cameras or lights."""
    bpy.ops.export_scene.gltf(
        filepath=str(path), export_format="GLB", use_selection=False, export_cameras=False,
        export_lights=False, export_apply=True, export_normals=True, export_texcoords=True,
        export_tangents=False, export_colors=False, export_yup=True, export_materials="EXPORT",
        export_animations=False, export_extras=False, export_copyright="")
