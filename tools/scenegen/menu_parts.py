"""Small builders the menu scene is written with: dialog windows, captioned buttons,
two-face radio buttons, coin labels and the ad loading panel. Kept apart from
scenes/menu.py so the screen descriptions there read as a list of screens."""

from scenelib import STRETCH, at, button, comp, group, image, label, panel, ref, slider, vec

# Colours of the menu's look.
BLUE = (0.15, 0.45, 0.85, 1)
GREEN = (0.2, 0.65, 0.3, 1)
RED = (0.8, 0.22, 0.2, 1)
AMBER = (0.95, 0.65, 0.1, 1)
GREY = (0.35, 0.38, 0.42, 1)
DARK = (0.08, 0.1, 0.16, 0.94)
GOLD = (1, 0.82, 0.15, 1)

# Publication settings: the pages the menu's links and share sheets point at.
STORE_PAGE = "https://play.google.com/store/apps/details?id=com.busline.game"
OTHER_GAME = "https://play.google.com/store/apps/details?id=com.busline.parking"
MORE_APPS = "https://play.google.com/store/apps/developer?id=Busline+Games"
PRIVACY = "https://busline.example.com/privacy"
FACEBOOK = "https://www.facebook.com/buslinegames"
TWITTER = "https://twitter.com/buslinegames"
YOUTUBE = "https://www.youtube.com/@buslinegames"


class Calls:
    """Shorthand for bound calls on the menu's scripts: C.ssm("turnOnModule", 2)."""

    def __init__(self, targets):
        self.targets = targets  # script type -> "#id:Type"

    def __getattr__(self, short):
        target = self.targets[short]

        def make(method, arg=None):
            c = {"target": target, "method": method}
            if arg is not None:
                c["arg"] = arg
            return c
        return make


def show(obj_id, on=True):
    """The bound object call that shows or hides an object."""
    return {"target": ref(obj_id), "method": "SetActive", "arg": bool(on)}


def btn(s, obj_id, parent, text, calls, x, y, w=220, h=60, anchor=(0.5, 0.5), color=BLUE, name=None, active=True,
        interactable=True, size=24, extra=()):
    return button(s, obj_id, parent, text=text, on_click=list(calls), layout=at(x, y, w, h, anchor), color=color,
                  name=name or text, active=active, interactable=interactable, text_size=size, extra=extra)


def window(s, obj_id, parent, title, w=760, h=480, active=False, name=None, color=DARK, extra=()):
    """A dialog: a dimmed backdrop over the whole screen with a centred window and title.
    Answers the window's id (where the dialog's content goes)."""
    s.add(obj_id, name=name or title.title(), parent=parent, active=active,
          components=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                      comp("Image", color=vec(0, 0, 0, 0.6))] + list(extra))
    win = obj_id + "_win"
    s.add(win, name="Window", parent=obj_id,
          components=[comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], sizeDelta=[w, h]),
                      comp("Image", color=vec(*color))])
    label(s, obj_id + "_title", win, title, layout=at(0, h / 2 - 40, w - 40, 56), size=34, color=GOLD, name="Title")
    return win


def screen(s, obj_id, parent, title, color=(0.06, 0.1, 0.18, 0.82), active=False, name=None, extra=()):
    """A full-screen module with a background and a title across the top."""
    s.add(obj_id, name=name or title.title(), parent=parent, active=active,
          components=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                      comp("Image", color=vec(*color))] + list(extra))
    label(s, obj_id + "_title", obj_id, title, layout=dict(anchor_min=(0.5, 1), pos=(0, -100), size=(800, 70)), size=44,
          color=GOLD, name="Title")
    return obj_id


def coin_label(s, obj_id, parent, coins, x=-40, y=-100, anchor=(1, 1)):
    """A coin counter in a screen's corner (below the top banners); its label joins the menu's
    coin labels."""
    image(s, obj_id, parent, layout=at(x - 110, y, 240, 56, anchor), color=(0.1, 0.12, 0.18, 0.9), name="Coins")
    image(s, obj_id + "_icon", obj_id, layout=at(-90, 0, 40, 40), color=GOLD, name="Coin Icon")
    label(s, obj_id + "_text", obj_id, "0", layout=at(20, 0, 160, 50), size=28, color=GOLD, name="Coin Text",
          align="MiddleLeft")
    coins.append(ref(obj_id + "_text", "Text"))
    return obj_id + "_text"


def radio(s, obj_id, parent, text, calls, x, y, w=200, h=56):
    """A radio button: one button with two faces, the selected one and the unselected one.
    Answers (selected face id, unselected face id)."""
    btn(s, obj_id, parent, None, calls, x, y, w, h, color=(0, 0, 0, 0), name=text)
    sel, unsel = obj_id + "_on", obj_id + "_off"
    panel(s, sel, obj_id, name="Selected", color=GREEN, active=False)
    label(s, sel + "_text", sel, text, layout=STRETCH, size=22, name="Text")
    panel(s, unsel, obj_id, name="Unselected", color=GREY)
    label(s, unsel + "_text", unsel, text, layout=STRETCH, size=22, color=(0.8, 0.8, 0.8, 1), name="Text")
    return sel, unsel


def paid_mark(s, obj_id, parent, x, y):
    """The tick beside a social button once its coins have been paid."""
    label(s, obj_id, parent, "PAID", layout=at(x, y, 90, 40), size=20, color=GREEN, name="Paid Mark", active=False)
    return ref(obj_id, "Text")


def ads_loading_panel(s, obj_id, parent):
    """The ad loading panel: child 0 the dots group (three dots), child 1 the progress group
    whose child 0 carries the load's slider (raw progress, 0 to 0.9)."""
    s.add(obj_id, name="Ads Loading Panel", parent=parent, active=False, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("Image", color=vec(0.02, 0.02, 0.05, 0.96)),
        comp("INTERSIALADS", LOADINGPANEL=ref(obj_id))])
    dots = group(s, obj_id + "_dots", obj_id, name="Dots", layout=at(0, 0, 300, 60))
    for n in range(3):
        image(s, "%s_dot%d" % (obj_id, n), dots, layout=at(-60 + 60 * n, 0, 30, 30), color=GOLD,
              name="Dot %d" % (n + 1), active=False)
    prog = group(s, obj_id + "_progress", obj_id, name="Progress", layout=at(0, -120, 600, 40), active=False)
    slider(s, obj_id + "_slider", prog, value=0, lo=0, hi=0.9, layout=at(0, 0, 600, 24), name="Progress Slider")
    label(s, obj_id + "_text", obj_id, "LOADING", layout=at(0, 90, 400, 60), size=36, name="Title")
    image(s, obj_id + "_spinner", obj_id, layout=at(0, 180, 70, 70), color=(1, 1, 1, 0.8), name="Spinner",
          extra=[comp("RotateObject")])
    return obj_id
