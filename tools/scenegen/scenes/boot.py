"""Scene 0: the start-up screen. The boot loader holds the title for a moment and then
loads the menu behind a progress bar; the cross-scene flags object and the ad facade (with
its ad manager, units, countdown panel, black cover and the analytics start-up) are created
here once and live through every later load."""

import json
import os

from scenelib import STRETCH, Scene, at, canvas, comp, image, label, panel, ref, slider

OUTPUT = "scenes/boot.json"

HERE = os.path.dirname(os.path.abspath(__file__))
FACADE = os.path.join(HERE, "..", "..", "..", "content", "resources", "AdsFacade.json")


def facade_objects():
    """The ad facade's objects as the ads engineer keeps them in content/resources."""
    with open(FACADE, encoding="utf-8") as f:
        return json.load(f)["objects"]


def build():
    s = Scene("boot")
    s.add("boot_camera", name="Boot Camera", pos=(0, 1, -10), components=[
        comp("Camera", depth=0, farClipPlane=100, backgroundColor=[0.05, 0.07, 0.12, 1]), comp("AudioListener")])

    # The flags that outlive every scene load (a later copy removes itself).
    s.add("flags", name="Scene Flags", components=[comp("dontDestryOnLoad")])

    # The ad facade with its manager and the analytics start-up, copied from the resource.
    for o in facade_objects():
        s.add(o["id"], name=o.get("name"), parent=o.get("parent"), active=o.get("active", True),
              components=o.get("components", ()))

    # The start-up screen.
    canvas(s, "boot_canvas", name="Boot Canvas", order=0)
    panel(s, "boot_bg", "boot_canvas", name="Background", color=(0.05, 0.09, 0.16, 1))
    label(s, "boot_title", "boot_bg", "BUSLINE", layout=at(0, 120, 900, 140), size=96, color=(1, 0.82, 0.15, 1),
          name="Title")
    label(s, "boot_sub", "boot_bg", "City Coach Driver", layout=at(0, 30, 700, 60), size=36, name="Subtitle")
    image(s, "boot_bus", "boot_bg", layout=at(0, -80, 360, 90), color=(0.95, 0.75, 0.1, 1), name="Bus Badge")
    label(s, "boot_loading", "boot_bg", "LOADING...", layout=at(0, -190, 400, 50), size=28, name="Loading Text")
    slider(s, "boot_slider", "boot_bg", value=0, lo=0, hi=100, layout=at(0, -240, 700, 26), name="Loading Slider")
    # The picture slot the loader keeps a reference to (it shows the publisher's badge).
    image(s, "boot_ads_image", "boot_bg", layout=dict(anchor_min=(1, 0), pos=(-110, 60), size=(180, 60)),
          color=(0.2, 0.3, 0.45, 1), name="Ads Image")
    label(s, "boot_ads_text", "boot_ads_image", "BUSLINE GAMES", layout=STRETCH, size=18, name="Text")

    s.add("boot_loader", name="Boot Loader", components=[
        comp("Movetonextscene", loadingSlider=ref("boot_slider", "Slider"), deleteSavedStore=False, cash=0,
             AdsImage=ref("boot_ads_image"))])
    return s
