"""One driving scene (day/snow, night or beach) from its level table: the shared gameplay
parts, the scene's road network, ten levels with their routes, the openings, the
check-post cut-scene, then the drawn roads and the scenery around them.

Order: the network is built first (levels ask it for routes, bays and sites), drawn once
every level has added its bays and sites, and the scenery keeps clear of what it drew."""


import network
import roads_draw
import scenery
from gameplay import build_gameplay
from levels_drive import STOP
from routes import LevelBuilder, build_beach_opening, build_opening, build_post_cutscene
from scenelib import Scene, ref


def build_drive_scene(name, table, env, scene_index, openings=None, mode_kind="driving", levelbool=False):
    s = Scene(name)
    # Seven buses: one per bus number the garage keeps a purchase key for (0 to 6).
    gp = build_gameplay(s, kind="driving", env=env, buses=7, scene_index=scene_index)
    gp.ids["cutscenes"] = s.add("Cutscenes", name="Cut-scenes")
    net = network.build(env)
    gp.net = net
    # The ground under the whole map, in tiles (the window culls each by its centre).
    # Its colour tints the grass (or sand) texture.
    ground = {"day": (1, 1, 1, 1), "night": (0.55, 0.6, 0.55, 1), "beach": (1, 1, 1, 1)}[env]
    s.add("ground", name="Ground", parent=gp.world,
          components=[roads_draw.ground(net, ground, texture="sand" if env == "beach" else "grass")])
    if env == "day":
        # The snow mode's white ground, in the same tiles a little above the grass.
        s.add("snow_cover", name="Snow Cover", parent="SnowEnv",
              components=[roads_draw.ground(net, (0.93, 0.95, 1.0, 1), height=-0.03, texture="snow")])
    builders = []
    for i, spec in enumerate(table):
        lb = LevelBuilder(gp, i, spec, mode_kind)
        lb.build_level()
        builders.append(lb)
    if openings:
        for i, style in enumerate(openings):
            build_opening(gp, builders[i], style)
    if mode_kind == "beach":
        for lb in builders:
            if lb.spec.get("opening"):
                build_beach_opening(gp, lb)
        # Beach levels open through their cut-scene manager; should the scene ever be
        # started in another mode, the level start plays the same openings.
        for lb in builders[:5]:
            gp.gm["CUTSCENES"].append(ref(lb.root + "_startcs"))
            gp.gm["director"].append(ref(lb.root + "_startcs", "PlayableDirector"))
    posts = [(lb, a[1]) for lb in builders for a in lb.spec["along"] if a[0] == "post"]
    if posts:
        build_post_cutscene(gp, posts[0][0], posts[0][1])
    if levelbool:
        gp.gm["levelbool"] = True
    net.emit(s, gp.world)
    # The scenery around the roads, off everything the network and the levels laid out.
    scenery.build(s, gp.world, net, env)
    gp.finish()
    # Traffic drives the network in every driving level. Its root comes last, so that
    # the first body and the first spawner of the scene are the bus's and the level's.
    import traffic_gen
    traffic_gen.build(s, None, net, env)
    assert all(lb.spec["stop"] == STOP for lb in builders)
    return s
