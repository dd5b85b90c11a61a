"""Scene 1: the menu. One module (screen) shows at a time:

    0  main menu      (opened after a level; profile, settings, free coins, offers, about, exit)
    1  garage         (the bus browser, the coach garage and the classic two-bus selector)
    2  mode screen    (where the driving level list returns)
    3  level list     (ten buttons per list with their lock overlays)
    4  type screen    (driving or parking; where the parking level list returns)

The player's way into a level: PLAY -> type -> mode -> level (the list's canvas animation
ends in the launch). The garage is the main menu's GARAGE button; its PLAY takes the shown
bus and goes on to the type screen, and choosing a coach does the same after an
interstitial. Behind the screens stands the garage hall with the buses on show.
"""

from menu_parts import (AMBER, BLUE, FACEBOOK, GOLD, GREEN, GREY, MORE_APPS, OTHER_GAME, PRIVACY, RED,
                        STORE_PAGE, TWITTER, YOUTUBE, Calls, ads_loading_panel, btn, coin_label, paid_mark, radio,
                        screen, show, window)
from gameplay import BUS_CLEARANCE, BUS_MODEL_SIZE, bus_door_panels, bus_model, bus_wheels
from scenelib import STRETCH, Scene, at, box, call, canvas, comp, group, image, label, ref, renderer, slider, vec

OUTPUT = "scenes/menu.json"

MODULES = ["mod_main", "mod_garage", "mod_mode", "mod_levels", "mod_type"]
MAIN, GARAGE, MODE, LEVELS, TYPE = range(5)
MODE_NAMES = ["DAY", "AUTUMN", "SNOW", "NIGHT", "BEACH"]
MODE_COLORS = [(0.95, 0.7, 0.15, 1), (0.85, 0.45, 0.15, 1), (0.75, 0.85, 0.95, 1), (0.2, 0.25, 0.55, 1),
               (0.2, 0.7, 0.8, 1)]
PICTURES = ["Player1", "Player2", "Player3", "Player4"]

# The garage browser: one model in four paint schemes; prices charged are the script's own
# (3000, 6000, 9000), these are the labels.
CITY_BUSES = [("BusPaintYellow", "FREE", 0.55, 0.6, 0.5), ("BusPaintBlue", "3000", 0.65, 0.65, 0.6),
              ("BusPaintRed", "6000", 0.8, 0.7, 0.75), ("BusPaintGreen", "9000", 0.95, 0.85, 0.9)]
# The coach garage: one coach per bus number the levels carry.
# A show bus's pivot (its body's centre) above the floor it stands on.
SHOW_BUS_Y = BUS_MODEL_SIZE[1] / 2 + BUS_CLEARANCE
COACH_PRICES = [0, 2000, 4000, 6000, 8000, 10000, 12000]
COACH_COLORS = [(0.95, 0.75, 0.1, 1), (0.15, 0.45, 0.85, 1), (0.85, 0.2, 0.2, 1), (0.2, 0.65, 0.35, 1),
                (0.9, 0.9, 0.9, 1), (0.55, 0.3, 0.7, 1), (0.95, 0.5, 0.15, 1)]
COACH_NAMES = ["City Hopper", "Blue Liner", "Red Express", "Green Tourer", "Silver Star", "Purple Night",
               "Orange Sprint"]


