"""Passengers: a man, a woman and a child. The static body (torso, neck, head, hair and a faint
contact shadow on the ground) and four limb nodes that swing when the person walks: "leg_l",
"leg_r" with their origins at the hips, "arm_l", "arm_r" at the shoulders. Axes: facing -Y,
up +Z, the person's left at +X, feet on z = 0. The contact shadow is a round, half-transparent
dark disc as wide as the person's box, which also gives the model its nominal footprint.
"""

import math

import kit
from kit import Mesh


def _limb(length, r_top, r_bottom, mat, n=6, z_top=0.0):
    """A tapered round limb hanging down from its joint (the origin)."""
    return Mesh().lathe([(r_bottom, z_top - length), (r_top, z_top)], n, mat, smooth=True)


def person(height, top_mat="Paint", legs_mat="Trousers", hair="Hair", skirt=False, long_hair=False, footprint=0.55):
    def build():
        s = height / 1.7            # proportions of a 1.7 m adult, the child's head a little bigger
        head_s = s if s > 0.9 else s * 1.18
        # a child's legs are shorter and its head bigger for its height
        hip_z = (0.92 if s > 0.9 else 0.86) * s
        shoulder_z = (1.42 if s > 0.9 else 1.38) * s
        head_r = 0.105 * head_s
        head_z = height - 0.03 * head_s - head_r
        body = Mesh()
        # torso: a loft of rounded sections from the hips to the shoulders
        rings = []
        for z, hw, hd in ((hip_z - 0.04 * s, 0.16, 0.1), (hip_z + 0.18 * s, 0.15, 0.1), (shoulder_z - 0.08 * s, 0.19, 0.11),
                          (shoulder_z + 0.02 * s, 0.15, 0.09)):
            rings.append([(hw * s * math.cos(2 * math.pi * i / 8), -hd * s * math.sin(2 * math.pi * i / 8), z)
                          for i in range(8)])
        body.loft(rings, top_mat, smooth=True)
        if skirt:
            body.lathe([(0.22 * s, hip_z - 0.38 * s), (0.16 * s, hip_z + 0.02 * s)], 10, "Skirt", cap_mat="Skirt",
                       squash=(1.0, 0.75))
        # neck and head, the hair a cap over the back and top of the head
        body.cylinder((0, 0, shoulder_z + 0.06 * head_s), 0.045 * head_s, 0.12 * head_s, "z", 6, "Skin", caps=False)
        body.lathe([(0.0, head_z - head_r), (head_r * 0.8, head_z - head_r * 0.6), (head_r, head_z),
                    (head_r * 0.85, head_z + head_r * 0.55), (0.0, head_z + head_r)], 8, "Skin", smooth=True,
                   squash=(0.9, 1.0))
        # hair: a cap over the top and back of the head, its front edge above the brow;
        # long hair falls behind to the shoulders
        hr = head_r * 1.1
        cap = Mesh().lathe([(hr * 0.8, head_z - hr * 0.35), (hr, head_z + hr * 0.1), (hr * 0.8, head_z + hr * 0.62),
                            (0.0, head_z + hr * 0.93)], 8, hair, smooth=True, squash=(0.92, 1.0))
        lift = 0.5 * hr
        body.add(cap.transformed(lambda p: (p[0], p[1] + 0.12 * hr,
                                            p[2] + (lift * max(0.0, -p[1]) / hr if p[2] < head_z + hr * 0.3 else 0.0))))
        if long_hair:
            body.box((-hr * 0.85, 0.2 * hr, shoulder_z - 0.02 * s), (hr * 0.85, hr * 1.05, head_z + 0.2 * hr), hair)
        # the ground's contact shadow
        r = footprint / 2
        disc = [(r * math.cos(2 * math.pi * i / 12), -r * math.sin(2 * math.pi * i / 12), 0.004) for i in range(12)]
        body.poly(list(reversed(disc)), "Shadow")
        kit.make_object("body", body)
        # legs: trousers (or bare under a skirt) and a shoe reaching forward
        for name, side in (("leg_l", 1), ("leg_r", -1)):
            leg = _limb(hip_z - 0.07 * s, 0.075 * s, 0.05 * s, "Skin" if skirt else legs_mat)
            leg.box((-0.05 * s, -0.15 * s, -hip_z), (0.05 * s, 0.06 * s, -hip_z + 0.08 * s), "Shoes")
            kit.make_object(name, leg, location=(side * 0.085 * s, 0.0, hip_z))
        # arms: sleeves of the top and a hand
        for name, side in (("arm_l", 1), ("arm_r", -1)):
            arm = _limb(0.5 * s, 0.05 * s, 0.04 * s, top_mat)
            arm.blob((0, 0, -0.55 * s), (0.04 * s, 0.04 * s, 0.06 * s), "Skin", subdiv=0, lump=0.0)
            kit.make_object(name, arm, location=(side * 0.215 * s, 0.0, shoulder_z - 0.02 * s))
        return {}
    return build


MODELS = {
    "person_man": (person(1.7), "person", "walker", (0.55, 1.7, 0.55)),
    "person_woman": (person(1.7, legs_mat="Skin", hair="HairBlond", skirt=True, long_hair=True), "person", "walker",
                     (0.55, 1.7, 0.55)),
    "person_child": (person(1.2, legs_mat="Trousers", footprint=0.45), "person", "walker", (0.45, 1.2, 0.45)),
}