class Menu:
    def __init__(self):
        self.s = Scene("menu")
        self.coins = []  # the coin labels, in the order they are built
        self.C = Calls({
            "ssm": ref("menu_mgr", "sceneSwitchManager"),
            "tsm": ref("mod_type", "typeSelectionManager"),
            "mm": ref("mod_main", "MainMenuManager"),
            "ms": ref("mod_mode", "ModeSelection"),
            "lm": ref("mod_levels", "LevelManager"),
            "bs": ref("garage_city", "BusSelection"),
            "oz": ref("garage_coach", "busselectionbyozrin"),
            "nb": ref("garage_classic", "NewBusSelectionSystem"),
            "nt": ref("menu_mgr", "NameTransfer"),
            "rts": ref("menu_mgr", "RewardTestingSystem"),
            "anim": ref("garage_classic", "animplay"),
            "tex": ref("garage_classic", "NewTextureScript"),
            "flash": ref("menu_mgr", "flashscript"),
            "bas": ref("main_social_bar", "ButtonAnimationScript"),
        })

    # ------------------------------------------------------------ the hall behind the menus

    def hall(self):
        s = self.s
        s.add("menu_camera", name="Menu Camera", pos=(0, 4, -16), rot=(10, 0, 0), components=[
            comp("Camera", depth=0, farClipPlane=300, fieldOfView=55, backgroundColor=vec(0.1, 0.12, 0.18, 1)),
            comp("AudioListener")])
        # The garage hall shown behind the main menu (hidden while the level list is up).
        s.add("garage_set", name="Garage Hall")
        box(s, "hall_floor", "garage_set", pos=(0, -0.05, 0), size=(40, 0.1, 30), color=(0.75, 0.75, 0.8, 1),
            name="Floor", texture="concrete")
        box(s, "hall_back", "garage_set", pos=(0, 6, 14), size=(40, 12, 0.4), color=(0.55, 0.6, 0.7, 1), name="Back Wall",
            texture="concrete")
        box(s, "hall_left", "garage_set", pos=(-20, 6, 0), size=(0.4, 12, 30), color=(0.25, 0.27, 0.32, 1),
            name="Left Wall")
        box(s, "hall_right", "garage_set", pos=(20, 6, 0), size=(0.4, 12, 30), color=(0.25, 0.27, 0.32, 1),
            name="Right Wall")
        s.add("garage_props", name="Garage Props")
        for n, x in enumerate((-12, -6, 6, 12)):
            box(s, "prop_lamp%d" % n, "garage_props", pos=(x, 11, 4), size=(3, 0.3, 1), color=(1, 0.95, 0.8, 1),
                name="Lamp", emissive=True)
        box(s, "prop_tyres", "garage_props", pos=(-16, 0.6, 10), size=(2, 1.2, 2), color=(0.08, 0.08, 0.08, 1),
            name="Tyre Stack")
        box(s, "prop_toolbox", "garage_props", pos=(16, 0.8, 10), size=(2.5, 1.6, 1.2), color=(0.8, 0.15, 0.15, 1),
            name="Tool Box")
        # The browser's four buses: the one on the turntable wears the chosen paint; the
        # three others stand beside it. Each has a marker it returns to. Every show bus is
        # drawn as the bus it stands for drives (its model, its wheels on its axles): its
        # pivot is the body's centre, SHOW_BUS_Y above the floor it stands on.
        s.add("city_buses", name="Show Buses", parent="garage_set")
        s.add("turntable", name="Turntable", parent="city_buses", pos=(0, 0.05, 2), components=[
            renderer("Cylinder", (9, 0.1, 9), (0.4, 0.4, 0.45, 1)),
            comp("Rotator", curve={"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1}]}, speed=0.4)])
        top = 0.1  # the turntable's top
        spots = [(0, top + SHOW_BUS_Y, 2), (-12, SHOW_BUS_Y, 11), (0, SHOW_BUS_Y, 11), (12, SHOW_BUS_Y, 11)]
        self.city_buses = []
        for n, pos in enumerate(spots):
            parent = "turntable" if n == 0 else "city_buses"
            local = (0, top - 0.05 + SHOW_BUS_Y, 0) if n == 0 else pos
            bid = "city_bus%d" % n
            s.add(bid, name="Show Bus %d" % (n + 1), parent=parent, pos=local, rot=(0, 30 if n == 0 else 90, 0),
                  components=[renderer("Box", BUS_MODEL_SIZE, (1, 1, 1, 1) if n == 0 else COACH_COLORS[n],
                                       material="GarageBusBody" if n == 0 else None, model=bus_model(n)),
                              comp("MeshSize", mesh=ref(bid, "Renderer"))])
            bus_wheels(s, bid, n, (0, 0, 0))
            bus_door_panels(s, bid, n, (0, 0, 0))
            s.add(bid + "_spot", name="Spot %d" % (n + 1), parent="city_buses", pos=pos,
                  rot=(0, 30 if n == 0 else 90, 0))
            self.city_buses.append(bid)
        # The coach garage's own hall, shown while the coach garage is open.
        s.add("coach_set", name="Coach Hall", active=False)
        box(s, "coach_floor", "coach_set", pos=(-13, -0.03, 2), size=(9, 0.1, 14), color=(0.5, 0.55, 0.65, 1),
            name="Floor", texture="concrete")
        box(s, "coach_stripe", "coach_set", pos=(-13, 0.03, 2), size=(0.6, 0.02, 14), color=(0.95, 0.8, 0.1, 1),
            name="Lane Stripe")
        s.add("coach_props", name="Coach Props", active=False)
        box(s, "coach_sign", "coach_props", pos=(-13, 9, 13), size=(14, 2.5, 0.3), color=(0.15, 0.45, 0.85, 1),
            name="Sign")
        self.coaches = []
        for n, c in enumerate(COACH_COLORS):
            cid = "coach%d" % n
            s.add(cid, name=COACH_NAMES[n], parent="coach_set", pos=(-13, 0.02 + SHOW_BUS_Y, 2), active=False, components=[
                renderer("Box", BUS_MODEL_SIZE, c, model=bus_model(n)),
                comp("Animator", states=[{"name": "Idle", "length": 1, "loop": True},
                                         {"name": "BusForward%d" % n, "length": 3},
                                         {"name": "busArrive%d" % n, "length": 3}], defaultState="Idle")])
            bus_wheels(s, cid, n, (0, 0, 0))
            bus_door_panels(s, cid, n, (0, 0, 0))
            self.coaches.append(cid)
        # The classic selector's two buses on their stand.
        s.add("classic_set", name="Classic Stand", active=False)
        s.add("classic_stand", name="Stand", parent="classic_set", pos=(13, 0.05, 2), components=[
            renderer("Cylinder", (10, 0.1, 10), (0.5, 0.45, 0.4, 1)),
            comp("Animator", states=[{"name": "Idle", "length": 1, "loop": True},
                                     {"name": "busgarageaim", "length": 1.5}, {"name": "bus2", "length": 1.5}],
                 defaultState="Idle")])
        self.classic = []
        for n, c in enumerate([(0.85, 0.75, 0.55, 1), (0.3, 0.2, 0.15, 1)]):
            cid = "classic_bus%d" % n
            s.add(cid, name="Classic Bus %d" % (n + 1), parent="classic_stand", pos=(0, 0.05 + SHOW_BUS_Y, 0),
                  active=n == 0, components=[renderer("Box", BUS_MODEL_SIZE, c,
                                                      material="ClassicBusBody" if n == 0 else None,
                                                      model=bus_model(n))])
            bus_wheels(s, cid, n, (0, 0, 0))
            bus_door_panels(s, cid, n, (0, 0, 0))
            self.classic.append(cid)

    # ------------------------------------------------------------ controller, sounds, music

    def controller(self):
        s, C = self.s, self.C
        s.add("menu_flags", name="Scene Flags", components=[comp("dontDestryOnLoad")])
        s.add("menu_mgr", name="Menu Manager", components=[
            comp("sceneSwitchManager"), comp("NameTransfer"), comp("RewardedPanel"), comp("RewardTestingSystem"),
            comp("CustomBannerSystem"), comp("FreeCoins1stTime"),
            # The "coach ready" flash on the type screen after a coach is chosen (the garage
            # itself is gone by then, so the flash lives here).
            comp("flashscript", falshscren=ref("type_bus_ready"), falshscrennxt=ref("type_bus_glow"),
                 objToPlayAnim=ref("coach0", "Animator"))])
        s.add("menu_sounds", name="Sounds", parent="menu_mgr")
        for sid, clip in (("snd_click", "MenuClick"), ("snd_click2", "MenuClickSword"), ("snd_reward", "RewardCoins"),
                          ("snd_counter", "CounterTick")):
            s.add(sid, name=clip, parent="menu_sounds", components=[comp("AudioSource", clip=clip, playOnAwake=False)])
        s.add("menu_music", name="Menu Music", tag="Background Music", components=[
            comp("AudioSource", clip="MusicMenu", loop=True, playOnAwake=True, volume=0.7)])
        s.add("menu_fx", name="Effects", components=[comp("AudioSource", playOnAwake=False)])
        canvas(s, "menu_canvas", name="Menu Canvas", order=0)
        canvas(s, "menu_overlay", name="Overlay", order=40)

    def finish_controller(self):
        s = self.s
        ssm = s.component("menu_mgr", "sceneSwitchManager")
        ssm.update({
            "allModules": [ref(m) for m in MODULES], "deleteAllPreferences": False, "comingFromGamePlay": False,
            "coinddisplaytext": self.coins, "loadingpanelforads": ref("menu_ads_loading"),
            "loadingSlider": ref("menu_ads_loading_slider", "Slider"), "Loader": ref("menu_ads_loading"),
            "buttonclick": ref("snd_click", "AudioSource"), "buttonclicksowrd": ref("snd_click2", "AudioSource")})
        nt = s.component("menu_mgr", "NameTransfer")
        nt.update({"TheName": "", "InputField": ref("profile_name_input"),
                   "TextDisplay": [ref("main_player_name"), ref("profile_name_label")],
                   "Save_Button": ref("profile_save")})
        s.component("menu_mgr", "RewardedPanel")["_RewardedPanel"] = ref("rewarded_wait")

    # ------------------------------------------------------------ module 0: the main menu

    def main_menu(self):
        s, C = self.s, self.C
        s.add("mod_main", name="Main Menu", parent="menu_canvas", components=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]), comp("MainMenuManager")])
        main = group(s, "main_panel", "mod_main", name="Main Panel")
        label(s, "main_title", main, "BUSLINE", layout=dict(anchor_min=(0.5, 1), pos=(0, -190), size=(700, 100)),
              size=80, color=GOLD, name="Title", )
        s.add("main_logo_anim", name="Title Glow", parent=main, components=[
            comp("RectTransform", anchorMin=[0.5, 1], anchorMax=[0.5, 1], anchoredPosition=[0, -245], sizeDelta=[420, 6]),
            comp("Image", color=vec(*GOLD)),
            comp("Animator", states=[{"name": "Glow", "length": 2, "loop": True}], defaultState="Glow"),
            comp("PlayFirstAnimation", playAnimationName="Glow")])
        # Top bar: the player, the coins, free coins, offers, settings.
        # (Below the adaptive banner the menu shows across the top.)
        top = group(s, "main_top", main, name="Top Bar", layout=dict(anchor_min=(0, 1), anchor_max=(1, 1),
                                                                     pos=(0, -105), size=(0, 100)))
        btn(s, "main_profile", top, None, [show("profile_panel"), C.ssm("playbuttonclick")], 90, 0, 120, 90,
            anchor=(0, 0.5), color=(0.12, 0.15, 0.22, 1), name="Profile")
        image(s, "main_player_pic", "main_profile", layout=at(0, 8, 64, 64), sprite=PICTURES[0], name="Picture")
        label(s, "main_player_name", top, "PLAYER", layout=at(260, 0, 200, 40, (0, 0.5)), size=24,
              align="MiddleLeft", name="Player Name")
        coin_label(s, "main_coins", top, self.coins, x=-380, y=0, anchor=(1, 0.5))
        btn(s, "main_coins_btn", top, "+", [C.mm("onCoinsPanelClick")], -300, 0, 56, 56, anchor=(1, 0.5), color=GREEN,
            name="Free Coins", size=34)
        btn(s, "main_offers_btn", top, "OFFERS", [C.mm("onOffersPanelClick")], -180, 0, 140, 56, anchor=(1, 0.5),
            color=AMBER, name="Offers")
        btn(s, "main_settings_btn", top, "SET", [C.mm("onSettingsPanelClick")], -60, 0, 80, 56, anchor=(1, 0.5),
            color=GREY, name="Settings")
        # Centre: play and the garage.
        btn(s, "main_play", main, "PLAY", [C.mm("OnPlayButtonClick"), C.ssm("turnOnModuleFromMode", TYPE)], 0, 40,
            360, 110, color=GREEN, name="Play", size=48)
        btn(s, "main_garage", main, "GARAGE", [C.ssm("turnOnModule", GARAGE), C.ssm("playbuttonclick")], 0, -90,
            300, 80, color=BLUE, name="Garage", size=34)
        # Bottom row: rate, more apps, privacy, share, about, exit.
        row = [("RATE US", [C.mm("onRateUsButtonClick")]), ("MORE GAMES", [C.mm("onMoreAppsButtonClick")]),
               ("PRIVACY", [C.mm("onPrivacyPolicyButtonClick")]), ("SHARE", [C.mm("shareGameButton")]),
               ("ABOUT", [C.mm("onAboutUsClick")]), ("EXIT", [C.mm("OnExitButtonClick")])]
        for n, (text, calls) in enumerate(row):
            btn(s, "main_row%d" % n, main, text, calls, -500 + n * 200, 60, 180, 60, anchor=(0.5, 0),
                color=RED if text == "EXIT" else GREY, name=text.title())
        # A slide-up bar of links to the game's pages.
        bar = "main_social_bar"
        s.add(bar, name="Follow Us", parent=main, components=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[0, 0], anchoredPosition=[120, 170], sizeDelta=[200, 60]),
            comp("Image", color=vec(0.12, 0.15, 0.22, 1)),
            comp("Button", targetGraphic=ref(bar), onClick=[C.ssm("playbuttonclick")]),
            comp("ButtonAnimationScript", positionIncrement=60, speed=0.4)])
        label(s, bar + "_text", bar, "FOLLOW US", layout=STRETCH, size=22, name="Text")
        # Each pays its one-time coins too (the free-coins panel has the same four).
        links = (("f", "facebookLikeButton", [C.ssm("linkOpener", FACEBOOK)]),
                 ("t", "twitterFollowButton", [C.ssm("linkOpener", TWITTER)]),
                 ("yt", "youtubeSubscribeButton", [C.ssm("linkOpener", YOUTUBE)]),
                 ("sh", "shareButton", [C.mm("shareGameButton")]))
        for n, (text, method, calls) in enumerate(links):
            btn(s, "main_link%d" % n, bar, text, [C.mm(method)] + calls, 140 + n * 60, 0, 50, 50,
                color=BLUE, name="Link " + text)
        # A video for coins, right beside the balance.
        btn(s, "main_video", top, "VIDEO +200", [C.mm("RewardedAd", "Free200CoinsMainMenu"), C.mm("RewardFun")],
            -700, 0, 160, 56, anchor=(1, 0.5), color=GREEN, name="Watch Video", size=20)
        self.profile_panel("mod_main")
        self.settings_panel("mod_main")
        self.coins_panel("mod_main")
        self.offers_panel("mod_main")
        self.about_panel("mod_main")
        self.exit_panel("mod_main")
        mm = s.component("mod_main", "MainMenuManager")
        mm.update({
            "gaaregeprobss": ref("garage_props"), "gaarege": ref("garage_set"),
            "EnterPlayername": ref("profile_name_input_text", "Text"),
            "PlayernameText": [ref("main_player_name", "Text"), ref("profile_name_label", "Text")],
            "selectedplayer": [ref("main_player_pic", "Image"), ref("profile_small_pic", "Image"),
                               ref("settings_player_pic", "Image")],
            "ProfilePanel": ref("profile_panel"), "Cimage": ref("profile_big_pic", "Image"), "playerimage": PICTURES,
            "settingsPanel": ref("settings_panel"), "coinsPanel": ref("coins_panel"), "offersPanel": ref("offers_panel"),
            "unselectedLeftDrivePanel": ref("set_left_off"), "selectedLeftDrivePanel": ref("set_left_on"),
            "unselectedRightDrivePanel": ref("set_right_off"), "selectedRightDrivePanel": ref("set_right_on"),
            "selectedSteering": ref("set_wheel_on"), "unSelectedSteering": ref("set_wheel_off"),
            "selectedArrows": ref("set_arrows_on"), "UnselectedArrows": ref("set_arrows_off"),
            "aboutUsPanel": ref("about_panel"),
            "soundButtonOn": ref("set_sound_on", "Button"), "soundButtonOff": ref("set_sound_off", "Button"),
            "exitConfirmationPanel": ref("exit_panel"),
            "facebooktext3": ref("coins_mark0", "Text"), "twittertext3": ref("coins_mark1", "Text"),
            "sharetext3": ref("coins_mark2", "Text"), "youtubetext3": ref("coins_mark3", "Text"),
            "privacyPolicyLink": PRIVACY, "moreAppsLink": MORE_APPS, "rateUsLink": STORE_PAGE,
            "backgroundSound": ref("menu_music", "AudioSource"), "backgroundSoundnew": ref("menu_music", "AudioSource"),
            "fxSound": ref("menu_fx", "AudioSource"),
            "volumeSlider": ref("set_volume", "Slider"), "fxSlider": ref("set_fx", "Slider"),
            "clip": "MusicMenu", "garageclip": "MusicGarage",
            "adspanel": ref("rewarded_wait"), "textAds": ref("rewarded_wait_text"),
            "mainpanel": ref("main_panel"), "levelpanel": ref("mod_levels"),
            "MMbgSource": ref("menu_music", "AudioSource"), "MMbgSound": ["MusicMenu", "MusicGarage"]})

    def profile_panel(self, parent):
        s, C = self.s, self.C
        win = window(s, "profile_panel", parent, "YOUR PROFILE", w=820, h=520)
        image(s, "profile_big_pic", win, layout=at(-250, 40, 200, 200), sprite=PICTURES[0], name="Current Picture")
        image(s, "profile_small_pic", win, layout=at(-250, -120, 64, 64), sprite=PICTURES[0], name="Small Picture")
        label(s, "profile_pick", win, "Pick a driver", layout=at(120, 150, 400, 40), size=24, name="Pick")
        for p in range(len(PICTURES)):
            btn(s, "profile_pic%d" % p, win, None, [C.mm("CurntPlayer", p), C.nt("character"), C.ssm("playbuttonclick")],
                -30 + p * 110, 70, 96, 96, color=(1, 1, 1, 1), name="Picture %d" % (p + 1))
            s.component("profile_pic%d" % p, "Image")["sprite"] = PICTURES[p]
        label(s, "profile_name_label", win, "PLAYER", layout=at(120, -20, 400, 40), size=26, name="Name")
        s.add("profile_name_input", name="Name Input", parent=win, components=[
            comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[120, -80],
                 sizeDelta=[400, 56]),
            comp("Image", color=vec(1, 1, 1, 1)),
            comp("InputField", characterLimit=16, textComponent=ref("profile_name_input_text", "Text"),
                 placeholder=ref("profile_name_input_hint", "Text"))])
        label(s, "profile_name_input_text", "profile_name_input", "", layout=STRETCH, size=26, color=(0, 0, 0, 1),
              name="Text")
        label(s, "profile_name_input_hint", "profile_name_input", "Enter your name", layout=STRETCH, size=22,
              color=(0.5, 0.5, 0.5, 1), name="Placeholder")
        btn(s, "profile_save", win, "SAVE", [C.nt("StorName"), C.ssm("playbuttonclick")], 120, -160, 180, 56,
            color=GREEN, name="Save")
        btn(s, "profile_clear", win, "CLEAR", [{"target": ref("profile_name_input", "InputField"), "method": "setText",
                                                "arg": ""}, C.nt("ResetName")],
            -60, -160, 140, 56, color=GREY, name="Clear")
        btn(s, "profile_done", win, "DONE",
            [C.mm("CreateProfile"), C.mm("SavePic"), C.nt("Age"), C.nt("BackFromPrfile"), show("profile_panel", False),
             C.ssm("playbuttonclick")], 300, -210, 160, 56, color=BLUE, name="Done")

    def settings_panel(self, parent):
        s, C = self.s, self.C
        win = window(s, "settings_panel", parent, "SETTINGS", w=900, h=580)
        image(s, "settings_player_pic", win, layout=at(-380, 230, 56, 56), sprite=PICTURES[0], name="Player Picture")
        label(s, "set_side_title", win, "DRIVING SIDE", layout=at(-220, 160, 300, 40), size=24, name="Side Title")
        radio(s, "set_left", win, "LEFT", [C.mm("onLeftDriveRadioClick"), C.ssm("playbuttonclick")], -320, 100)
        radio(s, "set_right", win, "RIGHT", [C.mm("onRightDriveRadioClick"), C.ssm("playbuttonclick")], -100, 100)
        label(s, "set_steer_title", win, "STEERING", layout=at(220, 160, 300, 40), size=24, name="Steering Title")
        radio(s, "set_wheel", win, "WHEEL", [C.mm("onSteeringModeClick"), C.ssm("playbuttonclick")], 120, 100)
        radio(s, "set_arrows", win, "ARROWS", [C.mm("onArrowsModeClick"), C.ssm("playbuttonclick")], 340, 100)
        label(s, "set_volume_title", win, "VOLUME", layout=at(-300, 10, 200, 40), size=24, name="Volume Title")
        slider(s, "set_volume", win, value=1, lo=0, hi=1, on_change=[C.mm("Sound")], layout=at(80, 10, 460, 30),
               name="Volume")
        btn(s, "set_mute", win, "MUTE", [C.mm("setMusicVolume", 0)], 380, 10, 110, 48, color=GREY, name="Mute")
        btn(s, "set_full", win, "MAX", [C.mm("setMusicVolume", 1)], 380, -50, 110, 48, color=GREY, name="Full Volume")
        label(s, "set_fx_title", win, "EFFECTS", layout=at(-300, -70, 200, 40), size=24, name="Effects Title")
        slider(s, "set_fx", win, value=1, lo=0, hi=1, layout=at(80, -70, 460, 30), name="Effects")
        s.component("set_fx", "Slider")["interactable"] = False
        btn(s, "set_fx_off", win, "FX OFF", [C.mm("setFxVolume", 0)], -120, -130, 150, 48, color=GREY, name="Effects Off")
        btn(s, "set_fx_on", win, "FX ON", [C.mm("setFxVolume", 1)], 60, -130, 150, 48, color=GREY, name="Effects On")
        label(s, "set_music_title", win, "MUSIC", layout=at(-300, -190, 200, 40), size=24, name="Music Title")
        btn(s, "set_sound_on", win, "MUSIC ON", [C.mm("onSoundOnButtonClick"), C.ssm("playbuttonclick")], -100, -190,
            200, 50, color=GREEN, name="Sound On")
        btn(s, "set_sound_off", win, "MUSIC OFF", [C.mm("onSoundOffButtonClick"), C.ssm("playbuttonclick")], -100,
            -190, 200, 50, color=GREY, name="Sound Off", active=False)
        btn(s, "set_back", win, "BACK", [C.mm("backFromSettingsPanel")], 320, -240, 180, 56, color=BLUE, name="Back")

    def coins_panel(self, parent):
        s, C = self.s, self.C
        win = window(s, "coins_panel", parent, "FREE COINS", w=900, h=560,
                     extra=[comp("MediumRecBannerr")])
        btn(s, "coins_video", win, "WATCH VIDEO  +200", [C.mm("RewardedAd", "Free200CoinsMainMenu"), C.mm("RewardFun")],
            -200, 150, 360, 70, color=GREEN, name="Watch Video")
        # A streak: three videos from here add 500 coins more.
        s.add("coins_streak", name="Video Streak", parent=win, components=[
            comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[220, 150],
                 sizeDelta=[360, 110]),
            comp("Image", color=vec(0.12, 0.2, 0.3, 1)),
            comp("AudioSource", playOnAwake=False),
            comp("RewardedCounter", _SavedStoreKey="MenuVideoStreak", _WatchedCountText=ref("coins_streak_n", "Text"),
                 _TotalCountText=ref("coins_streak_total", "Text"), _TotalCount=3, _RewardSound="RewardCoins",
                 _CounterSound="CounterTick", _OnRewarded=[C.rts("GetReward", "Free500CoinsMainMenu")],
                 _aS=ref("coins_streak", "AudioSource")),
            # Each watched video pays the menu's video coins and counts once.
            comp("RewardedVideoRequest", _OnWatched=[C.mm("cashAdd"), {"target": ref("coins_streak", "RewardedCounter"),
                                                                      "method": "Rewarded"}])])
        label(s, "coins_streak_title", "coins_streak", "3 VIDEOS: +500", layout=at(0, 30, 340, 36), size=22,
              name="Title")
        label(s, "coins_streak_n", "coins_streak", "0", layout=at(-120, -20, 60, 40), size=26, name="Watched")
        label(s, "coins_streak_of", "coins_streak", "/", layout=at(-80, -20, 30, 40), size=26, name="Of")
        label(s, "coins_streak_total", "coins_streak", "3", layout=at(-40, -20, 60, 40), size=26, name="Total")
        btn(s, "coins_streak_watch", "coins_streak", "WATCH", [call(ref("coins_streak", "RewardedVideoRequest"), "Show")],
            90, -20, 140, 46, color=GREEN, name="Watch")
        label(s, "coins_social_title", win, "FOLLOW US ONCE FOR +100 EACH", layout=at(0, 40, 700, 40), size=24,
              name="Social Title")
        social = [("FACEBOOK", "facebookLikeButton", FACEBOOK), ("TWITTER", "twitterFollowButton", TWITTER),
                  ("SHARE", "shareButton", None), ("YOUTUBE", "youtubeSubscribeButton", YOUTUBE)]
        for n, (text, method, url) in enumerate(social):
            calls = [C.mm(method)] + ([C.mm("linkOpener", url)] if url else [C.mm("shareGameButton")])
            btn(s, "coins_social%d" % n, win, text, calls, -330 + n * 220, -40, 200, 60, color=BLUE, name=text.title())
            paid_mark(s, "coins_mark%d" % n, win, -330 + n * 220, -95)
        btn(s, "coins_back", win, "BACK", [C.mm("backFromCoinsPanel")], 330, -220, 180, 56, color=BLUE, name="Back")

    def offers_panel(self, parent):
        s, C = self.s, self.C
        win = window(s, "offers_panel", parent, "SPECIAL OFFER", w=820, h=500,
                     extra=[comp("offers"), comp("MediumRecBannerr")])
        label(s, "offers_text", win, "Watch five videos and every bus in the garage is yours.",
              layout=at(0, 120, 720, 60), size=24, name="Text")
        s.add("offers_unlock", name="Unlock All Buses", parent=win, components=[
            comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 10],
                 sizeDelta=[420, 120]),
            comp("Image", color=vec(0.12, 0.2, 0.3, 1)),
            comp("AudioSource", playOnAwake=False),
            comp("RewardedCounter", _SavedStoreKey="UnlockAllBusesVideos", _WatchedCountText=ref("offers_n", "Text"),
                 _TotalCountText=ref("offers_total", "Text"), _TotalCount=5, _RewardSound="RewardCoins",
                 _CounterSound="CounterTick",
                 _OnRewarded=[C.nb("UnlockAllBus"), C.oz("unlockallvehicle"),
                              {"target": ref("offers_unlock", "RewardedCounter"), "method": "Destroyit"}],
                 _aS=ref("offers_unlock", "AudioSource")),
            comp("RewardedVideoRequest", _OnWatched=[C.mm("cashAdd"), {"target": ref("offers_unlock", "RewardedCounter"),
                                                                      "method": "Rewarded"}])])
        label(s, "offers_n", "offers_unlock", "0", layout=at(-140, 20, 60, 40), size=28, name="Watched")
        label(s, "offers_of", "offers_unlock", "/", layout=at(-100, 20, 30, 40), size=28, name="Of")
        label(s, "offers_total", "offers_unlock", "5", layout=at(-60, 20, 60, 40), size=28, name="Total")
        btn(s, "offers_watch", "offers_unlock", "WATCH", [call(ref("offers_unlock", "RewardedVideoRequest"), "Show")],
            100, 20, 160, 50, color=GREEN, name="Watch")
        btn(s, "offers_back", win, "BACK", [C.mm("backFromOffersPanel")], 280, -190, 180, 56, color=BLUE, name="Back")

    def about_panel(self, parent):
        s, C = self.s, self.C
        win = window(s, "about_panel", parent, "ABOUT", w=800, h=480)
        s.add("about_text", name="Text", parent=win, components=[
            comp("RectTransform", anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 20],
                 sizeDelta=[700, 260]),
            comp("Text", text="Busline: drive the city's buses through day, snow, night and the beach. "
                              "Pick up the passengers, mind the traffic and park like a pro.",
                 fontSize=26, color=vec(1, 1, 1, 1), alignment="MiddleCenter"),
            comp("TypeWriteEffect", textComponent=ref("about_text", "Text"), delay=0.03)])
        btn(s, "about_back", win, "BACK", [C.mm("onAboutUsBackClick"), C.mm("intertialCall")], 270, -180, 180, 56,
            color=BLUE, name="Back")

    def exit_panel(self, parent):
        s, C = self.s, self.C
        win = window(s, "exit_panel", parent, "LEAVE THE GAME?", w=640, h=360, extra=[comp("exit")])
        btn(s, "exit_yes", win, "YES", [C.mm("onYesButtonClick")], -130, -80, 200, 64, color=RED, name="Yes")
        btn(s, "exit_no", win, "NO", [C.mm("onNoButtonClick")], 130, -80, 200, 64, color=GREEN, name="No")

    # ------------------------------------------------------------ module 4: level type

    def type_screen(self):
        s, C = self.s, self.C
        screen(s, "mod_type", "menu_canvas", "CHOOSE YOUR JOB", extra=[
            comp("typeSelectionManager"),
            comp("AdEventController", onEnable=[C.mm("envbnnershow")], onDisable=[C.mm("envbnnerhide")])])
        coin_label(s, "type_coins", "mod_type", self.coins)
        done = [show("type_bus_ready", False), show("type_bus_glow", False)]
        btn(s, "type_drive", "mod_type", "DRIVE THE ROUTES",
            [C.tsm("onTypeSelect", 0), C.ssm("turnOnModuleFromMode", MODE)] + done, -260, 0, 440, 200, color=BLUE,
            name="Driving", size=34)
        btn(s, "type_park", "mod_type", "PARKING",
            [C.tsm("onTypeSelect", 1), C.ssm("turnOnModuleFromMode", MODE)] + done, 260, 0, 440, 200, color=AMBER,
            name="Parking", size=34)
        image(s, "type_bus_glow", "mod_type", layout=at(0, 170, 640, 60), color=(0.2, 0.65, 0.3, 0.35),
              name="Coach Ready Glow", active=False)
        label(s, "type_bus_ready", "mod_type", "YOUR COACH IS READY!", layout=at(0, 170, 600, 50), size=30,
              color=GREEN, name="Coach Ready", active=False)
        btn(s, "type_more", "mod_type", "MORE GAMES", [C.tsm("linkOpener", MORE_APPS)], -120, 60, 220, 60,
            anchor=(1, 0), color=GREY, name="More Games")
        btn(s, "type_back", "mod_type", "BACK", [C.tsm("back"), C.ssm("turnOnModule", MAIN), C.ssm("playbuttonclick")],
            140, 60, 200, 60, anchor=(0, 0), color=GREY, name="Back")

    # ------------------------------------------------------------ module 2: mode screen

    def mode_screen(self):
        s, C = self.s, self.C
        screen(s, "mod_mode", "menu_canvas", "CHOOSE A MODE", extra=[
            comp("ModeSelection", shareGameLink=OTHER_GAME),
            comp("AdEventController", onEnable=[C.mm("modebnnershow")], onDisable=[C.mm("modebnnerhide")])])
        coin_label(s, "mode_coins", "mod_mode", self.coins)
        buttons = []
        for m, name in enumerate(MODE_NAMES):
            # The beach takes the day button's place when it was the last mode played.
            x = -480 + (m if m < 4 else 0) * 320
            y = 20
            bid = "mode_btn%d" % m
            btn(s, bid, "mod_mode", name,
                [C.ms("modeToPlay", m), C.tsm("modeToPlay", m), C.ssm("turnOnModuleFromMode", LEVELS)],
                x, y, 280, 260, color=MODE_COLORS[m], name=name.title(), size=34, active=m != 4)
            buttons.append(ref(bid))
        marks = []
        for m in (1, 2, 3):
            label(s, "mode_soon%d" % m, "mode_btn%d" % m, "COMING SOON", layout=at(0, -90, 260, 40), size=22,
                  color=(1, 0.3, 0.3, 1), name="Coming Soon", active=False)
            marks.append(ref("mode_soon%d" % m))
        btn(s, "mode_free", "mod_mode", "FREE COINS", [C.ms("onFreeCoinsPanelClick")], -120, -170, 200, 56,
            anchor=(1, 1), color=GREEN, name="Free Coins")
        btn(s, "mode_offers", "mod_mode", "OFFERS", [C.ms("onOffersPanelClick")], -340, -170, 200, 56, anchor=(1, 1),
            color=AMBER, name="Offers")
        btn(s, "mode_help", "mod_mode", "HOW TO PLAY", [C.ms("showInstructionsPanel")], 0, 60, 240, 60, anchor=(0.5, 0),
            color=GREY, name="Instructions")
        # (The bottom-right corner holds the mode screen's banner.)
        btn(s, "mode_share", "mod_mode", "SHARE", [C.ms("shareGameButton")], -290, 60, 200, 60, anchor=(0.5, 0),
            color=GREY, name="Share")
        btn(s, "mode_back", "mod_mode", "BACK", [C.ssm("turnOnModule", TYPE), C.ssm("playbuttonclick")], 140, 60, 200,
            60, anchor=(0, 0), color=GREY, name="Back")
        social = [("FACEBOOK", "facebookLikeButton", FACEBOOK), ("TWITTER", "twitterFollowButton", TWITTER),
                  ("SHARE", "shareButton", None), ("YOUTUBE", "youtubeSubscribeButton", YOUTUBE)]
        for n, (text, method, url) in enumerate(social):
            calls = [C.ms(method)] + ([C.ms("linkOpener", url)] if url else [C.ms("shareGameButton")])
            btn(s, "mode_row%d" % n, "mod_mode", text, calls, -270 + n * 180, -180, 160, 46, color=BLUE,
                name=text.title(), size=18)
        # Free coins: the one-time social rewards (the same keys as the main menu's).
        win = window(s, "mode_free_panel", "mod_mode", "FREE COINS", w=900, h=420)
        social = [("FACEBOOK", "facebookLikeButton", FACEBOOK), ("TWITTER", "twitterFollowButton", TWITTER),
                  ("SHARE", "shareButton", None), ("YOUTUBE", "youtubeSubscribeButton", YOUTUBE)]
        for n, (text, method, url) in enumerate(social):
            calls = [C.ms(method)] + ([C.ms("linkOpener", url)] if url else [C.ms("shareGameButton")])
            btn(s, "mode_social%d" % n, win, text, calls, -330 + n * 220, 30, 200, 60, color=BLUE, name=text.title())
        btn(s, "mode_free_back", win, "BACK", [C.ms("onFreeCoinsPanelBackClick")], 330, -150, 180, 56, color=BLUE,
            name="Back")
        win = window(s, "mode_offers_panel", "mod_mode", "OFFERS", w=760, h=400, extra=[comp("offers")])
        label(s, "mode_offers_body", win, "Try our parking game too!", layout=at(0, 40, 640, 60), size=28, name="Text")
        btn(s, "mode_offers_link", win, "GET IT", [C.ms("linkOpener", OTHER_GAME)], -120, -120, 200, 56, color=GREEN,
            name="Get It")
        btn(s, "mode_offers_back", win, "BACK", [C.ms("onOffersPanelBackButtonClick")], 150, -120, 180, 56,
            color=BLUE, name="Back")
        win = window(s, "mode_help_panel", "mod_mode", "HOW TO PLAY", w=860, h=460, extra=[comp("Objectives")])
        label(s, "mode_help_body", win, "Drive to the stop, let the passengers in, take them to their destination "
              "and stop there. Pay the tolls, refuel when the tank runs low and watch the clock.",
              layout=at(0, 10, 760, 240), size=24, name="Text")
        btn(s, "mode_help_back", win, "OK", [C.ms("hideInstructionsPanel")], 0, -170, 180, 56, color=BLUE, name="Ok")
        ms = s.component("mod_mode", "ModeSelection")
        ms.update({"modesButtons": buttons, "freeCoinsPanel": ref("mode_free_panel"),
                   "offersPanel": ref("mode_offers_panel"), "instructionsPanel": ref("mode_help_panel"),
                   "comingSoon1": marks[0], "comingsSoon2": marks[1], "comingSoon3": marks[2],
                   "customLevelsCompletedPreferences": False, "deleteAllPreferences": False, "customPrefs": False})
        order = ["type", "modesButtons", "freeCoinsPanel", "offersPanel", "instructionsPanel", "comingSoon1",
                 "comingsSoon2", "comingSoon3", "customLevelsCompletedPreferences", "deleteAllPreferences",
                 "customPrefs", "shareGameLink"]
        _reorder(ms, order)

    # ------------------------------------------------------------ module 3: level list

    def level_list(self):
        s, C = self.s, self.C
        screen(s, "mod_levels", "menu_canvas", "CHOOSE A LEVEL", extra=[
            comp("LevelManager"),
            comp("Animator", states=[{"name": "Idle", "length": 1, "loop": True},
                                     {"name": "lvlAnim", "length": 0.6,
                                      "events": [{"time": 0, "calls": [show("levels_starting")]},
                                                 {"time": 0.6, "calls": [C.lm("Dumyfunlvl")]}]}],
                 defaultState="Idle"),
            comp("AdEventController", onEnable=[C.mm("TopRightbnnerShow")], onDisable=[]),
            comp("LevelCrossPromos")])
        coin_label(s, "levels_coins", "mod_levels", self.coins)
        lists = {}
        panels = []
        for m, name in enumerate(MODE_NAMES):
            pid = "levels_mode%d" % m
            group(s, pid, "mod_levels", name=name.title() + " Levels", active=False)
            label(s, pid + "_caption", pid, name + " MODE", layout=at(0, 200, 500, 50), size=30,
                  color=MODE_COLORS[m], name="Caption")
            method = "OnLevelButtonClickNight" if m == 3 else "OnLevelButtonClick"
            lists[m] = self._level_buttons(pid, "lv%d" % m, method, overlays=m != 4)
            panels.append(ref(pid))
        group(s, "levels_parking", "mod_levels", name="Parking Levels", active=False)
        label(s, "levels_parking_caption", "levels_parking", "PARKING", layout=at(0, 200, 500, 50), size=30,
              color=AMBER, name="Caption")
        parking = self._level_buttons("levels_parking", "lvp", "OnParkingLevelButtonClick", overlays=True)
        # Shown while the list's animation runs; its GO starts the level at once.
        win = window(s, "levels_starting", "mod_levels", "GET READY", w=520, h=280)
        btn(s, "levels_go", win, "GO!", [C.lm("Dumyfunlvl"), C.ssm("playbuttonclicksowrd")], -110, -40, 200, 70,
            color=GREEN, name="Go", size=34)
        # Only needed when no scene plays the stored mode and the launch stays put.
        btn(s, "levels_wait", win, "BACK", [show("levels_starting", False), C.ssm("playbuttonclick")], 110, -40, 180,
            70, color=GREY, name="Back")
        btn(s, "levels_back", "mod_levels", "BACK", [C.lm("onBackButtonClick")], 140, 60, 200, 60, anchor=(0, 0),
            color=GREY, name="Back")
        btn(s, "levels_more", "mod_levels", "MORE GAMES", [C.lm("linkOpener", MORE_APPS)], -120, 60, 220, 60,
            anchor=(1, 0), color=GREY, name="More Games")
        lm = s.component("mod_levels", "LevelManager")
        lm.update({"gaaregeprobss": ref("garage_props"), "gaaregeon": ref("garage_set"),
                   "lvlcanvas": ref("mod_levels", "Animator"), "buttons": [],
                   "dayLevels": lists[0][0], "autumnLevels": lists[1][0], "snowLevels": lists[2][0],
                   "nightLevels": lists[3][0], "BeachLevels": lists[4][0],
                   "dayLevelsPanelShower": lists[0][1], "autumnLevelsPanelShower": lists[1][1],
                   "snowLevelsPanelShower": lists[2][1], "nightLevelsPanelShower": lists[3][1],
                   "parkingDayLevels": parking[0], "parkingDayLevelsPanelShower": parking[1],
                   "levelsBasedOnModes": panels, "parkingLevelsBasedOnModes": [ref("levels_parking")]})

    def _level_buttons(self, parent, stem, method, overlays):
        """Ten level buttons in two rows, locked as authored; each with its lock overlay."""
        s, C = self.s, self.C
        buttons, locks = [], []
        for i in range(10):
            x = -480 + (i % 5) * 240
            y = 70 if i < 5 else -120
            bid = "%s_%d" % (stem, i)
            calls = [{"target": ref("mod_levels", "LevelManager"), "method": method, "arg": i}]
            btn(s, bid, parent, None, calls, x, y, 200, 150, color=(0.18, 0.35, 0.6, 1),
                name="Level %d" % (i + 1), interactable=False, extra=[comp("UIShiny", enabled=False, duration=1.2)])
            label(s, bid + "_text", bid, "LEVEL %d" % (i + 1), layout=at(0, 30, 190, 50), size=26, name="Text")
            buttons.append(ref(bid, "Button"))
            if overlays:
                lid = bid + "_lock"
                s.add(lid, name="Lock", parent=bid, components=[
                    comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0.5], sizeDelta=[0, 0]),
                    comp("Image", color=vec(0.07, 0.08, 0.12, 1)),
                    comp("Button", interactable=False, targetGraphic=ref(lid), onClick=[])])
                # The lock covers the lower half; the level's number stays readable above it.
                label(s, lid + "_text", lid, "LOCKED", layout=at(0, 0, 190, 40), size=22, color=(0.75, 0.75, 0.8, 1),
                      name="Text")
                locks.append(ref(lid, "Button"))
        return buttons, locks

    # ------------------------------------------------------------ module 1: the garage

    def garage(self):
        """Three selectors side by side: the coach garage on the left, the bus browser in
        the middle, the classic two-bus stand on the right; all live while the garage is open."""
        s, C = self.s, self.C
        screen(s, "mod_garage", "menu_canvas", "GARAGE", color=(0.05, 0.07, 0.12, 0.3), extra=[
            comp("AdEventController", onEnable=[C.mm("GaragebnnerShow")], onDisable=[C.mm("GaragebnnerHide")])])
        # The garage hides the adaptive top banner, so its title can sit at the very top.
        s.component("mod_garage_title", "RectTransform")["anchoredPosition"] = [0, -50]
        coin_label(s, "garage_coins", "mod_garage", self.coins, x=250, y=50, anchor=(0, 0))
        btn(s, "garage_back", "mod_garage", "BACK", [C.ssm("turnOnModule", MAIN), C.ssm("playbuttonclick")], 100, -50,
            160, 56, anchor=(0, 1), color=GREY, name="Back")
        btn(s, "garage_mode", "mod_garage", "MODE", [C.bs("setFromGarageBool"), C.ssm("turnOnModule", MODE),
                                                     C.ssm("playbuttonclick")],
            280, -50, 160, 56, anchor=(0, 1), color=GREY, name="Change Mode")
        self.city_panel()
        self.coach_panel()
        self.classic_panel()

    def city_panel(self):
        s, C = self.s, self.C
        p = "garage_city"
        refresh = [C.bs("busLocking"), C.bs("busUnLocking")]
        s.add(p, name="City Buses", parent="mod_garage", components=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            comp("BusSelection"),
            # The lock, price and bars follow the shown bus whenever the garage opens.
            comp("AdEventController", onEnable=refresh, onDisable=[])])
        label(s, "city_caption", p, "CITY BUSES", layout=at(0, 250, 300, 40), size=28, color=GOLD, name="Caption")
        btn(s, "city_prev", p, "<", [C.bs("onPreviousButtonClick")] + refresh + [C.bs("playButtonSound"),
                                                                              C.ssm("playbuttonclick")],
            -210, 40, 70, 110, color=BLUE, name="Previous", size=44, interactable=False)
        btn(s, "city_next", p, ">", [C.bs("onNextButtonClick")] + refresh + [C.bs("playButtonSound"),
                                                                          C.ssm("playbuttonclick")],
            210, 40, 70, 110, color=BLUE, name="Next", size=44)
        # Performance bars.
        bars = group(s, "city_bars", p, name="Bars", layout=at(0, 175, 360, 110))
        for n, text in enumerate(("ACCELERATION", "HANDLING", "BRAKES")):
            label(s, "city_bar_label%d" % n, bars, text, layout=at(-95, 35 - n * 35, 170, 30), size=16,
                  align="MiddleLeft", name=text.title())
            slider(s, "city_bar%d" % n, bars, value=0.5, lo=0, hi=1, layout=at(90, 35 - n * 35, 180, 16),
                   name=text.title() + " Bar")
            s.component("city_bar%d" % n, "Slider")["interactable"] = False
        # Lock, price, buy, play.
        image(s, "city_lock", p, layout=at(0, 60, 80, 80), color=(0.9, 0.2, 0.2, 0.9), name="Lock", active=False)
        image(s, "city_price_img", p, layout=at(0, -120, 240, 56), color=(0.1, 0.1, 0.14, 0.9), name="Price",
              active=False)
        image(s, "city_price_coin", "city_price_img", layout=at(-85, 0, 34, 34), color=GOLD, name="Coin")
        label(s, "city_price", "city_price_img", "FREE", layout=at(20, 0, 170, 50), size=28, color=GOLD, name="Price Text")
        buy = []
        for n in range(len(CITY_BUSES)):
            btn(s, "city_buy%d" % n, p, "BUY", [C.bs("onBuyButtonClick"), C.ssm("playbuttonclick")], 0, -190, 240, 64,
                color=AMBER, name="Buy %d" % (n + 1), active=False)
            buy.append(ref("city_buy%d" % n, "Button"))
        btn(s, "city_play", p, "PLAY", [C.bs("onPlayButtonClick"), C.ssm("turnOnModule", TYPE),
                                        C.ssm("playbuttonclick")],
            0, -190, 240, 64, color=GREEN, name="Play", size=32)
        row = [("FREE COINS", [C.bs("onFreeCoinsPanelClick"), C.bs("checkIfOfferAvailedOrNot")], GREEN),
               ("OFFERS", [C.bs("onOffersPanelClick")], AMBER), ("SHARE", [C.bs("shareGameButton")], GREY),
               ("RESET VIEW", [C.bs("resetCarsPositions")], GREY)]
        for n, (text, calls, color) in enumerate(row):
            btn(s, "city_row%d" % n, p, text, calls, -285 + n * 190, 50, 175, 52, anchor=(0.5, 0), color=color,
                name=text.title(), size=20)
        win = window(s, "city_ok_panel", p, "BUS BOUGHT!", w=600, h=320)
        btn(s, "city_ok", win, "OK", [C.bs("onSuccessfulPanelOkButtonClick")], 0, -70, 200, 60, color=GREEN, name="Ok")
        win = window(s, "city_fail_panel", p, "NOT ENOUGH COINS", w=600, h=320)
        btn(s, "city_fail_ok", win, "OK", [C.bs("onUnSuccessfulPanelOkButtonClick")], 0, -70, 200, 60, color=BLUE,
            name="Ok")
        # The garage shows the top-right banner; its side panels trade it for the adaptive top one.
        win = window(s, "city_free_panel", p, "FREE COINS", w=900, h=420, extra=[comp("GppanelAds")])
        social = [("FACEBOOK", "facebookLikeButton", FACEBOOK), ("TWITTER", "twitterFollowButton", TWITTER),
                  ("SHARE", "shareButton", None), ("YOUTUBE", "youtubeSubscribeButton", YOUTUBE)]
        marks = []
        for n, (text, method, url) in enumerate(social):
            calls = [C.bs(method)] + ([C.bs("linkOpener", url)] if url else [C.bs("shareGameButton")])
            btn(s, "city_social%d" % n, win, text, calls, -330 + n * 220, 30, 200, 60, color=BLUE, name=text.title())
            marks.append(paid_mark(s, "city_mark%d" % n, win, -330 + n * 220, -25))
        btn(s, "city_free_back", win, "BACK", [C.bs("onFreeCoinsPanelBackClick")], 330, -150, 180, 56, color=BLUE,
            name="Back")
        win = window(s, "city_offers_panel", p, "OFFERS", w=760, h=400, extra=[comp("GppanelAds"), comp("offers")])
        label(s, "city_offers_body", win, "Try our parking game: a free coach inside!", layout=at(0, 40, 680, 60),
              size=26, name="Text")
        btn(s, "city_offers_get", win, "GET IT", [C.bs("userClickedOnAButtonInOfferPanel"),
                                                   C.bs("linkOpener", OTHER_GAME)], -120, -120, 200, 56, color=GREEN,
            name="Get It")
        btn(s, "city_offers_back", win, "BACK", [C.bs("onOffersPanelBackClick")], 150, -120, 180, 56, color=BLUE,
            name="Back")
        bs = s.component(p, "BusSelection")
        bs.update({
            "busOneTextures": [b[0] for b in CITY_BUSES], "busOneMaterial": "GarageBusBody",
            "busPrices": [b[1] for b in CITY_BUSES],
            "accelerationSliderValue": [b[2] for b in CITY_BUSES], "handlingSliderValue": [b[3] for b in CITY_BUSES],
            "brakeSliderValue": [b[4] for b in CITY_BUSES],
            "accelerationSlider": ref("city_bar0", "Slider"), "handlingSlider": ref("city_bar1", "Slider"),
            "brakeSlider": ref("city_bar2", "Slider"), "buyBusButtons": buy,
            "leftArrowButton": ref("city_prev", "Button"), "rightArrowButton": ref("city_next", "Button"),
            "playButton": ref("city_play", "Button"), "lockImage": ref("city_lock", "Image"),
            "busPriceImage": ref("city_price_img", "Image"), "busPriceText": ref("city_price", "Text"),
            "successfulPurchasePanel": ref("city_ok_panel"), "UnSuccessfulPurchasePanel": ref("city_fail_panel"),
            "freeCoinsPanel": ref("city_free_panel"), "offersPanel": ref("city_offers_panel"),
            "facebooktext3": marks[0], "twittertext3": marks[1], "sharetext3": marks[2], "youtubetext3": marks[3],
            "buses": [ref(b) for b in self.city_buses], "busesResetPositions": [ref(b + "_spot") for b in self.city_buses],
            "deleteallpreferences": False, "unlockAllCars": False, "shareGameLink": OTHER_GAME})

    def coach_panel(self):
        s, C = self.s, self.C
        p = "garage_coach"
        X = -470  # the coach garage's column
        s.add(p, name="Coaches", parent="mod_garage", components=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            comp("busselectionbyozrin")])
        # The coach garage's buttons sit on their own canvas, which ignores the pointer while a
        # coach drives in.
        s.add("coach_canvas", name="Coach Buttons", parent=p, components=[
            comp("Canvas", sortingOrder=1), comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])])
        cv = "coach_canvas"
        label(s, "coach_caption", cv, "COACHES", layout=at(X, 250, 300, 40), size=28, color=GOLD, name="Caption")
        btn(s, "coach_left", cv, "<", [C.oz("leftvehicle")], X - 120, 40, 70, 110, color=BLUE, name="Left", size=44)
        btn(s, "coach_right", cv, ">", [C.oz("rightvehicle")], X + 120, 40, 70, 110, color=BLUE, name="Right", size=44)
        image(s, "coach_price_img", cv, layout=at(X, -120, 220, 56), color=(0.1, 0.1, 0.14, 0.9), name="Price")
        image(s, "coach_price_coin", "coach_price_img", layout=at(-80, 0, 34, 34), color=GOLD, name="Coin")
        label(s, "coach_price", "coach_price_img", "0", layout=at(20, 0, 160, 50), size=28, color=GOLD,
              name="Price Text")
        btn(s, "coach_buy", cv, "BUY", [C.oz("buyvehicle")], X, -190, 220, 64, color=AMBER, name="Buy", active=False)
        btn(s, "coach_select", cv, "SELECT", [C.oz("selectvehicle"), C.flash("flashOn", 1.6),
                                              C.flash("flashOnnxt", 0.1)],
            X, -190, 220, 64, color=GREEN, name="Select", size=30)
        btn(s, "coach_look", cv, "LOOK", [C.flash("playanim", "busArrive0")], X, -260, 140, 46, color=GREY,
            name="Look", size=20)
        specs = []
        for n, name in enumerate(COACH_NAMES):
            sid = "coach_spec%d" % n
            image(s, sid, cv, layout=at(X, 170, 300, 100), color=(0.1, 0.12, 0.18, 0.9), name="Spec %d" % n,
                  active=n == 0)
            label(s, sid + "_name", sid, name.upper(), layout=at(0, 22, 280, 36), size=22, color=GOLD, name="Name")
            label(s, sid + "_body", sid, "Seats %d   Top speed %d km/h" % (30 + 5 * n, 80 + 10 * n),
                  layout=at(0, -22, 290, 36), size=18, name="Text")
            specs.append(ref(sid))
        win = window(s, "coach_nocoins", p, "NOT ENOUGH COINS", w=600, h=260)
        label(s, "coach_nocoins_body", win, "Drive a few routes and come back!", layout=at(0, -20, 520, 50), size=24,
              name="Text")
        oz = s.component(p, "busselectionbyozrin")
        oz.update({"gaaregeprobss": ref("coach_props"), "gaaregeon": ref("coach_set"),
                   "vehcanvas": ref("coach_canvas", "Canvas"), "tempBnum": 0,
                   "vehicle": [ref(c) for c in self.coaches], "buybutton": ref("coach_buy"),
                   "selectbutton": ref("coach_select"), "notenoughcoipanel": ref("coach_nocoins"),
                   "nextpanel": ref("mod_type"), "currentpanel": ref("mod_garage"), "priceofvehicle": COACH_PRICES,
                   "SPEC": specs, "priceholder": ref("coach_price", "Text"), "currentvehicle": 0})

    def classic_panel(self):
        s, C = self.s, self.C
        p = "garage_classic"
        X = 470  # the classic stand's column
        s.add(p, name="Classic", parent="mod_garage", components=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            comp("NewBusSelectionSystem"),
            comp("animplay", bus1=ref("classic_stand")),
            comp("NewTextureScript", bus1="ClassicBusBody", textureIndex=0,
                 textures=["ClassicCream", "ClassicRed", "ClassicGreen"]),
            # The classic stand shows while the garage is open.
            comp("AdEventController", onEnable=[show("classic_set")], onDisable=[show("classic_set", False)])])
        label(s, "classic_caption", p, "CLASSIC", layout=at(X, 250, 300, 40), size=28, color=GOLD, name="Caption")
        btn(s, "classic_prev", p, "<", [C.nb("PrevBus"), C.ssm("playbuttonclick")], X - 120, 40, 70, 110, color=BLUE,
            name="Previous", size=44)
        btn(s, "classic_next", p, ">", [C.nb("NextBus"), C.ssm("playbuttonclick")], X + 120, 40, 70, 110, color=BLUE,
            name="Next", size=44)
        image(s, "classic_lock", p, layout=at(X, 60, 80, 80), color=(0.9, 0.2, 0.2, 0.9), name="Lock", active=False)
        btn(s, "classic_buy", p, "BUY 5000", [C.nb("BuyBus1"), C.ssm("playbuttonclick")], X - 80, -190, 150, 64,
            color=AMBER, name="Unlock Bus", size=22)
        btn(s, "classic_select", p, "SELECT", [C.nb("SelectCar"), C.ssm("playbuttonclick")], X + 80, -190, 150, 64,
            color=GREEN, name="Select", size=22)
        btn(s, "classic_ad", p, "WATCH AD", [C.nb("WatchAdToUnlock", "UnlockClassicBus"), C.mm("RewardFun")], X, -120,
            220, 52, color=GREEN, name="Watch Ad", size=22)
        btn(s, "classic_spin", p, "SPIN", [C.anim("next")], X - 105, -260, 100, 46, color=GREY, name="Spin", size=18)
        btn(s, "classic_paint_prev", p, "PAINT<", [C.tex("Prev")], X, -260, 100, 46, color=GREY, name="Paint Previous",
            size=18)
        btn(s, "classic_paint_next", p, "PAINT>", [C.tex("Next")], X + 105, -260, 100, 46, color=GREY,
            name="Paint Next", size=18)
        btn(s, "classic_info", p, "?", [C.nb("BackToBuslock")], X + 130, 250, 46, 46, color=GREY, name="Lock Info")
        win = window(s, "classic_lock_panel", p, "CLASSIC BUS", w=620, h=320)
        label(s, "classic_lock_body", win, "Buy it for 5000 coins or watch an ad.", layout=at(0, 0, 560, 50), size=24,
              name="Text")
        btn(s, "classic_lock_ok", win, "OK", [C.nb("OpenCustomPannel")], 0, -100, 200, 56, color=BLUE, name="Ok")
        nb = s.component(p, "NewBusSelectionSystem")
        nb.update({"bus1": ref("classic_stand"), "a": False, "LockButton": ref("classic_lock"),
                   "Unlock_Bus": ref("classic_buy"), "BusLockPannel": ref("classic_lock_panel"), "deletePrefs": False,
                   "customMoney": 0, "buses": [ref(b) for b in self.classic], "busesIndex": 0})

    # ------------------------------------------------------------ overlay: ad loading, rewarded wait

    def event_system(self):
        """Keyboard focus for the window: the play button first; Left Shift + Tab steps on."""
        self.s.add("event_system", name="EventSystem", components=[
            comp("EventSystem", firstSelected=ref("main_play")),
            comp("ChangeInput", firstInput=ref("main_play", "Button"))])

    def overlay(self):
        s = self.s
        ads_loading_panel(s, "menu_ads_loading", "menu_overlay")
        win = window(s, "rewarded_wait", "menu_overlay", "LOADING VIDEO", w=560, h=260)
        label(s, "rewarded_wait_text", win, "Please wait...", layout=at(0, -20, 480, 50), size=26, name="Text")

    def build(self):
        self.hall()
        self.controller()
        # The modules are built in their list order, so the canvas holds them in that order.
        self.main_menu()
        self.garage()
        self.mode_screen()
        self.level_list()
        self.type_screen()
        self.overlay()
        self.event_system()
        self.finish_controller()
        return self.s


def _reorder(c, order):
    items = dict(c)
    c.clear()
    for k in order:
        if k in items:
            c[k] = items.pop(k)
    c.update(items)


def build():
    return Menu().build()
