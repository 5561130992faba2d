#!/usr/bin/env python3
"""Writes the repetitive scene data of the content: the menu's 62-level grid and the
level and tournament scenes. Hand-written files (the splash, templates, resources) are
left alone. Run from anywhere: python3 tools/gen_content.py [--out DIR]"""
import csv
import json
import os

import translations as tx

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
# Where the files go: the content itself, or the folder after --out (the tests compare
# the two).
OUT = ROOT
LEVELS = 62


def write(rel, data):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def text_of(text, term=None):
    """A text label; bound to a term of the string tables when one is given (the text
    is then the English one until the package fills it)."""
    if term is None:
        return [{"type": "Text", "text": text}]
    return [{"type": "Text", "text": tx.TERMS[term][tx.DEFAULT]}, {"type": "LocalizedText", "term": term}]


def button(name, label, call, arg, picture="Button", term=None):
    click = {"call": call} if arg is None else {"call": call, "arg": arg}
    return {"name": name, "components": [
        {"type": "ScreenRect"},
        {"type": "Image", "sprite": picture},
        {"type": "Button", "onClick": [click]}],
        "children": [{"name": "Text", "components": text_of(label, term)}]}


def router(use_levels, grid_paths=()):
    comp = {"type": "LoadScene", "UseLevelSystem": use_levels, "kilittexture": "Kilit"}
    if grid_paths:
        comp["Leveller"] = list(grid_paths)
    return {"name": "Router", "components": [comp]}


def camera():
    return {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
            "components": [{"type": "Camera"}]}


def menu():
    grid = [button(f"Level{n}", str(n), "Router#LoadScene.ChangeToScene", f"Level{n}", "LevelOpen")
            for n in range(1, LEVELS + 1)]
    paths = [f"Canvas/Grid/Level{n}" for n in range(1, LEVELS + 1)]
    stage_objects, stage_widgets = menu_extras()
    advert_button, advert_screen = rewarded_advert()
    return {"objects": [
        stage_camera(),
        router(True, paths),
        # Before the canvas: the settings start (the sensitivity's first save among them)
        # ahead of the shop.
        *stage_objects,
        # The language is set before the shop's texts fill themselves.
        language_manager(),
        # The counters show in the menu too; no hero here, so no health bonus is scheduled.
        # Drawn under the canvas, so the settings panel covers them.
        ui("Counters", [{"type": "MoneyManager", "moneyText": "Counters/Gold#Text",
                         "moneyText2": SHOP + "/Gold#Text"},
                        {"type": "CanManager", "canText": "Counters/Heal#Text", "canText2": SHOP + "/Heal#Text"},
                        {"type": "ArrowManager", "ArrowText": "Counters/Arrows#Text",
                         "ArrowText2": SHOP + "/Arrows#Text"}],
           counter_labels()),
        {"name": "Canvas", "components": [{"type": "ScreenRect"}], "children": [
            {"name": "Grid", "components": [{"type": "ScreenRect"}], "children": grid},
            button("Tournament", "Tournament", "Router#LoadScene.ChangeToScene", "Tournament",
                   term="Menu/Tournament"),
            add_item_info(shop_panel()),
            *stage_widgets,
            advert_button,
            # Then the settings panel, drawn over the whole menu, the hero stage too; last the
            # advert screen, which covers everything while it shows.
            *with_game_settings(menu_settings()),
            advert_screen]}]}


ADVERT_REWARD = 10
ADVERT = "Canvas/Advert"


def rewarded_advert():
    """The rewarded-advert button and what it shows: the stand-in advert screen (where the
    service puts one up, as in the window) with its close button, and two notices."""
    tx.TERMS["Menu/Advert"] = {k: v.replace("25", str(ADVERT_REWARD)) for k, v in tx.TERMS["Menu/Advert"].items()}
    comp = {"type": "RewardedAdvert", "reward": ADVERT_REWARD, "AdvertScreen": "Canvas/AdvertScreen",
            "NotAvailable": ADVERT + "/NotAvailable", "Skipped": ADVERT + "/Skipped"}
    b = button("Advert", "Watch an advert", ADVERT + "#RewardedAdvert.Watch", None, term="Menu/Advert")
    b["components"].append(comp)
    b["children"] += [label("NotAvailable", "No advert", active=False, term="Advert/NotAvailable"),
                      label("Skipped", "Skipped", active=False, term="Advert/Skipped")]
    screen = ui("AdvertScreen", children=[
        label("Text", "Advert", term="Advert/Showing"),
        close_button("Close", [{"call": ADVERT + "#RewardedAdvert.Close"}])], active=False)
    return [b, screen]


# Dil's languages: the flag's operation, the marker field, and the button's name.
LANGUAGE_BUTTONS = [("Turkce", "Turkce", "TR"), ("English", "ingilizce", "EN"), ("Arapca", "Arapca", "AR"),
                    ("Rusca", "Rusca", "RU"), ("Spanish", "ispanyolca", "SP"), ("Urduca", "Urduca", "UR")]
SETTINGS = "Canvas/Settings"


def menu_settings(extra=()):
    """The settings button, the hint under the grid, and the settings panel (hidden until
    the button opens it): six language buttons, each with its marker, the two arrows
    "Sol" and "Sag", the joystick "Toggle" and its switch button, and the dropdown of the
    localization package's languages."""
    dil = "Language#Dil."
    languages = []
    for flag, op, _ in LANGUAGE_BUTTONS:
        b = button(flag, flag, dil + op, None, term="Language/" + flag)
        b["children"].append(ui("Marker", [{"type": "Image", "sprite": "Check"}], active=False))
        languages.append(b)
    toggle = ui("Toggle", [{"type": "Toggle", "isOn": True,
                            "onValueChanged": [{"call": dil + "DinamikJoystikAcik"}]}],
                [label("Label", "Dynamic joystick", term="Settings/DynamicJoystick")])
    dropdown = ui("LanguageList", [
        {"type": "Dropdown", "captionText": SETTINGS + "/LanguageList/Caption#Text"},
        {"type": "LocalizationDropdown", "m_Languages": "LanguageName"}], [label("Caption", "")])
    panel = ui("Settings", children=[
        label("Title", "Settings", term="Menu/Settings"),
        label("LanguageTitle", "Language", term="Settings/Language"),
        ui("Languages", children=languages),
        button("Sol", "<", dil + "Sol", None),
        button("Sag", ">", dil + "Sag", None),
        dropdown,
        toggle,
        button("SwitchJoystick", "Switch joystick mode", dil + "DinamikJoystikKapali", None,
               term="Settings/SwitchJoystick"),
        *extra,
        close_button("Close", [{"call": SETTINGS + ".SetActive", "arg": False}])], active=False)
    return [button("SettingsButton", "Settings", SETTINGS + ".SetActive", True, term="Menu/Settings"),
            talk("Hint", "MenuHint"),
            panel]


def language_manager():
    """Dil, on an object of its own so it starts with the menu while the panel is hidden."""
    markers = {field: f"{SETTINGS}/Languages/{flag}/Marker" for flag, _, field in LANGUAGE_BUTTONS}
    return {"name": "Language", "components": [dict({"type": "Dil", "MyToggle": SETTINGS + "/Toggle#Toggle"},
                                                    **markers)]}


def write_localization():
    """The string tables: languages.json for the order, one CODE.json per language."""
    write("localization/languages.json", {"languages": [c for c, _ in tx.LANGUAGES], "default": tx.DEFAULT})
    for code, system in tx.LANGUAGES:
        write(f"localization/{code}.json",
              {"language": system, "strings": {term: texts[code] for term, texts in sorted(tx.TERMS.items())}})


# ---- the shop (menu) -------------------------------------------------------------

SHOP = "Canvas/Shop"
# (item button, select operation, caption, price, lock overlay field, button pair)
SHOP_ITEMS = [
    ("Kilic1", "Kilic1Sec", "Sword 1", 0, None, 1),
    ("Kilic2", "Kilic2Sec", "Sword 2", 50, "Kilit2", 1),
    ("Kilic3", "Kilic3Sec", "Sword 3", 100, "Kilit3", 1),
    ("Kilic4", "Kilic4Sec", "Sword 4", 150, "Kilit4", 1),
    ("Kilic5", "Kilic5Sec", "Sword 5", 250, "Kilit5", 1),
    ("Kilic6", "Kilic6Sec", "Sword 6", 10, "Kilit11", 3),
    ("Kilic7", "Kilic7Sec", "Sword 7", 20, "Kilit12", 3),
    ("Kilic8", "Kilic8Sec", "Sword 8", 30, "Kilit13", 3),
    ("Armor1", "Armor1Sec", "Armour 1", 0, None, 1),
    ("Armor2", "Armor2Sec", "Armour 2", 200, "Kilit16", 1),
    ("Armor3", "Armor3Sec", "Armour 3", 300, "Kilit15", 1),
    ("Kalkan1", "Kalkan1Sec", "Shield 1", 0, None, 2),
    ("Kalkan2", "Kalkan2Sec", "Shield 2", 30, "Kilit6", 2),
    ("Kalkan3", "Kalkan3Sec", "Shield 3", 60, "Kilit7", 2),
    ("Kalkan4", "Kalkan4Sec", "Shield 4", 100, "Kilit8", 2),
    ("Kalkan5", "Kalkan5Sec", "Shield 5", 200, "Kilit9", 2),
    ("Kalkan6", "Kalkan6Sec", "Shield 6", 50, "KilitKalkan6", 3),
    ("Kalkan7", "Kalkan7Sec", "Shield 7", 120, "KilitKalkan7", 3),
    ("Yay1", "Yay1Sec", "Bow 1", 0, None, 1),
    ("Yay2", "Yay2Sec", "Bow 2", 100, "KilitYay", 1),
    ("Yay3", "Yay3Sec", "Bow 3", 150, "Kilit14", 1),
    ("Bozkurt", "BozkurtSec", "Wolf", 250, "Kilit10", 1),
    ("Sifa", "SifaSec", "Healing draught", 3, None, 1),
    ("Ok", "OkSec", "50 arrows", 2, None, 1),
]


def shop_item(name, op, caption, price, lock):
    term = "Shop/" + name
    tx.TERMS[term] = tx.shop_caption(name, price)
    tx.TERMS["Item/" + name] = tx.item_name(name)
    children = [label("Text", caption, term=term)]
    if lock:
        children.append(ui("Lock", [{"type": "Image", "sprite": "Kilit"}]))
    return {"name": name, "components": [
        {"type": "ScreenRect"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": SHOP + "#EnvanterSecim." + op}]}],
        "children": children}


def shop_pair(n):
    """Button pair n: equip ("Secim") and buy ("SatınAl"); hidden until an item of the pair is tapped."""
    return ui(f"Pair{n}", children=[
        dict(button("Secim", "Equip", SHOP + "#EnvanterSecim.Secim", None, term="Shop/Equip"), active=False),
        dict(button("SatinAl", "Buy", SHOP + "#EnvanterSecim.SatınAl", None, term="Shop/Buy"), active=False)])


def shop_panel():
    """The shop: the 24 item buttons with their lock overlays, the three button pairs and
    the gold, draught and arrow labels (the menu's counters write them)."""
    shop = {"type": "EnvanterSecim"}
    for name, _, _, _, lock, _ in SHOP_ITEMS:
        if lock:
            shop[lock] = f"{SHOP}/Items/{name}/Lock"
    for n, suffix in ((1, ""), (2, "2"), (3, "3")):
        shop["SecimButton" + suffix] = f"{SHOP}/Pair{n}/Secim"
        shop["SatinAlButton" + suffix] = f"{SHOP}/Pair{n}/SatinAl"
    items = [shop_item(name, op, caption, price, lock) for name, op, caption, price, lock, _ in SHOP_ITEMS]
    return ui("Shop", [shop], [
        ui("Items", children=items),
        shop_pair(1), shop_pair(2), shop_pair(3),
        label("Gold", "0"), label("Heal", "0"), label("Arrows", "0")])


def play_buttons():
    """The in-play menu and restart buttons every level carries."""
    return {"name": "Canvas", "components": [{"type": "ScreenRect"}], "children": [
        button("MenuButton", "Menu", "Router#LoadScene.ChangeToScene", "Menu", term="Common/Menu"),
        button("RestartButton", "Restart", "Router#LoadScene.ChangeToScene", "Restart", term="Common/Restart")]}


def ui(name, components=(), children=(), active=True, **extra):
    obj = {"name": name, "components": [{"type": "ScreenRect"}] + list(components)}
    if not active:
        obj["active"] = False
    if children:
        obj["children"] = list(children)
    obj.update(extra)
    return obj


def label(name, text, active=True, term=None):
    return ui(name, text_of(text, term), active=active)


def menu_button(name, text, scene_arg, term=None):
    """A closing-menu button: restore the game speed, then leave for the scene."""
    return {"name": name, "components": [
        {"type": "ScreenRect"},
        {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [
            {"call": "HUD#Over.GameOver"},
            {"call": "Router#LoadScene.ChangeToScene", "arg": scene_arg}]}],
        "children": [{"name": "Text", "components": text_of(text, term)}]}


def floor(size, baked_mesh=None):
    surface = {"type": "NavSurface", "areas": [{"size": [size, size]}]}
    if baked_mesh:
        # Written by `kalkan content bake`; `content validate` fails when it is out of date.
        surface["bakedMesh"] = baked_mesh
    return {"name": "Floor", "components": [surface]}


def wall(name, position, size):
    """A stretch of wall, rock or fence standing on the ground: agents walk round it."""
    x, z = position
    return {"name": name, "layer": "Walls", "position": [x, size[1] / 2, z],
            "components": [{"type": "BoxShape", "size": size}]}


def gate(name, position, size, closed):
    """A gate in a wall: while closed it is cut out of the navigation mesh."""
    x, z = position
    return {"name": name, "position": [x, size[1] / 2, z],
            "components": [{"type": "NavObstacle", "size": size, "blocking": closed}]}


def walls(parts):
    return {"name": "Walls", "children": parts}


# The hero's health in the story levels, before the shield's and the armour's bonuses
# (the armour adds a flat 1000 or 2000).
LEVEL_HERO_HEALTH = 1000


def hero(position, on_dead=(), max_health=100):
    """The hero; every change of its health redraws the referee's health bar. The weapon
    handling hands it the shop's sword, shield and bow once its inventory is ready."""
    character = {"type": "PlayerCharacter", "maxHealth": max_health,
                 "onChangeHealth": [{"call": "HUD#CanBari.BarUpdate"}],
                 # Each strike locks onto (and turns to) the nearest soldier; a shot only locks.
                 "onAttack": [{"call": "Player#DusmanaBak.DusmanaBaksin"}],
                 "onShoot": [{"call": SWITCH + "#ArrowManager.ReduceArrow", "arg": 1},
                             {"call": "Player#DusmanaBak.HorseEnemyHealthShow"}]}
    if on_dead:
        character["onDead"] = list(on_dead)
    return {"name": "Player", "tag": "Player", "position": position, "components": [
        character,
        {"type": "PlayerInputController"},
        {"type": "ItemManager", "onReady": [{"call": SWITCH + "#Silah.Started"},
                                            {"call": SWITCH + "#Silah.AddArrow"}]},
        {"type": "SwimmingAction", "theAM": SWITCH + "#ArrowManager"},
        {"type": "DusmanaBak", "range": 5},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]}


# ---- weapons, mount and companions (levels) ----------------------------------------

SWITCH = "HUD/Switch"


def weapon_controls(riding=True):
    """The on-foot panel (with the sword and bow controls and the mount button), the
    horseback panel (its action buttons hide in bow-aim mode), the weapon-switch button
    carrying the weapon handling and the arrow counter, and the panel swapper."""
    # The on-screen controls panel: it rearranges itself on nearly square screens, and
    # the cutscene hides it.
    on_foot = ui("Controls", [{"type": "RectTrans", "Enemy": "HUD/EnemyBar/Panel"}], children=[
        joystick(), ui("Sword"), ui("Attack"),
        ui("SwordUi"),
        ui("BowUi", children=[button("Aim", "Aim", SWITCH + "#ArrowManager.AimBut", None, term="HUD/Aim")], active=False),
        *([button("Mount", "Mount", "Horse#Horse.Mount", None, term="HUD/Mount")] if riding else [])])
    horseback = ui("HorseControls", children=[
        ui("Actions", children=[
            *([button("Dismount", "Dismount", "Horse#Horse.Dismount", None, term="HUD/Dismount")] if riding else []),
            ui("Attack")]),
        ui("Sword"),
        button("Aim", "Aim", SWITCH + "#ArrowManager.AimChanger", None, term="HUD/Aim")], active=False)
    switch = ui("Switch", [
        {"type": "Image", "sprite": "BowIcon"},
        # Usable 2.5 s into the level, once the hero holds the chosen weapons.
        {"type": "Button", "interactable": False, "onClick": [{"call": SWITCH + "#Silah.SilahDegistir"}]},
        {"type": "Silah", "amount": 1, "BowUi": "HUD/Controls/BowUi", "SwordUi": "HUD/Controls/SwordUi",
         "Swrd": "SwordIcon", "BW": "BowIcon"},
        {"type": "ArrowManager", "Player": "Player", "ArrowText": "HUD/Arrows#Text",
         "Buttons": "HUD/HorseControls/Actions", "SwordButton": "HUD/HorseControls/Sword",
         "AimButton": "HUD/Controls/BowUi/Aim#Button"}])
    panels = ui("Panels", [{"type": "MountedStartEnd", "ThirdUI": "HUD/Controls", "HorseUI": "HUD/HorseControls"}])
    return [on_foot, horseback, switch, panels]


def horse(position):
    """The mount: riding swaps the panels and takes the shield off; it swims in the water
    the weapon handling moves to the layer "Water" while the hero rides."""
    return {"name": "Horse", "position": position, "components": [
        {"type": "Horse", "speed": 8, "mountRange": 3,
         "onMount": [{"call": SWITCH + "#Silah.Bin"}, {"call": "HUD/Panels#MountedStartEnd.Mounted"}],
         "onDismount": [{"call": SWITCH + "#Silah.In"}, {"call": "HUD/Panels#MountedStartEnd.UnMounted"}],
         "onStartSwimming": [{"call": "Horse#HorseDamageable.SwimEnter"}],
         "onStopSwimming": [{"call": "Horse#HorseDamageable.SwimExit"}]},
        {"type": "HorseDamageable"},
        {"type": "HorseBow"},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.6, "height": 2}]}


def water(position, size):
    """A pond: the hero swims in it on foot (by its name), the horse once it is on the
    layer "Water"."""
    return {"name": "Water", "layer": "Triggers", "position": position, "components": [
        {"type": "BoxShape", "size": size, "isTrigger": True}]}


def hit_box(size, forward, damage, every):
    """The companion's striking box (off until a strike) and what it does on contact."""
    return [{"type": "BoxShape", "enabled": False, "isTrigger": True, "size": size,
             "center": [0, 1, forward]},
            {"type": "HitBox", "damage": damage, "repeatEvery": every}]


def companion_soldier(position):
    clips = [{"name": "Idle", "length": 1.0, "repeat": "Loop", "default": True},
             {"name": "Run", "length": 0.8, "repeat": "Loop"},
             # Not a whole number of ticks long, so a tick lands in the strike's last tenth.
             {"name": "Attack", "length": 0.95},
             {"name": "Dead", "length": 1.5, "repeat": "HoldLast"}]
    return {"name": "Companion", "position": position, "components": [
        {"type": "Bot", "range": 2, "range2": 4, "rangeOfTheView": 15, "maxHealth": 200,
         "run": "Run", "idle": "Idle", "dead": "Dead", "attackClip": "Attack", "blood": "@Blood"},
        {"type": "ClipPlayer", "clips": clips},
        {"type": "NavAgent", "speed": 4, "stoppingDistance": 1.5},
        *hit_box([1.2, 2, 1.6], 0.8, 25, 1.0),
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]}


def wolf(position):
    controller = {
        "states": [{"name": "Idle", "length": 1.0, "loop": True}, {"name": "Run", "length": 0.6, "loop": True},
                   {"name": "Attack", "length": 0.8}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any", "to": "Attack", "trigger": "Attack", "duration": 0.05},
            {"from": "Any", "to": "Run", "trigger": "Run", "duration": 0.1},
            {"from": "Any", "to": "Idle", "trigger": "Idle", "duration": 0.1},
            {"from": "Attack", "to": "Idle", "exitTime": 1.0, "duration": 0.05}]}
    return {"name": "Wolf", "position": position, "components": [
        {"type": "Wolf", "range": 1.8, "range2": 3, "rangeOfTheView": 15, "maxHealth": 150},
        {"type": "Animator", "graph": controller},
        {"type": "NavAgent", "speed": 5},
        *hit_box([1.0, 1.2, 1.4], 0.7, 15, 0.8),
        {"type": "CapsuleShape", "center": [0, 0.5, 0], "radius": 0.4, "height": 1.0}]}


def riding_and_companions(horse_at, water_at, soldier_at, wolf_at):
    return [horse(horse_at), water(water_at, [12, 4, 12]), companion_soldier(soldier_at), wolf(wolf_at)]


def spawn_points(points):
    return {"name": "Spawn", "children": [{"name": n, "position": p} for n, p in points]}


def capture_bar():
    """The capture bar, hidden until the hero steps in; child 0 is the captured marker."""
    return ui("CaptureBar", [{"type": "Slider", "minValue": 0, "maxValue": 100}],
              [banner(label("Captured", "Captured!", active=False, term="HUD/Captured"))], active=False)


def banner(obj):
    """A title on a ribbon: what just happened (captured, won, lost)."""
    obj["components"].insert(1, {"type": "Image", "sprite": "Banner"})
    return obj


def zone(position, size, capture):
    return {"name": "Zone", "position": position, "components": [
        {"type": "BoxShape", "size": size, "isTrigger": True},
        dict({"type": "CaptureSystem", "captureSlider": "HUD/CaptureBar#Slider"}, **capture)],
        "children": [{"name": "Idle"}, {"name": "Inside", "active": False},
                     {"name": "Captured", "active": False}]}


def referee(use_level_system, experience_base):
    bari = {"type": "CanBari", "canbar": "HUD/HealthBar#Image", "exbar": "HUD/ExpBar#Image",
            "OverMenu": "HUD/OverMenu", "experienceBase": experience_base, "UseLevelSystem": use_level_system}
    if use_level_system:
        bari["LevelMenu"] = "HUD/LevelMenu"
    bari["EnemyHealth"] = "HUD/EnemyBar/Panel"
    return [bari,
            {"type": "Over", "OverMenu": "HUD/OverMenu"},
            {"type": "MoneyManager", "moneyText": "HUD/Gold#Text"},
            {"type": "CanManager", "canText": "HUD/Heal#Text", "Bar": "HUD"}]


def counters(riding=True):
    drink = {"name": "Drink", "components": [
        {"type": "ScreenRect"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": "HUD#CanManager.CanFulle"}]}],
        "children": [label("Text", "Drink", term="HUD/Drink")]}
    return [*counter_labels(), *weapon_controls(riding), drink, enemy_bar()]


ICONS = {"Gold": "IconGold", "Heal": "IconDraught", "Arrows": "IconArrows"}


def counter_labels():
    """The gold, draught and arrow counters, each with its icon."""
    out = []
    for name, icon in ICONS.items():
        lab = label(name, "0")
        lab["children"] = [ui("Icon", [{"type": "Image", "sprite": icon}])]
        out.append(lab)
    return out


def joystick():
    """The on-screen joystick; in the dynamic mode its stick shows where a touch begins."""
    return ui("Analog", [{"type": "VirtualJoystick", "handle": "HUD/Controls/Analog/Stick"}],
              [ui("Stick", [{"type": "Image", "sprite": "Stick"}])])


def enemy_bar():
    """The locked foe's health: the panel shows while a foe is in range, Fill's width is
    its health."""
    return ui("EnemyBar", [{"type": "EnemyCan", "canbar": "HUD/EnemyBar/Panel/Fill#Image",
                            "Enemmi": "HUD/EnemyBar/Panel"}],
              [ui("Panel", [{"type": "Image", "sprite": "EnemyBar"}],
                  [ui("Fill", [{"type": "Image", "sprite": "EnemyBar"}])], active=False)])


def over_menu():
    return ui("OverMenu", children=[
        banner(label("Title", "Game over", term="HUD/GameOver")),
        menu_button("Restart", "Restart", "Restart", term="Common/Restart"),
        menu_button("Menu", "Menu", "Menu", term="Common/Menu")], active=False)


# ---- the campaign: every level from its row of content/levels.csv ------------------

LEVEL_TABLE = os.path.join(ROOT, "levels.csv")
SOLDIER_TABLE = os.path.join(ROOT, "soldiers.csv")


def read_table(path):
    """A table of the content: one row per line, with the header's column names; a "-"
    cell means none."""
    with open(path, encoding="utf-8", newline="") as f:
        rows = [{k: v.strip() for k, v in r.items()} for r in csv.DictReader(f)]
    for r in rows:
        for k, v in r.items():
            if v == "-":
                r[k] = ""
    return rows


def parts(cell):
    """A cell of '+'-joined words; "deer:2" counts as two deer."""
    out = {}
    for word in filter(None, cell.split("+")):
        name, _, count = word.partition(":")
        out[name] = out.get(name, 0) + (int(count) if count else 1)
    return out


def soldier_template(row):
    """A soldier of the level tables: the kit's melee soldier AI with the row's strength."""
    return {"object": {"name": row["name"], "tag": "Enemy", "components": [
        {"type": "MeleeSoldierAI", "maxHealth": int(row["maxHealth"]), "attackDamage": int(row["attackDamage"]),
         "attackRange": float(row["attackRange"]), "attackCooldown": float(row["attackCooldown"])},
        {"type": "NavAgent", "speed": float(row["speed"]), "stoppingDistance": float(row["stoppingDistance"])},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": float(row["radius"]),
         "height": float(row["height"])}]}}


# Walls and obstacles by the table's "layout", placed round the zone at (0, z): each
# piece is (name, dx, dz, size) from the zone's centre; "Gate" pieces are open gates.
LAYOUTS = {
    "open": [],
    # A wall north of the zone, the east wall with its open gate, and two rocks: the
    # soldiers from the north and the east come round them or through the gate.
    "gate": [("North", 0, 12, [24, 3, 1]), ("EastA", 16, -8, [1, 3, 14]), ("Gate", 16, 0.5, [1, 3, 3]),
             ("EastB", 16, 8.5, [1, 3, 13]), ("Rock1", -10, -10, [3, 2, 3]), ("Rock2", 8, 20, [4, 2, 2])],
    "rocks": [("Rock1", -10, -8, [3, 2, 3]), ("Rock2", 9, 12, [4, 2, 2]), ("Rock3", 12, -3, [3, 2, 3]),
              ("Rock4", -13, 9, [2, 2, 4]), ("Rock5", 2, 16, [3, 2, 2])],
    # Four walls round the zone with the corners open.
    "ring": [("North", 0, 10, [12, 3, 1]), ("East", 10, 0, [1, 3, 12]), ("West", -10, 0, [1, 3, 12]),
             ("SouthW", -6, -10, [5, 3, 1]), ("SouthE", 6, -10, [5, 3, 1])],
    # A palisade across the road with its gate open in the middle.
    "palisade": [("PalisadeW", -14, -9, [22, 3, 1]), ("Gate", 0, -9, [6, 3, 1]), ("PalisadeE", 14, -9, [22, 3, 1])],
    # The road runs up a pass between two cliffs; soldiers from the sides go round them.
    "pass": [("CliffW", -9, -4, [1, 4, 36]), ("CliffE", 9, -4, [1, 4, 36])],
    # Walls on three sides: everything from the north comes round to the open south.
    "fort": [("North", 0, 12, [25, 3, 1]), ("East", 12, 0, [1, 3, 25]), ("West", -12, 0, [1, 3, 25]),
             ("Tower", 0, -14, [2, 3, 2])],
    # Staggered walls between the spawn points and the zone.
    "maze": [("Row1", -8, 12, [14, 3, 1]), ("Row2", 8, 17, [14, 3, 1]), ("Side1", 14, 4, [1, 3, 10]),
             ("Side2", -14, -2, [1, 3, 10]), ("Rock", 5, -12, [3, 2, 3])],
}
# Spawn points by layout, (name, dx, dz) from the zone's centre; a row takes the first N.
RING = [("North", 0, 25), ("East", 25, 0), ("West", -25, 0), ("NorthEast", 18, 18), ("NorthWest", -18, 18),
        ("FarNorth", 0, 34)]
SPAWNS = {"gate": [("North", 0, 25), ("East", 25, 0), ("West", -25, 0), ("South", 18, -18),
                   ("NorthEast", 18, 18), ("NorthWest", -18, 18)]}


def layout_walls(layout, z):
    out = []
    for name, dx, dz, size in LAYOUTS[layout]:
        if name == "Gate":
            out.append(gate(name, [dx, z + dz], size, False))
        else:
            out.append(wall(name, [dx, z + dz], size))
    return out


def clear_of_walls(layout, z, x, tz, margin=1.5):
    """The first x west of `x` whose point stands clear of the layout's walls by `margin`
    (more than the surface's border round a wall), so a villager sent there reaches it."""
    def blocked(x):
        return any(abs(x - dx) < size[0] / 2 + margin and abs(tz - (z + dz)) < size[2] / 2 + margin
                   for _, dx, dz, size in LAYOUTS.get(layout, []))
    while blocked(x):
        x -= 1
    return x


def gold_boxes(row, spots):
    """The row's gold boxes, one a spot in order: a trigger the hero (on foot or riding)
    walks into, which adds its gold once and then goes."""
    out = []
    for k, amount in enumerate(int(g) for g in filter(None, row["gold"].split("+"))):
        x, z = spots[k]
        name = f"GoldBox{k + 1}"
        out.append({"name": name, "position": [x, 0, z], "layer": "Triggers", "components": [
            {"type": "BoxShape", "size": [8, 8, 2], "isTrigger": True},
            {"type": "ColEnt", "OnEnter": [{"call": "HUD#MoneyManager.AddMoney", "arg": amount},
                                           {"call": name + ".SetActive", "arg": False}]}]})
    return out


def capture_level(row):
    """A capture level from its row: the hero (on foot, or with a horse to ride to the
    zone), the HUD with its bars, counters, weapon controls and closing menus, the
    missions, the zone and the soldiers it sends, walls on the navigation surface, the
    companions, and the wildlife, villagers and scripted pieces the row names."""
    n = int(row["level"])
    name = f"Level{n}"
    z = int(row["zone"])
    size = int(row["zoneSize"])
    capture_time = int(row["captureTime"])
    layout = row["layout"]
    scripted = parts(row["scripted"])
    companions = parts(row["companions"])
    points = [(p, [dx, 0, z + dz]) for p, dx, dz in SPAWNS.get(layout, RING)][:int(row["spawns"])]
    next_scene = f"Level{n + 1}" if n < LEVELS else "Menu"
    if name + "Objective" not in tx.TALK:
        tx.TALK.update({name + k: v for k, v in tx.capture_talk(row["place"]).items()})
    # The target is a stand-in until the capture counts the survivors.
    notices = [label("CartArrived", "The cart reached the market", active=False, term="Road/CartArrived")] \
        if "cart" in scripted else []
    hud = ui("HUD", referee(True, 5), [
        ui("HealthBar", [{"type": "Image", "sprite": "HealthBar"}]),
        ui("ExpBar", [{"type": "Image"}]),
        *counters(row["horse"] == "yes"),
        capture_bar(),
        *notices,
        ui("LevelMenu", children=[
            banner(label("Title", "Level complete", term="HUD/LevelComplete")),
            menu_button("NextLevel", "Next level", next_scene, term="HUD/NextLevel"),
            menu_button("Restart", "Restart", "Restart", term="Common/Restart"),
            menu_button("Menu", "Menu", "Menu", term="Common/Menu"),
            victory_mission()], active=False),
        over_menu(),
        *mission_hud(name)])
    # The last survivor calls for the next mission.
    hud["components"][1]["ExperienceNearlyFull"] = [NEXT_MISSION]
    pieces = layout_walls(layout, z)
    # The ground reaches past the farthest spawn point.
    objects = [camera(), router(False), floor(max(120, 2 * (z + 40)), name + ".navmesh" if pieces else None)]
    if pieces:
        objects.append(walls(pieces))
    objects.append(hero([0, 0, 0], max_health=LEVEL_HERO_HEALTH))
    if row["horse"] == "yes":
        objects.append(horse([4, 0, 2]))
    # The gold lies on the way from the start to the zone.
    objects += gold_boxes(row, [(1, 5 + 4 * k) for k in range(8)])
    if row["water"] == "pond":
        objects.append(water([-25, 0, -10], [12, 4, 12]))
    elif row["water"] == "river":
        # Across the road between the start and the zone: on foot the hero swims over.
        objects.append(water([0, 0, round(z * 0.45, 1)], [90, 4, 5]))
    for k in range(companions.get("soldier", 0)):
        objects.append(dict(companion_soldier([-2 - 2 * k, 0, -1]), name="Companion" + (str(k + 1) if k else "")))
    wolf_obj = wolf([2, 0, -1])
    if "wolf" not in companions:
        wolf_obj["active"] = False
    objects += [wolf_obj, play_buttons(), hud, spawn_points(points),
                zone([0, 0, z], [size, 2, size], {
                    "captureTime": capture_time, "spawnTime": int(row["spawnTime"]),
                    "enemyType": ["@" + t for t in row["soldiers"].split("+")],
                    "spawnPoints": [f"Spawn/{p}" for p, _ in points],
                    "finalEvent": [{"call": "Zone#CaptureSystem.Survivors"}, NEXT_MISSION]})]
    objects += capture_missions(n, row["place"], z, size, capture_time, "wolf" in companions)
    objects += level_extras(row, z)
    objects.append(opening_cutscene(z) if "cutscene" in scripted else briefing())
    return {"objects": objects}


def level_extras(row, z):
    """The row's wildlife, villagers and scripted pieces, beside the road to the zone."""
    out = []
    wild = parts(row["wildlife"])
    for k in range(wild.get("deer", 0)):
        out.append(deer(f"Deer{k + 1}", [14 + 3 * k, 0, round(z * (0.3 + 0.25 * k), 1)]))
    if wild.get("eagle"):
        out += eagle([-18, 0, z], [18, 0, z + 10], None)
    for k in range(int(row["villagers"] or 0)):
        x = -12 - 3 * k
        out.append(villager(f"Villager{k + 1}", [x, 0, 4 + 2 * k],
                            {"type": "Halk", "Hedef": [clear_of_walls(row["layout"], z, x, z), 0, z]},
                            f"Villager{k % 3 + 1}"))
    scripted = parts(row["scripted"])
    if scripted.get("torches"):
        out += [torch("Torch1", [3, 0, round(z * 0.5, 1)]), torch("Torch2", [-3, 0, z - 7])]
    if scripted.get("door"):
        out += road_gate([-3, 0, round(z * 0.35, 1)])
    if scripted.get("cart"):
        out += cart([-8, 0, round(z * 0.6, 1)])
    if scripted.get("catapult"):
        out += siege([26, 0, z + 10], [-10, 0, z + 14], [0, 0, round(z * 0.4, 1)])
    return out


def capture_missions(n, place, z, size, capture_time, wolf_shown):
    """Mission and Gorev, and the level's events that advance the missions, in the order
    they can happen: the briefing's end (the cutscene's or a timer's), the first push of
    the joystick, the road, the zone, two hints while holding it, the capture (the zone's
    finalEvent), the last survivor (the referee) and the victory (the level menu)."""
    texts = tx.LEVEL1_MISSIONS if n == 1 else tx.capture_missions(place)
    mission = dict({"type": "Mission", "BozkurtAcik": wolf_shown, "Bozkurt": "Wolf",
                    "Gorev": "HUD/MissionPanel", "GorevText": "HUD/MissionPanel/Text#Text"},
                   **mission_texts(texts))
    zone_entry = [NEXT_MISSION, {"call": "Hints.SetActive", "arg": True}]
    hints = [round(capture_time * 0.4, 1), round(capture_time * 0.8, 1)]
    return [
        {"name": "Missions", "components": [mission, {"type": "Gorev", "GorevMenu": "HUD/MissionMenu"}]},
        {"name": "FirstStep", "active": False, "components": [{"type": "MovementDetect", "OnEnter": [NEXT_MISSION]}]},
        {"name": "Road", "position": [0, 0, z - 12], "components": [
            {"type": "BoxShape", "size": [14, 8, 2], "isTrigger": True},
            {"type": "ColEnt", "OnEnter": [NEXT_MISSION]}]},
        # Tall enough for a rider in the saddle.
        {"name": "ZoneEntry", "position": [0, 0, z], "components": [
            {"type": "BoxShape", "size": [size, 8, size], "isTrigger": True},
            {"type": "ColEnt", "OnEnter": zone_entry}]},
        # Both hints come before the capture.
        {"name": "Hints", "active": False, "components": [
            {"type": "RunOnStart", "time": int(t) if t == int(t) else t, "OnStart": [NEXT_MISSION]} for t in hints]}]


def briefing():
    """Where a level has no cutscene: the first mission stays up a moment, then the
    second shows and the first step counts."""
    return {"name": "Briefing", "components": [{"type": "RunOnStart", "time": 2, "OnStart": [
        NEXT_MISSION, {"call": "FirstStep.SetActive", "arg": True}]}]}


def build_level(row):
    """The one level function: the scene of a row of content/levels.csv."""
    return road_level(row) if row["kind"] == "road" else capture_level(row)


NEXT_MISSION = {"call": "Missions#Mission.GelecekGorev"}


def mission_texts(missions):
    """Mission's sixty settings: the ten Turkish texts, then ten for each further language."""
    fields = {}
    for code, suffix in zip(tx.PICK_ORDER, ["", "Eng", "Rus", "Esp", "Arb", "Urdu"]):
        for k, m in enumerate(missions, start=1):
            fields[f"Gorev{k}{suffix}"] = m[code]
    return fields


def talk(name, key):
    """A text that carries its six strings and fills itself by the language pick rule."""
    t = tx.TALK[key]
    return ui(name, [{"type": "Text", "text": t["tr"]},
                     {"type": "TalkTextLocal", "Tr": t["tr"], "Eng": t["en"], "Rus": t["ru"],
                      "Esp": t["es"], "Arb": t["ar"], "Urdu": t["ur"]}])


def close_button(name, calls):
    return {"name": name, "components": [
        {"type": "ScreenRect"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": calls}],
        "children": [{"name": "Text", "components": text_of("Close", "Common/Close")}]}


def mission_hud(level):
    """The mission panel, the mission menu with its map and inventory panels, the button
    that toggles the menu, and the black screen of the cutscene."""
    gorev = "Missions#Gorev."
    menu = ui("MissionMenu", children=[
        label("Title", "Missions", term="HUD/Missions"),
        talk("Objective", level + "Objective"),
        button("MapButton", "Map", gorev + "HaritaAc", None, term="HUD/Map"),
        button("InventoryButton", "Inventory", gorev + "EnvanterAc", None, term="HUD/Inventory"),
        close_button("Close", [{"call": gorev + "GorevKapat"}])], active=False)
    # The map and inventory buttons also show their panels; the flags are the menu's.
    menu["children"][2]["components"][2]["onClick"].append({"call": "HUD/Map.SetActive", "arg": True})
    menu["children"][3]["components"][2]["onClick"].append({"call": "HUD/Inventory.SetActive", "arg": True})
    panels = [ui(name, children=[label("Title", title, term="HUD/" + name), talk("Text", level + name),
                                 close_button("Close", [{"call": gorev + closer},
                                                        {"call": f"HUD/{name}.SetActive", "arg": False}])],
                 active=False)
              for name, title, closer in [("Map", "Map", "HaritaKapat"),
                                          ("Inventory", "Inventory", "EnvanterKapat")]]
    return [ui("MissionPanel", children=[label("Text", "")], active=False),
            menu, *panels,
            button("MissionButton", "Missions", gorev + "GorevAc", None, term="HUD/Missions"),
            ui("Black", [{"type": "Image", "sprite": "Black", "color": [0, 0, 0, 0]}], active=False,
               )]


def victory_mission():
    """Inside the level menu: the last mission shows as the menu opens."""
    return {"name": "Victory", "components": [{"type": "RunOnStart", "time": 0, "OnStart": [NEXT_MISSION]}]}


def opening_cutscene(z=20):
    """A short flight over the road to the hill before the zone at (0, z), started half a
    second into the level: two flights, then a turn towards the banner that ends it."""
    marks = [("Road", [4, 6, 2], [20, -20, 0]), ("Hill", [-6, 8, z - 6], [30, 45, 0]),
             ("Banner", [0, 0, 0], [15, 0, 0])]
    moves = [{"camMoveTransform": "Cutscene/Marks/Road", "moveTime": 1.2, "rotationTime": 1.0, "stopTime": 0.3},
             {"camMoveTransform": "Cutscene/Marks/Hill", "moveTime": 1.2, "rotationTime": 1.5, "stopTime": 0.3},
             {"camMoveTransform": "Cutscene/Marks/Banner", "onlyRotationAnim": True, "rotationTime": 1.0,
              "stopTime": 0.5}]
    return {"name": "Cutscene", "components": [
        {"type": "MissionCamera", "camMovements": moves, "blackScreen": "HUD/Black#Image",
         "finalEvent": [NEXT_MISSION, {"call": "FirstStep.SetActive", "arg": True}]},
        {"type": "RunOnStart", "time": 0.5, "OnStart": [{"call": "Cutscene#MissionCamera.StartCamAction"}]}],
        "children": [
            {"name": "CutsceneCamera", "active": False, "position": [0, 4, -6], "components": [{"type": "Camera"}]},
            {"name": "Marks", "children": [{"name": n, "position": p, "rotation": r} for n, p, r in marks]}]}


def tournament():
    """The endless mode: waves of three soldiers of rising strength until the hero leaves
    the ring; the result panel shows the kills and the seconds."""
    points = [("North", [0, 0, 40]), ("East", [20, 0, 20]), ("West", [-20, 0, 20]), ("South", [0, 0, 0])]
    # No level to complete here: the referee only keeps the health bar and game over.
    hud = ui("HUD", referee(False, 0), [
        ui("HealthBar", [{"type": "Image", "sprite": "HealthBar"}]),
        ui("ExpBar", [{"type": "Image"}], active=False),
        *counters(),
        label("Kills", "0"), label("KillsCaption", "Kills", term="HUD/Kills"),
        label("Time", "0"), label("TimeCaption", "Time", term="HUD/Time"),
        label("Wave", "1"), label("WaveCaption", "Wave", term="HUD/Wave"),
        capture_bar(),
        label("WaveInfo", "A new wave!", active=False, term="HUD/NewWave"),
        ui("ResultPanel", children=[
            banner(label("Title", "Tournament over", term="HUD/TournamentOver")),
            label("Kills", "0"),
            label("Time", "0"),
            menu_button("Menu", "Menu", "Menu", term="Common/Menu")], active=False),
        over_menu()])
    return {"objects": [
        camera(),
        router(False),
        floor(100),
        # The ring's north wall and its east wall with the gate shut: soldiers from there
        # go round the ends; a cart stands west of the ring.
        walls([wall("North", [0, 33], [20, 3, 1]),
               wall("EastA", [12, 13], [1, 3, 10]), gate("Gate", [12, 20], [1, 3, 4], True),
               wall("EastB", [12, 27], [1, 3, 10]),
               wall("Cart", [-12, 8], [2, 2, 4])]),
        # Falling in the ring ends the tournament as leaving it does.
        hero([0, 0, 20], [{"call": "Zone#CaptureSystem.StopTournament"}]),
        *riding_and_companions([4, 0, 18], [-30, 0, -10], [-2, 0, 19], [2, 0, 19]),
        play_buttons(),
        hud,
        spawn_points(points),
        zone([0, 0, 20], [16, 2, 16], {
            "endless": True, "spawnTime": 3,
            "enemyType": ["@TournamentSoldier1", "@TournamentSoldier2", "@TournamentSoldier3"],
            "spawnPoints": [f"Spawn/{n}" for n, _ in points],
            "waveInfo": "HUD/WaveInfo",
            "killCountText": "HUD/Kills", "killCountText2": "HUD/ResultPanel/Kills",
            "timeCountText": "HUD/Time", "timeCountText2": "HUD/ResultPanel/Time", "waveCountText": "HUD/Wave#Text",
            "CompletedEvent": [{"call": "HUD/ResultPanel.SetActive", "arg": True}]})]}



# ---- the hero stage (menu) --------------------------------------------------------

HEROES = [("Velkor", "Velkor the Bold"), ("Harvek", "Harvek the Swift"), ("Korsel", "Korsel the Wise")]
tx.TERMS.update({
    "Common/Back": {"tr": "Geri", "en": "Back", "ar": "رجوع", "ru": "Назад", "es": "Atrás", "ur": "واپس"},
})


def armour_pieces():
    """The three armour sets on a hero model, each an upper and a lower piece."""
    return [{"name": f"Armor{n}_{part}", "components": [{"type": "SkinnedMeshRenderer", "materials": [f"Armor{n}"]}]}
            for n in (1, 2, 3) for part in ("Upper", "Lower")]


def hero_model(name, parent, tag="Player"):
    """A hero's model under `parent`: its body, the armour sets showing the chosen one, and
    a collider for picking it on the stage."""
    return {"name": name, "tag": tag, "components": [
        {"type": "SkinnedMeshRenderer", "materials": [f"{name}Body"], "size": [0.8, 1.9, 0.5], "center": [0, 0.95, 0]},
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.5, "height": 2},
        armour_system(f"{parent}/{name}")],
        "children": armour_pieces()}


def bow_models():
    return [{"name": f"Yay{n}", "components": [{"type": "MeshRenderer", "materials": [f"Bow{n}"]}]} for n in (1, 2)]


def chooser(root, select, lock, captions, load_level):
    """`Choosen` over the three models under `root`/Stand (or `root`), the bow models under
    `root`/Bows, the select button, the lock and the captions."""
    fields = {"type": "Choosen", "SecimButton": select, "KorselKilit": lock, "loadLevel": load_level,
              "Yay1": f"{root}/Bows/Yay1", "Yay2": f"{root}/Bows/Yay2"}
    for name, _ in HEROES:
        fields[name + "s"] = f"{root}/Stand/{name}"
        if captions:
            fields[name + "Text"] = f"{captions}/{name}Text"
    return fields


def hero_stage():
    """The stage: a turning stand with the three hero models (the swipe turns it when it
    began on a hero), the bow models, and the mount the menu camera glides to."""
    return {"name": "Stage", "position": [0, 0, 0],
            "components": [chooser("Stage", "Canvas/StageUi/Select", "Canvas/StageUi/KorselLock",
                                   "Canvas/StageUi", "Level1")],
            "children": [
                {"name": "Stand", "components": [{"type": "RotatePlayer"}],
                 "children": [hero_model(n, "Stage/Stand") for n, _ in HEROES]},
                {"name": "Bows", "position": [0.6, 1, 0], "children": bow_models()},
                {"name": "CamMount", "position": [0, 1.6, -4]}]}


def clicking(obj):
    """A button that clicks when pressed."""
    obj["components"].append({"type": "ButtonSound", "sound": "Click"})
    return obj


def stage_ui():
    """The arrows, select and play buttons, the heroes' captions and the lock over Korsel."""
    return ui("StageUi", children=[
        clicking(button("Left", "<", "Stage#Choosen.ButtonSol", None)),
        clicking(button("Right", ">", "Stage#Choosen.ButtonSag", None)),
        dict(clicking(button("Select", "Select", "Stage#Choosen.Secim", None, term="Stage/Select")), active=False),
        clicking(button("Play", "Play", "Stage#Choosen.GoScene", None, term="Stage/Play")),
        *[label(f"{n}Text", caption, term="Stage/" + n) for n, caption in HEROES],
        ui("KorselLock", [{"type": "Image", "sprite": "Kilit"}],
           [label("Text", "Open level 20 to choose Korsel", term="Stage/KorselLock")], active=False)])


def stage_camera():
    cam = camera()
    cam["components"].append({"type": "MenuCamControl", "currentMount": "Stage/CamMount", "speedFactor": 0.1})
    return cam


# ---- the settings panel (menu and levels) -----------------------------------------

QUALITY_NAMES = ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"]



def settings(panel, camera_states):
    """The game's settings: `Settings` (always active, so each setting applies as the
    scene starts) drives the widgets that go into the panel at `panel`, the music's
    volume and the camera states at `camera_states`. Returns the root object and the
    widgets."""
    holder = {"name": "Settings", "components": [
        {"type": "Quality", "qualityDropdown": f"{panel}/Quality#Dropdown"},
        {"type": "Volume", "sd": f"{panel}/Volume#Slider", "As": "Settings/Music#AudioSource"},
        {"type": "CameraSensivity", "sensivitySlider": f"{panel}/Sensitivity#Slider",
         "cameraState": camera_states, "currentSensivityText": f"{panel}/SensitivityValue#Text"},
        {"type": "SS"}],
        "children": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": True}]}]}
    widgets = [
        ui("Quality", [{"type": "Dropdown", "options": QUALITY_NAMES, "value": 2,
                        "onValueChanged": [{"call": "Settings#Quality.SetQualityLevel"}]}]),
        ui("Volume", [{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.25,
                      "onValueChanged": [{"call": "Settings#Volume.VolumeControl"}]}]),
        ui("Sensitivity", [{"type": "Slider", "minValue": 0.5, "maxValue": 8, "value": 4,
                           "onValueChanged": [{"call": "Settings#CameraSensivity.CameraSensivityControl"}]}]),
        label("SensitivityValue", "4")]
    return holder, widgets


def with_game_settings(menu_parts):
    """The menu's settings panel (the language one) gets the game's settings too, and
    every button in it clicks."""
    _, widgets = settings(SETTINGS, "CameraStates#CameraStateList")
    for part in menu_parts:
        if part["name"] == SETTINGS.rsplit("/", 1)[1]:
            part["children"] += widgets
            for child in part["children"]:
                if any(c["type"] == "Button" for c in child["components"]):
                    clicking(child)
        elif any(c["type"] == "Button" for c in part["components"]):
            clicking(part)
    return menu_parts


def camera_states(name="CameraStates"):
    return {"name": name, "components": [{"type": "CameraStateList"}]}


def menu_extras():
    """What the menu adds to the grid and the shop: the hero stage and the settings."""
    holder, _ = settings(SETTINGS, "CameraStates#CameraStateList")
    return [holder, hero_stage(), camera_states()], [stage_ui()]


# ---- Level2: the village road (a story level of scripted pieces) ------------------

def trigger_zone(name, position, size, component):
    return {"name": name, "position": position, "layer": "Triggers", "components": [
        {"type": "BoxShape", "size": size, "isTrigger": True}, component]}


def walker_animator(extra_states=(), extra_triggers=()):
    states = [{"name": "Idle", "length": 1.0, "loop": True}, {"name": "Walk", "length": 1.0, "loop": True},
              {"name": "Run", "length": 0.7, "loop": True}] + list(extra_states)
    triggers = ["Walk", "Run", *extra_triggers]
    return {"type": "Animator", "graph": {
        "states": states, "defaultState": "Idle",
        "parameters": [{"name": t, "type": "trigger"} for t in triggers],
        "transitions": [{"from": "Any", "to": t, "trigger": t, "duration": 0.2} for t in triggers
                        if any(st["name"] == t for st in states)]}}


def deer(name, position):
    """A deer with its two sensors: the right one sends it off to the right of the world,
    the left one to the left. A hit makes it bolt; death leaves its body."""
    clips = [{"name": "Idle", "length": 1.0, "repeat": "Loop", "default": True},
             {"name": "Run", "length": 0.6, "repeat": "Loop"},
             {"name": "Dead", "length": 1.2, "repeat": "HoldLast"}]
    path = name
    return {"name": name, "position": position, "components": [
        {"type": "Geyik", "run": "Run", "idle": "Idle", "dead": "Dead"},
        {"type": "NavAgent", "speed": 6, "acceleration": 12, "stoppingDistance": 0.5},
        {"type": "ClipPlayer", "clips": clips},
        {"type": "HealthController", "maxHealth": 30,
         "onChangeHealth": [{"call": path + "#Geyik.HitedRun"}], "onDead": [{"call": path + "#Geyik.Dead"}]},
        {"type": "CapsuleShape", "center": [0, 0.8, 0], "radius": 0.4, "height": 1.4}],
        "children": [
            {"name": "Sag", "position": [2, 0, 0], "layer": "Triggers", "components": [
                {"type": "BallShape", "radius": 4, "isTrigger": True}, {"type": "ColDetect", "sag": True}]},
            {"name": "Sol", "position": [-2, 0, 0], "layer": "Triggers", "components": [
                {"type": "BallShape", "radius": 4, "isTrigger": True}, {"type": "ColDetect", "sol": True}]}]}


def villager(name, position, component, skin="Villager1"):
    return {"name": name, "position": position, "components": [
        {"type": "NavAgent", "speed": 1.5, "stoppingDistance": 0.3},
        {"type": "SkinnedMeshRenderer", "materials": [skin]},
        walker_animator(),
        component,
        {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.35, "height": 1.8}]}


def crowd_member(n, position):
    """A townsman who gets a random costume, face, shield and helmet when the level loads."""
    me = f"Crowd/Townsman{n}"
    return {"name": f"Townsman{n}", "position": position, "components": [
        {"type": "SkinnedMeshRenderer", "materials": ["Villager1"]},
        walker_animator([{"name": "Cheer", "length": 1.5, "loop": True}]),
        {"type": "RandomSkin", "faces": [f"{me}/Face1", f"{me}/Face2", f"{me}/Face3"],
         "shields": [f"{me}/Shield1", f"{me}/Shield2"],
         "skins": ["Villager1", "Villager2", "Villager3"], "helmetSkins": ["Helmet1", "Helmet2"],
         "costume": f"{me}#SkinnedMeshRenderer", "helmet": f"{me}/Helmet"}],
        "children": [{"name": "Face1"}, {"name": "Face2", "active": False}, {"name": "Face3", "active": False},
                     {"name": "Shield1", "active": False}, {"name": "Shield2", "active": False},
                     {"name": "Helmet", "components": [{"type": "SkinnedMeshRenderer", "materials": ["Helmet1"]}]}]}


def torch(name, position):
    """A torch: its light follows its flame and the torch head glows with it."""
    return {"name": name, "position": position, "components": [
        {"type": "MeshRenderer", "materials": ["mat_torch_01", "Wood"], "size": [0.2, 1.6, 0.2], "center": [0, 0.8, 0]},
        {"type": "twinkle"}],
        "children": [
            {"name": "Light", "position": [0, 1.5, 0], "components": [{"type": "Light", "intensity": 1.5, "range": 8}]},
            {"name": "fx_fire", "position": [0, 1.8, 0], "components": [
                {"type": "MeshRenderer", "materials": ["Flame"], "size": [0.3, 0.5, 0.3]}]}]}


def chosen_hero(position):
    """The hero of a story level wears the models of the hero chosen on the stage: the
    stage's chooser, on the hero, shows the stored hero with the stored bow model and
    each model's armour shows the chosen set."""
    h = hero(position, max_health=LEVEL_HERO_HEALTH)
    h["components"].append(chooser("Player", "Player/Choice/Select", "Player/Choice/Lock", None, "Menu"))
    for c in h["components"]:
        if c["type"] == "PlayerInputController":
            c["tpCamera"] = "Main Camera#ThirdPersonCamera"
    h["children"] = [
        {"name": "Stand", "children": [hero_model(n, "Player/Stand", tag="Untagged") for n, _ in HEROES]},
        {"name": "Bows", "position": [0.3, 1.2, 0], "children": bow_models()},
        {"name": "Choice", "children": [{"name": "Select", "active": False}, {"name": "Lock", "active": False}]}]
    return h


# Where the guide of a road level walks: (waypoint, position, runs, speed).
ROUTES = {
    "village": [("W0", [0, 0, 28], False, 2.0), ("W1", [8, 0, 34], True, 3.5), ("W2", [8, 0, 48], False, 2.0),
                ("W3", [0, 0, 64], False, 2.0)],
    "riverside": [("W0", [0, 0, 28], False, 2.0), ("W1", [-8, 0, 38], False, 2.5), ("W2", [-8, 0, 52], True, 3.5),
                  ("W3", [4, 0, 62], False, 2.0), ("W4", [4, 0, 76], False, 2.5)],
    "hills": [("W0", [0, 0, 28], False, 2.0), ("W1", [10, 0, 36], True, 3.5), ("W2", [10, 0, 50], False, 2.5),
              ("W3", [-6, 0, 60], True, 3.5), ("W4", [-6, 0, 74], False, 2.0), ("W5", [0, 0, 86], False, 2.5)],
}


def eagle(nest1, nest2, turn_at):
    """An eagle circling between two nests; the trigger at `turn_at` sends it to the second."""
    out = [{"name": "Sky", "children": [{"name": "Nest1", "position": nest1}, {"name": "Nest2", "position": nest2}]},
           {"name": "Eagle", "position": [0, 0, 30], "components": [
               {"type": "NavAgent", "speed": 7, "acceleration": 10},
               {"type": "BallShape", "radius": 0.6, "isTrigger": True},
               {"type": "Eagle", "Destination": "Sky/Nest1", "rotationSpeed": 10}]}]
    if turn_at:
        out.append(trigger_zone("EagleTurn", turn_at, [6, 3, 3], {"type": "ColEnt", "OnEnter": [
            {"call": "Eagle#Eagle.ChageDestination", "arg": "Sky/Nest2"}]}))
    return out


def road_gate(at):
    """A gate whose leaf opens at the hero's touch."""
    x, y, z = at
    return [{"name": "Gate", "position": [x, y, z + 1], "children": [
                # Shut, the leaf is cut out of the navigation mesh; the Door opens the way.
                {"name": "Leaf", "components": [{"type": "ClipPlayer", "autoPlay": False,
                                                 "clips": [{"name": "Open", "length": 1.5, "repeat": "HoldLast"}]},
                                                {"type": "NavObstacle", "size": [3, 3, 0.5], "center": [0, 1.5, 0]}]}]},
            trigger_zone("GateTouch", at, [6, 3, 2], {"type": "Door", "Doro": "Open", "Dor": "Gate/Leaf"})]


def cart(at):
    """A cart that speeds up when pushed; the market gate ahead of it notices its arrival."""
    x, y, z = at
    return [{"name": "Cart", "tag": "Cart", "position": at, "rotation": [0, 90, 0], "components": [
                {"type": "RigidBody", "mass": 100, "falls": False},
                {"type": "SpeedUp"},
                {"type": "BoxShape", "size": [1.5, 1, 2.5], "center": [0, 0.5, 0]}]},
            trigger_zone("MarketGate", [x + 4, y, z], [2, 3, 4], {"type": "ColEntOtherTag", "Tag": "Cart", "OnEnter": [
                {"call": "HUD/CartArrived.SetActive", "arg": True}]})]


def siege(catapult_at, wall_at, trigger_at):
    """A siege engine that shoots at an old wall when the hero passes `trigger_at`; the
    stone lands 5 s after it leaves, the wall breaks then, and its pieces go later."""
    return [
        {"name": "Catapult", "position": catapult_at, "components": [
            dict(walker_animator([{"name": "Shot", "length": 1.0}], ["Shot"]), enabled=False),
            {"type": "Catapult", "targetTransform": "OldWall#MeshRenderer", "payload": "Catapult/Stone",
             "loadingTransform": "Catapult/Cup",
             "finalEvent": [{"call": "Impact.SetActive", "arg": True}]}],
         "children": [{"name": "Stone", "position": [2, 0, 0]}, {"name": "Cup", "position": [0, 2, -1]}]},
        trigger_zone("CatapultTrigger", trigger_at, [6, 3, 2], {"type": "ColEnt", "OnEnter": [
            {"call": "Catapult#Catapult.UseCatapult"}]}),
        {"name": "Impact", "active": False, "components": [{"type": "RunOnStart", "time": 5, "OnStart": [
            {"call": "WallPieces.SetActive", "arg": True}]}]},
        # Standing, the wall is cut out of the navigation mesh; broken, it lets agents through.
        {"name": "OldWall", "position": wall_at, "components": [
            {"type": "MeshRenderer", "materials": ["Stone"], "size": [8, 4, 1], "center": [0, 2, 0]},
            {"type": "NavObstacle", "size": [8, 4, 1], "center": [0, 2, 0]}]},
        {"name": "WallPieces", "position": wall_at, "active": False, "components": [
            {"type": "Fracture", "explosionAmount": 400, "up": False, "mainObject": "OldWall",
             "cellObjects": [f"WallPieces/Piece{n}#RigidBody" for n in range(1, 5)]},
            {"type": "RunOnStart", "time": 4, "OnStart": [{"call": "WallPieces#Fracture.Destoy"}]}],
         "children": [{"name": f"Piece{n}", "position": [x, 1, 0], "rotation": [0, 0, r], "components": [
             {"type": "RigidBody", "mass": 5}, {"type": "MeshRenderer", "materials": ["Stone"], "size": [2, 2, 1]}]}
             for n, x, r in [(1, -3, -30), (2, -1, -10), (3, 1, 10), (4, 3, 30)]]}]


# How far ahead the guide may get before he is lost, metres.
ROAD_LOST_DISTANCE = 40


def placed_soldier(kind, name, position):
    """A soldier of the table standing in the scene from the start, facing the way the
    hero comes."""
    row = next(r for r in read_table(SOLDIER_TABLE) if r["name"] == kind)
    return dict(soldier_template(row)["object"], name=name, position=position, rotation=[0, 180, 0])


def ambushes(row, route):
    """Soldiers waiting beside the guide's route, a band at each of the first `spawns`
    turns after the start: they fall on the hero as he passes, while the guide walks on."""
    kinds = [t for t in row["soldiers"].split("+") if t]
    bands = int(row["spawns"] or 0)
    out = []
    for b, (_, p, _, _) in enumerate(route[1:1 + bands]):
        side = 1 if b % 2 == 0 else -1
        for k, kind in enumerate(kinds):
            out.append(placed_soldier(kind, f"Ambush{b + 1}{chr(ord('A') + k)}",
                                      [p[0] + side * (7 + 1.5 * k), 0, p[2] + 1.5 * k]))
    return out


# The lane at the square: two houses close the street in on the guide's second leg.
LANE_WIDTH = 3.0
HOUSE = [5, 3, 6]


def lane_at(route):
    """The middle of the guide's leg from the route's first turn to its second, where the
    street runs straight between the houses."""
    (_, a, _, _), (_, b, _, _) = route[1], route[2]
    return a[0], (a[2] + b[2]) / 2


def lane_houses(route):
    x, z = lane_at(route)
    off = LANE_WIDTH / 2 + HOUSE[0] / 2
    return [wall("HouseW", [x - off, z], HOUSE), wall("HouseE", [x + off, z], HOUSE)]


# A foe this near the guide stops him; the foes see the hero this far all round, beyond
# where a follower waits behind the stopped guide (his shadowing distance and then some).
GANG_HOLD = 2
GANG_SIGHT = 11


def lane_gang(row, route, copies):
    """The crowd on the guide's path: foes (the row's soldiers, `copies` times over)
    gathered in the lane in rows of two. Each one's shadowing task stops the guide while
    that foe stands near him, and each fall sends him on again, so he gets through only
    once the lane is clear; they turn on the hero when he comes up behind him. A body is
    carried off as it falls."""
    kinds = [t for t in row["soldiers"].split("+") if t] * copies
    x, z = lane_at(route)
    gang, holds = [], []
    for k, kind in enumerate(kinds):
        me, hold = f"Rowdy{k + 1}", f"Hold{k + 1}"
        o = placed_soldier(kind, me, [x + (-0.6 if k % 2 == 0 else 0.6), 0, z - 1 + 1.2 * (k // 2)])
        o["components"][0].update({"maxDetectDistance": 0, "minDetectDistance": GANG_SIGHT, "onDead": [
            {"call": f"Gang/{me}.SetActive", "arg": False}, {"call": f"Holds/{hold}#FollowSteahlt.Destroy"},
            {"call": "HUD/Blocked.SetActive", "arg": False}, {"call": "Path#PathMovement.MoveObject"}]})
        gang.append(o)
        holds.append({"name": hold, "components": [{
            "type": "FollowSteahlt", "FollowingObj": "Guide", "FollowerObj": f"Gang/{me}",
            "MinDist": GANG_HOLD, "MaxDist": 1000,
            "ArrivedMinDistance": [{"call": "Path#PathMovement.StopMovement"},
                                   {"call": "HUD/Blocked.SetActive", "arg": True}]}]})
    return [{"name": "Gang", "children": gang}, {"name": "Holds", "children": holds}]


def road_level(row):
    """A road level (the village road is the first). The hero follows a guide along the
    row's route (a shadowing task warns when the hero falls behind or crowds him); deer
    graze by the road, an eagle circles, villagers go about their work and a crowd
    cheers on the square. A gate opens at the hero's touch, the siege engine on the hill
    shoots at the old wall, which breaks apart, and the guide's arrival at the keep
    completes the level."""
    n = int(row["level"])
    route = ROUTES[row["layout"]]
    end_z = route[-1][1][2]
    wild = parts(row["wildlife"])
    scripted = parts(row["scripted"])
    legs = []
    for i, (w, _, run, speed) in enumerate(route):
        leg = {"pathTransform": f"Route/{w}", "run": run, "moveSpeed": speed}
        if 0 < i < len(route) - 1:
            leg["reachEvent"] = [NEXT_MISSION]
        if i == len(route) - 1:
            leg["reachEvent"] = [NEXT_MISSION, {"call": "Task#FollowSteahlt.Destroy"},
                                 {"call": "LostTask#FollowSteahlt.Destroy"},
                                 {"call": "HUD/TooFar.SetActive", "arg": False},
                                 {"call": "HUD/TooClose.SetActive", "arg": False},
                                 {"call": "HUD#CanBari.AddExp"}]
        legs.append(leg)
    name = f"Level{n}"
    if name + "Objective" not in tx.TALK:
        tx.TALK.update({name + k: v for k, v in tx.road_talk(row["place"]).items()})
    holder, widgets = settings("HUD/SettingsPanel", "Main Camera#CameraStateList")
    panel = ui("SettingsPanel", children=[
        *widgets, clicking(button("Close", "Close", "HUD/SettingsPanel.SetActive", False, term="Common/Close"))],
        active=False)
    hud = ui("HUD", referee(True, 1), [
        ui("HealthBar", [{"type": "Image", "sprite": "HealthBar"}]),
        ui("ExpBar", [{"type": "Image"}]),
        *counters(row["horse"] == "yes"),
        label("MoveHint", "Move the stick to follow your guide", term="Road/MoveHint"),
        label("Intro", "Follow the guide to the keep", term="Road/Intro"),
        label("TooFar", "Do not lose him!", active=False, term="Road/TooFar"),
        label("TooClose", "Not so close, he must not see you!", active=False, term="Road/TooClose"),
        label("CartArrived", "The cart reached the market", active=False, term="Road/CartArrived"),
        label("Blocked", "A crowd blocks his way: clear it!", active=False, term="Road/Blocked"),
        clicking(button("SettingsButton", "Settings", "HUD/SettingsPanel.SetActive", True, term="Menu/Settings")),
        panel,
        ui("LevelMenu", children=[
            banner(label("Title", "Level complete", term="HUD/LevelComplete")),
            menu_button("NextLevel", "Next level", f"Level{n + 1}" if n < LEVELS else "Menu", term="HUD/NextLevel"),
            menu_button("Restart", "Restart", "Restart", term="Common/Restart"),
            menu_button("Menu", "Menu", "Menu", term="Common/Menu")], active=False),
        over_menu(),
        *mission_hud(name)])
    cam = camera()
    cam["components"] += [{"type": "CameraStateList"},
                          {"type": "ThirdPersonCamera", "target": "Player",
                           "cameraStateList": "Main Camera#CameraStateList"}]
    crowd = scripted.get("crowd", 0)
    lane_x, lane_z = lane_at(route)
    # The townsfolk watch from before the east house; the square's trigger is the lane's mouth.
    crowd_at = [[lane_x + dx, 0, lane_z - HOUSE[2] / 2 - dz] for dx, dz in [(3, 1), (4, 2), (5, 1), (6, 2)]]
    objects = [
        cam,
        router(False),
        floor(200, name + ".navmesh" if crowd else None),
        chosen_hero([0, 0, 0])]
    if crowd:
        objects.append(walls(lane_houses(route)))
    if row["horse"] == "yes":
        objects.append(horse([-4, 0, 2]))
    objects += [
        play_buttons(),
        hud,
        holder,
        {"name": "Route", "children": [{"name": w, "position": p} for w, p, _, _ in route]},
        # The guide starts well ahead: the shadowing task warns until the hero catches up.
        {"name": "Guide", "position": [0, 0, 24], "components": [
            {"type": "SkinnedMeshRenderer", "materials": ["Villager2"]}, walker_animator(),
            {"type": "CapsuleShape", "center": [0, 1, 0], "radius": 0.35, "height": 1.8}]},
        {"name": "Path", "components": [{"type": "PathMovement", "moveObject": "Guide", "pathTransforms": legs}]},
        {"name": "Task", "components": [{"type": "FollowSteahlt", "FollowingObj": "Guide", "FollowerObj": "Player",
                                         "MinDist": 1, "MaxDist": 12,
                                         "ArrivedMaxDistance": [{"call": "HUD/TooFar.SetActive", "arg": True},
                                                                {"call": "HUD/TooClose.SetActive", "arg": False}],
                                         "ArrivedMinDistance": [{"call": "HUD/TooClose.SetActive", "arg": True},
                                                                {"call": "HUD/TooFar.SetActive", "arg": False}]}]},
        # Lost for good: the guide this far ahead (a fight by the road lasting too long)
        # ends the level as a fall does.
        {"name": "LostTask", "components": [{"type": "FollowSteahlt", "FollowingObj": "Guide", "FollowerObj": "Player",
                                             "MinDist": 0, "MaxDist": ROAD_LOST_DISTANCE,
                                             "ArrivedMaxDistance": [{"call": "HUD#CanBari.OverMenuAc"},
                                                                    {"call": "LostTask#FollowSteahlt.Destroy"}]}]},
        # The walk starts when the player first moves.
        {"name": "MoveHint", "components": [{"type": "MovementDetect", "OnEnter": [
            {"call": "Path#PathMovement.MoveObject"}, {"call": "HUD/MoveHint.SetActive", "arg": False},
            NEXT_MISSION]}]},
        # No wolf on the road: it stays behind even when the shop's wolf is owned.
        dict(wolf([2, 0, -1]), active=False),
        {"name": "Missions", "components": [
            dict({"type": "Mission", "BozkurtAcik": False, "Bozkurt": "Wolf",
                  "Gorev": "HUD/MissionPanel", "GorevText": "HUD/MissionPanel/Text#Text"},
                 **mission_texts(tx.road_missions(row["place"], len(route)))),
            {"type": "Gorev", "GorevMenu": "HUD/MissionMenu"}]},
        {"name": "IntroTimer", "components": [{"type": "RunOnStart", "time": 6, "OnStart": [
            {"call": "HUD/Intro.SetActive", "arg": False}]}]}]
    # The gold on the way to the guide and along his route.
    spots = [(0, 6), (0, 14)] + [(p[0], p[2] - 3) for _, p, _, _ in route[1:]]
    objects += gold_boxes(row, spots)
    objects += ambushes(row, route)
    # Grazing clear of the houses at the square.
    houses = lane_houses(route) if crowd else []
    deer_x = 4
    while any(abs(deer_x - h["position"][0]) < HOUSE[0] / 2 + 2 for h in houses):
        deer_x += 1
    objects += [deer(f"Deer{k + 1}", [deer_x, 0, 20 + 22 * k]) for k in range(wild.get("deer", 0))]
    if wild.get("eagle"):
        objects += eagle([20, 0, 36], [-20, 0, 60], [8, 0, 44])
    villagers = int(row["villagers"] or 0)
    if villagers >= 1:
        objects.append(villager("Farmer", [-10, 0, 10], {"type": "Halk", "Hedef": [-10, 0, 30]}))
    if villagers >= 2:
        objects += [
            {"name": "Market", "children": [{"name": m, "position": p} for m, p in
                                            [("Well", [18, 0, 46]), ("Stall", [22, 0, 52]), ("Bakery", [16, 0, 56])]]},
            villager("Wanderer", [18, 0, 50], {"type": "Halk2", "destinationTransforms": "Market", "Speed": 0.35},
                     "Villager3")]
    if crowd:
        objects += [
            *lane_gang(row, route, crowd),
            {"name": "Crowd", "components": [{"type": "PlayAnimationAllObjects", "AnimationName": "Cheer",
                                              "NPCs": [f"Crowd/Townsman{k}" for k in range(1, 5)]}],
             "children": [crowd_member(k, p) for k, p in enumerate(crowd_at, 1)]},
            trigger_zone("Square", [lane_x, 0, lane_z - HOUSE[2] / 2 - 2], [LANE_WIDTH + 4, 3, 3], {
                "type": "ColEnt", "OnEnter": [{"call": "Crowd#PlayAnimationAllObjects.PlayAnimation"}]})]
    if scripted.get("door"):
        objects += road_gate([8, 0, 32])
    if scripted.get("cart"):
        objects += cart([-6, 0, 22])
    if scripted.get("torches"):
        objects += [torch("Torch1", [3, 0, 12]), torch("Torch2", [11, 0, 34])]
    if scripted.get("catapult"):
        objects += siege([28, 0, end_z - 8], [-6, 0, end_z + 6], [8, 0, 36])
    return {"objects": objects}


# ---- item texts (shop) and armour (hero models) -------------------------------------

LANGS = ["Tr", "Eng", "Rus", "Esp", "Arb", "Urdu"]
# Per kind (or item): the description in each language, in the order of LANGS; the names
# are translations.py's (tx.item_name).
ITEM_INFOS = {
    "Kilic": [
        "Keskin, dengeli bir kılıç.",
        "A keen, well-balanced sword.",
        "Острый, хорошо сбалансированный меч.",
        "Una espada afilada y bien equilibrada.",
        "سيف حاد ومتوازن.",
        "ایک تیز اور متوازن تلوار۔",
    ],
    "Kalkan": [
        "Darbeleri karşılayan sağlam bir kalkan.",
        "A sturdy shield that takes the blows.",
        "Прочный щит, держащий удары.",
        "Un escudo robusto que aguanta los golpes.",
        "ترس متين يصد الضربات.",
        "ایک مضبوط ڈھال جو وار روکتی ہے۔",
    ],
    "Yay": [
        "Uzaktan vuran bir yay.",
        "A bow that strikes from afar.",
        "Лук, бьющий издалека.",
        "Un arco que golpea desde lejos.",
        "قوس يصيب من بعيد.",
        "دور سے وار کرنے والی کمان۔",
    ],
    "Armor": [
        "Savaşçıyı koruyan bir zırh.",
        "Armour that guards its wearer.",
        "Доспех, защищающий воина.",
        "Una armadura que protege a quien la lleva.",
        "درع يحمي من يرتديه.",
        "زرہ جو پہننے والے کی حفاظت کرتی ہے۔",
    ],
    "Bozkurt": [
        "Yanında savaşan sadık bir kurt.",
        "A loyal wolf that fights at your side.",
        "Верный волк, сражающийся рядом с вами.",
        "Un lobo leal que lucha a tu lado.",
        "ذئب وفي يقاتل إلى جانبك.",
        "ایک وفادار بھیڑیا جو آپ کے ساتھ لڑتا ہے۔",
    ],
    "Sifa": [
        "Canını tamamen doldurur.",
        "Fills your health to the full.",
        "Полностью восстанавливает здоровье.",
        "Restaura toda tu salud.",
        "يملأ صحتك بالكامل.",
        "آپ کی صحت پوری بحال کرتا ہے۔",
    ],
    "Ok": [
        "Yayın için elli ok.",
        "Fifty arrows for your bow.",
        "Пятьдесят стрел для лука.",
        "Cincuenta flechas para tu arco.",
        "خمسون سهمًا لقوسك.",
        "آپ کی کمان کے لیے پچاس تیر۔",
    ],
}
# The string tables' codes in the order of LANGS.
LANG_CODES = ["tr", "en", "ru", "es", "ar", "ur"]


def item_numbers(name):
    """Damage and defence shown for a shop item."""
    kind = name.rstrip("0123456789")
    n = int(name[len(kind):] or 0)
    return {"Kilic": (20 + 10 * n, 0), "Kalkan": (0, 10 * n), "Yay": (30 + 15 * n, 0), "Armor": (0, 25 * n),
            "Bozkurt": (15, 0)}.get(kind, (0, 0))


def item_texts(name):
    """The item's six names and descriptions, in the order of LANGS."""
    names = tx.item_name(name)
    infos = ITEM_INFOS.get(name) or ITEM_INFOS[name.rstrip("0123456789")]
    return [names[code] for code in LANG_CODES], infos


def add_item_info(shop, heroes_path="Stage/Stand"):
    """Puts the item texts on every item of the shop and the information panel they share;
    the armour items also preview their set on the stage's heroes, and the panel's back
    button puts the chosen set back."""
    info = f"{SHOP}/Info"
    for item in next(c for c in shop["children"] if c["name"] == "Items")["children"]:
        name = item["name"]
        names, infos = item_texts(name)
        damage, defence = item_numbers(name)
        # The card names the item once, in its caption (the string tables'); the panel's
        # heading is the name label the item fills, with the same name.
        comp = {"type": "WeaponsInfoGet", "ItemNameText": f"{info}/Heading#Text",
                "ItemNameHeaderText": f"{info}/Heading#Text", "InfoText": f"{info}/Description#Text",
                "DamageText": f"{info}/Damage#Text", "DefenceText": f"{info}/Defence#Text",
                "DamageValue": damage, "DefenceValue": defence}
        for lang, n, d in zip(LANGS, names, infos):
            comp["itemName" + lang] = n
            comp[lang] = d
        item["components"].append(comp)
        clicks = next(c for c in item["components"] if c["type"] == "Button")["onClick"]
        clicks.append({"call": f"{SHOP}/Items/{name}#WeaponsInfoGet.ChangeTextDisplay"})
        if name.startswith("Armor"):
            clicks += [{"call": f"{heroes_path}/{h}#ArmorSystem.ShowArmor{name[-1]}"} for h, _ in HEROES]
    shop["children"].append(ui("Info", children=[
        label("Heading", ""), label("Description", ""), label("Damage", "0"), label("Defence", "0"),
        {"name": "Back", "components": [
            {"type": "ScreenRect"}, {"type": "Image", "sprite": "Button"},
            {"type": "Button", "onClick": [{"call": f"{heroes_path}/{h}#ArmorSystem.SetDefaultArmor"}
                                           for h, _ in HEROES]}],
         "children": [label("Text", "Back", term="Common/Back")]}]))
    return shop


def armour_system(model_path):
    comp = {"type": "ArmorSystem"}
    for n in (1, 2, 3):
        for part in ("Upper", "Lower"):
            comp[f"Armor{n}_{part}"] = f"{model_path}/Armor{n}_{part}"
    return comp

# ---- screen layout ----------------------------------------------------------------
# Where each widget sits, by object path: anchor corners as fractions of its parent, so
# the UI follows the screen's size and shape (the scene picture and the window draw it,
# and taps land on what is on top). Kept apart from the scene builders above.

STRETCH = ((0, 0), (1, 1))
# The closing menus' rows, top to bottom: a title, then buttons or texts.
ROWS = [((0.25, 0.7), (0.75, 0.8)), ((0.38, 0.58), (0.62, 0.66)), ((0.38, 0.47), (0.62, 0.55)),
        ((0.38, 0.36), (0.62, 0.44)), ((0.38, 0.25), (0.62, 0.33))]


def grid_cells(parent, names, cols, rows, gap=0.008):
    return {f"{parent}/{n}": ((i % cols / cols + gap, 1 - (i // cols + 1) / rows + gap),
                              ((i % cols + 1) / cols - gap, 1 - (i // cols) / rows - gap))
            for i, n in enumerate(names)}


def column(parent, names):
    return {f"{parent}/{n}": ROWS[i] for i, n in enumerate(names)}


def play_layout():
    return {"Canvas": STRETCH,
            "Canvas/MenuButton": ((0.88, 0.91), (0.985, 0.985)),
            "Canvas/RestartButton": ((0.77, 0.91), (0.87, 0.985))}


def play_portrait():
    return {"Canvas/MenuButton": ((0.76, 0.94), (0.98, 0.985)),
            "Canvas/RestartButton": ((0.52, 0.94), (0.74, 0.985))}


# The settings panel's rows, landscape and upright: the same widgets in the menu and in
# the road levels (whose panel has no language part).
SETTINGS_ROWS = {
    "Title": (((0.3, 0.88), (0.7, 0.96)), ((0.1, 0.9), (0.9, 0.96))),
    "LanguageTitle": (((0.3, 0.8), (0.7, 0.86)), ((0.1, 0.845), (0.9, 0.885))),
    "Languages": (((0.05, 0.67), (0.95, 0.78)), ((0.04, 0.7), (0.96, 0.83))),
    "Sol": (((0.2, 0.57), (0.27, 0.64)), ((0.04, 0.62), (0.18, 0.675))),
    "LanguageList": (((0.3, 0.57), (0.7, 0.64)), ((0.21, 0.62), (0.79, 0.675))),
    "Sag": (((0.73, 0.57), (0.8, 0.64)), ((0.82, 0.62), (0.96, 0.675))),
    "Toggle": (((0.3, 0.48), (0.7, 0.54)), ((0.06, 0.54), (0.94, 0.59))),
    "SwitchJoystick": (((0.3, 0.4), (0.7, 0.46)), ((0.06, 0.47), (0.94, 0.52))),
    "Quality": (((0.3, 0.32), (0.7, 0.38)), ((0.06, 0.4), (0.94, 0.45))),
    "Volume": (((0.3, 0.25), (0.7, 0.29)), ((0.06, 0.34), (0.94, 0.375))),
    "Sensitivity": (((0.3, 0.18), (0.62, 0.22)), ((0.06, 0.28), (0.76, 0.315))),
    "SensitivityValue": (((0.63, 0.17), (0.7, 0.23)), ((0.8, 0.27), (0.94, 0.325))),
    "Close": (((0.42, 0.05), (0.58, 0.13)), ((0.3, 0.1), (0.7, 0.17))),
}


def settings_layout(panel, language=True):
    t, p = {}, {}
    for name, (land, up) in SETTINGS_ROWS.items():
        if not language and name in ("LanguageTitle", "Languages", "Sol", "LanguageList", "Sag", "Toggle",
                                     "SwitchJoystick"):
            continue
        t[f"{panel}/{name}"], p[f"{panel}/{name}"] = land, up
    if language:
        t[f"{panel}/LanguageList/Caption"] = STRETCH
        t[f"{panel}/Toggle/Label"] = ((0.12, 0), (1, 1))
        flags = [flag for flag, _, _ in LANGUAGE_BUTTONS]
        t.update(grid_cells(f"{panel}/Languages", flags, len(flags), 1, gap=0.006))
        p.update(grid_cells(f"{panel}/Languages", flags, 3, 2, gap=0.012))
        for flag in flags:
            t[f"{panel}/Languages/{flag}/Marker"] = ((0.78, 0.6), (0.98, 0.98))
    return t, p


def icon_layout(parent):
    """The counters' icons, at the left end of each counter."""
    return {f"{parent}/{name}/Icon": ((0.0, 0.12), (0.32, 0.88)) for name in ICONS}


def hud_layout():
    t = {"HUD": STRETCH, **icon_layout("HUD"),
         "HUD/HealthBar": ((0.02, 0.945), (0.3, 0.975), (0, 0.5)),
         "HUD/ExpBar": ((0.02, 0.915), (0.3, 0.935), (0, 0.5)),
         "HUD/Gold": ((0.32, 0.91), (0.4, 0.985)), "HUD/Heal": ((0.41, 0.91), (0.49, 0.985)),
         "HUD/Arrows": ((0.5, 0.91), (0.58, 0.985)),
         "HUD/Kills": ((0.584, 0.905), (0.65, 0.95)), "HUD/Time": ((0.655, 0.905), (0.705, 0.95)),
         "HUD/Wave": ((0.71, 0.905), (0.765, 0.95)),
         "HUD/KillsCaption": ((0.584, 0.95), (0.65, 0.985)), "HUD/TimeCaption": ((0.655, 0.95), (0.705, 0.985)),
         "HUD/WaveCaption": ((0.71, 0.95), (0.765, 0.985)),
         "HUD/MissionButton": ((0.62, 0.91), (0.75, 0.985)),
         "HUD/MissionPanel": ((0.02, 0.8), (0.34, 0.9)), "HUD/MissionPanel/Text": STRETCH,
         "HUD/EnemyBar": ((0.35, 0.86), (0.65, 0.885)), "HUD/EnemyBar/Panel": STRETCH,
         "HUD/EnemyBar/Panel/Fill": ((0.01, 0.15), (0.99, 0.85), (0, 0.5)),
         "HUD/CaptureBar": ((0.37, 0.8), (0.73, 0.84)), "HUD/CaptureBar/Captured": ((0, 1.1), (1, 2.4)),
         "HUD/WaveInfo": ((0.3, 0.72), (0.7, 0.78)),
         "HUD/Drink": ((0.66, 0.04), (0.76, 0.14)), "HUD/Drink/Text": STRETCH,
         "HUD/Switch": ((0.66, 0.16), (0.76, 0.26)),
         # The stick on the left, the strikes and the riding and bow buttons on the right.
         "HUD/Controls": STRETCH, "HUD/Controls/Analog": ((0.03, 0.05), (0.2, 0.35)),
         "HUD/Controls/Analog/Stick": ((0.3, 0.3), (0.7, 0.7)),
         "HUD/Controls/Sword": ((0.78, 0.04), (0.87, 0.2)), "HUD/Controls/Attack": ((0.88, 0.04), (0.97, 0.2)),
         "HUD/Controls/SwordUi": STRETCH, "HUD/Controls/BowUi": STRETCH,
         "HUD/Controls/BowUi/Aim": ((0.78, 0.22), (0.87, 0.3)), "HUD/Controls/Mount": ((0.88, 0.22), (0.97, 0.3)),
         "HUD/HorseControls": STRETCH, "HUD/HorseControls/Actions": STRETCH,
         "HUD/HorseControls/Actions/Dismount": ((0.88, 0.22), (0.97, 0.3)),
         "HUD/HorseControls/Actions/Attack": ((0.88, 0.04), (0.97, 0.2)),
         "HUD/HorseControls/Sword": ((0.78, 0.04), (0.87, 0.2)),
         "HUD/HorseControls/Aim": ((0.78, 0.22), (0.87, 0.3)),
         "HUD/Black": STRETCH}
    t.update(column("HUD/LevelMenu", ["Title", "NextLevel", "Restart", "Menu"]))
    t.update(column("HUD/OverMenu", ["Title", "Restart", "Menu"]))
    t.update(column("HUD/ResultPanel", ["Title", "Kills", "Time", "Menu"]))
    t.update(column("HUD/MissionMenu", ["Title", "Objective", "MapButton", "InventoryButton", "Close"]))
    t["HUD/MissionMenu/Objective"] = ((0.04, 0.58), (0.96, 0.68))
    for panel in ("Map", "Inventory"):
        t.update(column("HUD/" + panel, ["Title", "Text", "Close"]))
        t[f"HUD/{panel}/Text"] = ((0.04, 0.5), (0.96, 0.68))
        t[f"HUD/{panel}/Close"] = ROWS[3]
    # The rows of the side panels fill their width.
    for panel in ("MissionMenu", "Map", "Inventory"):
        for k in list(t):
            if k.startswith(f"HUD/{panel}/") and k not in (f"HUD/{panel}/Objective", f"HUD/{panel}/Text"):
                (x0, y0), (x1, y1) = t[k]
                t[k] = ((0.1, y0), (0.9, y1))
    return t


def hud_portrait():
    """The level's screen on a phone held upright: bars and counters across the top, the
    stick lower left, the strikes, the bow and riding buttons lower right."""
    t = {"HUD/HealthBar": ((0.03, 0.96), (0.48, 0.98), (0, 0.5)),
         "HUD/ExpBar": ((0.03, 0.945), (0.48, 0.955), (0, 0.5)),
         "HUD/Gold": ((0.02, 0.9), (0.2, 0.935)), "HUD/Heal": ((0.22, 0.9), (0.4, 0.935)),
         "HUD/Arrows": ((0.42, 0.9), (0.6, 0.935)),
         "HUD/Kills": ((0.02, 0.84), (0.32, 0.87)), "HUD/Time": ((0.35, 0.84), (0.65, 0.87)),
         "HUD/Wave": ((0.68, 0.84), (0.98, 0.87)),
         "HUD/KillsCaption": ((0.02, 0.87), (0.32, 0.895)), "HUD/TimeCaption": ((0.35, 0.87), (0.65, 0.895)),
         "HUD/WaveCaption": ((0.68, 0.87), (0.98, 0.895)),
         "HUD/MissionButton": ((0.62, 0.895), (0.98, 0.935)),
         "HUD/MissionPanel": ((0.02, 0.8), (0.98, 0.89)),
         "HUD/EnemyBar": ((0.2, 0.785), (0.8, 0.8)),
         "HUD/CaptureBar": ((0.1, 0.74), (0.9, 0.765)), "HUD/CaptureBar/Captured": ((0, 1.2), (1, 2.4)),
         "HUD/WaveInfo": ((0.1, 0.68), (0.9, 0.72)),
         "HUD/Drink": ((0.5, 0.02), (0.66, 0.085)),
         "HUD/Switch": ((0.5, 0.095), (0.66, 0.16)),
         # Screens not wide enough move the stick right by a fixed amount: room for it.
         "HUD/Controls/Analog": ((0.02, 0.03), (0.24, 0.2)),
         "HUD/Controls/Sword": ((0.68, 0.02), (0.83, 0.12)), "HUD/Controls/Attack": ((0.84, 0.02), (0.99, 0.12)),
         "HUD/Controls/BowUi/Aim": ((0.5, 0.17), (0.74, 0.225)), "HUD/Controls/Mount": ((0.75, 0.17), (0.99, 0.225)),
         "HUD/HorseControls/Actions/Dismount": ((0.75, 0.17), (0.99, 0.225)),
         "HUD/HorseControls/Actions/Attack": ((0.84, 0.02), (0.99, 0.12)),
         "HUD/HorseControls/Sword": ((0.68, 0.02), (0.83, 0.12)),
         "HUD/HorseControls/Aim": ((0.5, 0.17), (0.74, 0.225)),
         "HUD/MoveHint": ((0.05, 0.3), (0.95, 0.34)), "HUD/Intro": ((0.05, 0.62), (0.95, 0.66)),
         "HUD/TooFar": ((0.05, 0.57), (0.95, 0.61)), "HUD/TooClose": ((0.05, 0.52), (0.95, 0.56)),
         "HUD/CartArrived": ((0.05, 0.47), (0.95, 0.51)),
         "HUD/SettingsButton": ((0.02, 0.94), (0.5, 0.985))}
    # The closing menus and the side panels fill the width.
    for panel, names in (("LevelMenu", ["Title", "NextLevel", "Restart", "Menu"]),
                         ("OverMenu", ["Title", "Restart", "Menu"]),
                         ("ResultPanel", ["Title", "Kills", "Time", "Menu"]),
                         ("MissionMenu", ["Title", "Objective", "MapButton", "InventoryButton", "Close"]),
                         ("Map", ["Title", "Text", "Close"]), ("Inventory", ["Title", "Text", "Close"])):
        for i, n in enumerate(names):
            (x0, y0), (x1, y1) = ROWS[i]
            t[f"HUD/{panel}/{n}"] = ((0.08, y0), (0.92, y1))
    t["HUD/MissionMenu/Objective"] = ((0.04, 0.58), (0.96, 0.68))
    for panel in ("Map", "Inventory"):
        t[f"HUD/{panel}/Text"] = ((0.04, 0.5), (0.96, 0.68))
        t[f"HUD/{panel}/Close"] = ((0.08, ROWS[3][0][1]), (0.92, ROWS[3][1][1]))
    for panel in PANELS:
        t[panel] = ((0.02, 0.3), (0.98, 0.78))
    return t


def road_hud_layout():
    """What only the road levels' screen has: the guide's hints and the settings panel."""
    t = {"HUD/MoveHint": ((0.25, 0.3), (0.75, 0.36)), "HUD/Intro": ((0.25, 0.72), (0.75, 0.78)),
         "HUD/TooFar": ((0.25, 0.64), (0.75, 0.7)), "HUD/TooClose": ((0.25, 0.64), (0.75, 0.7)),
         "HUD/CartArrived": ((0.25, 0.56), (0.75, 0.62)), "HUD/Blocked": ((0.25, 0.48), (0.75, 0.54)),
         "HUD/SettingsButton": ((0.77, 0.82), (0.985, 0.895))}
    land, up = settings_layout("HUD/SettingsPanel", language=False)
    t.update(land)
    return t, up


def menu_portrait():
    """The menu on a phone held upright: the counters, the level grid in ten columns, the
    shop, and the settings, tournament and hero-stage buttons along the bottom. The shop's
    own counters fold away: the menu's show the same numbers."""
    t = {"Counters": ((0, 0.955), (1, 0.995)),
         "Canvas/Grid": ((0.02, 0.745), (0.98, 0.95)),
         "Canvas/Hint": ((0.02, 0.715), (0.5, 0.745)),
         "Canvas/Advert": ((0.52, 0.715), (0.98, 0.745)),
         "Canvas/Shop": ((0.02, 0.09), (0.98, 0.715)),
         "Canvas/Shop/Items": ((0, 0.26), (1, 1)),
         "Canvas/Shop/Info": ((0, 0.09), (1, 0.255)),
         "Canvas/Shop/Pair1": ((0.01, 0), (0.32, 0.08)), "Canvas/Shop/Pair2": ((0.345, 0), (0.655, 0.08)),
         "Canvas/Shop/Pair3": ((0.68, 0), (0.99, 0.08)),
         "Canvas/Shop/Gold": ((0, 1), (0.3, 1)), "Canvas/Shop/Heal": ((0.35, 1), (0.65, 1)),
         "Canvas/Shop/Arrows": ((0.7, 1), (1, 1)),
         "Canvas/SettingsButton": ((0.02, 0.01), (0.3, 0.08)),
         "Canvas/Tournament": ((0.32, 0.01), (0.6, 0.08)),
         "Canvas/StageUi": ((0.62, 0.005), (0.98, 0.085))}
    t.update(grid_cells("Canvas/Grid", [f"Level{n}" for n in range(1, LEVELS + 1)], 10, 7, gap=0.006))
    t.update(grid_cells("Canvas/Shop/Items", [item[0] for item in SHOP_ITEMS], 3, 8, gap=0.004))
    _, up = settings_layout(SETTINGS)
    t.update(up)
    return t


def menu_layout():
    t = {"Canvas": STRETCH,
         "Canvas/Grid": ((0.02, 0.16), (0.45, 0.88)),
         "Canvas/Tournament": ((0.13, 0.03), (0.28, 0.11)),
         "Canvas/SettingsButton": ((0.02, 0.03), (0.12, 0.11)),
         "Canvas/Hint": ((0.02, 0.115), (0.28, 0.155)),
         # Beside the counters, whose gold it adds to; its notices under it.
         "Canvas/Advert": ((0.31, 0.905), (0.46, 0.985)),
         "Canvas/Advert/NotAvailable": ((-0.6, -0.7), (1, -0.05)), "Canvas/Advert/Skipped": ((-0.6, -0.7), (1, -0.05)),
         "Canvas/AdvertScreen": STRETCH, "Canvas/AdvertScreen/Text": ((0.1, 0.45), (0.9, 0.7)),
         "Canvas/AdvertScreen/Close": ((0.42, 0.2), (0.58, 0.3)),
         # The hero stage's controls, in the corner that the level grid and the shop leave free:
         # the arrows around the hero's name, then play and select (or the lock over it).
         "Canvas/StageUi": ((0.29, 0.025), (0.455, 0.155)),
         "Canvas/StageUi/Left": ((0, 0.58), (0.16, 1)), "Canvas/StageUi/Right": ((0.84, 0.58), (1, 1)),
         "Canvas/StageUi/Play": ((0, 0), (0.48, 0.52)), "Canvas/StageUi/Select": ((0.52, 0), (1, 0.52)),
         "Canvas/StageUi/KorselLock": ((0.52, 0), (1, 0.52)), "Canvas/StageUi/KorselLock/Text": STRETCH,
         "Canvas/Shop": ((0.47, 0.03), (0.99, 0.97)),
         "Canvas/Shop/Items": ((0, 0.31), (1, 0.92)),
         # What the item last tapped is, between the items and the select and buy buttons.
         "Canvas/Shop/Info": ((0, 0.1), (1, 0.3)),
         "Canvas/Shop/Info/Heading": ((0.01, 0.7), (0.6, 1)),
         "Canvas/Shop/Info/Damage": ((0.62, 0.7), (0.8, 1)), "Canvas/Shop/Info/Defence": ((0.81, 0.7), (0.99, 1)),
         "Canvas/Shop/Info/Description": ((0.01, 0.02), (0.78, 0.68)),
         "Canvas/Shop/Info/Back": ((0.8, 0.08), (0.99, 0.6)),
         "Canvas/Shop/Gold": ((0, 0.93), (0.3, 1)), "Canvas/Shop/Heal": ((0.35, 0.93), (0.65, 1)),
         "Canvas/Shop/Arrows": ((0.7, 0.93), (1, 1)),
         "Counters": ((0, 0.9), (0.34, 0.99)),
         "Counters/Gold": ((0.04, 0), (0.3, 1)), "Counters/Heal": ((0.33, 0), (0.59, 1)),
         "Counters/Arrows": ((0.62, 0), (0.88, 1)), **icon_layout("Counters"),
         }
    t.update(grid_cells("Canvas/Grid", [f"Level{n}" for n in range(1, LEVELS + 1)], 8, 8))
    t.update(grid_cells("Canvas/Shop/Items", [item[0] for item in SHOP_ITEMS], 3, 8, gap=0.004))
    t.update(settings_layout(SETTINGS)[0])
    for name, _ in HEROES:
        t[f"Canvas/StageUi/{name}Text"] = ((0.18, 0.58), (0.82, 1))
    for item in SHOP_ITEMS:
        # The item's caption (its name, and the price), clear of the lock in the corner.
        t[f"Canvas/Shop/Items/{item[0]}/Text"] = ((0.04, 0.02), (0.82, 0.98))
        if item[4]:
            t[f"Canvas/Shop/Items/{item[0]}/Lock"] = ((0.84, 0.55), (0.98, 0.95))
    for n in (1, 2, 3):
        t[f"Canvas/Shop/Pair{n}"] = (((n - 1) / 3 + 0.01, 0.0), (n / 3 - 0.01, 0.09))
        t[f"Canvas/Shop/Pair{n}/Secim"] = ((0, 0), (0.48, 1))
        t[f"Canvas/Shop/Pair{n}/SatinAl"] = ((0.52, 0), (1, 1))
    return t


# Panels over the whole screen, darkened: they show a menu on top and keep taps off what
# lies under it (a covered button refuses the tap).
BACKDROPS = {"HUD/LevelMenu", "HUD/OverMenu", "HUD/ResultPanel", "Canvas/Settings", "HUD/SettingsPanel",
             "Canvas/AdvertScreen"}
# Backdrops nothing shows through: the settings have a layout of their own, not a menu
# laid over the screen under them; the advert screen stands in for the whole screen.
OPAQUE = {"Canvas/Settings", "HUD/SettingsPanel", "Canvas/AdvertScreen"}
# Side panels that leave the controls and the closing menus' buttons free: the mission
# menu opens as the level starts, while the hero can already move, and may still be open
# when the level menu comes.
PANELS = {"HUD/MissionMenu": ((0.02, 0.37), (0.3, 0.88)), "HUD/Map": ((0.02, 0.37), (0.3, 0.88)),
          "HUD/Inventory": ((0.02, 0.37), (0.3, 0.88))}
# Colours of images that have no picture of their own.
COLORS = {"HUD/HealthBar": [0.85, 0.15, 0.15, 1], "HUD/ExpBar": [0.95, 0.8, 0.2, 1]}


def lay_out(scene, table, portrait=None):
    """Writes the table's anchors into the scene's ScreenRects (a widget without one
    gets one), and the upright screen's from `portrait`; adds the backdrops and the
    colours. Every path must exist."""
    portrait = portrait or {}
    seen = set()

    def walk(obj, parent):
        path = obj["name"] if not parent else parent + "/" + obj["name"]
        comps = obj.setdefault("components", [])
        if path in BACKDROPS or path in PANELS:
            alpha = 1 if path in OPAQUE else 0.65 if path in BACKDROPS else 0.85
            comps.append({"type": "Image", "color": [0.05, 0.05, 0.08, alpha]})
        place = table.get(path, STRETCH if path in BACKDROPS else PANELS.get(path))
        if place:
            seen.add(path)
            lo, hi, *pivot = place
            rt = next((c for c in comps if c["type"] == "ScreenRect"), None)
            if rt is None:
                rt = {"type": "ScreenRect"}
                comps.insert(0, rt)
            rt.update({"anchorMin": list(lo), "anchorMax": list(hi), "anchoredPosition": [0, 0], "size": [0, 0]})
            if pivot:
                rt["pivot"] = list(pivot[0])
        if path in portrait:
            seen.add(path)
            lo, hi, *_ = portrait[path]
            rt = next((c for c in comps if c["type"] == "ScreenRect"), None)
            if rt is None:
                rt = {"type": "ScreenRect"}
                comps.insert(0, rt)
            rt.update({"portraitAnchorMin": list(lo), "portraitAnchorMax": list(hi)})
        if path in COLORS:
            for c in comps:
                if c["type"] == "Image":
                    c.setdefault("color", COLORS[path])
        for ch in obj.get("children", []):
            walk(ch, path)

    for o in scene["objects"]:
        walk(o, "")
    missing = sorted((set(table) | set(portrait)) - seen)
    assert not missing, f"layout names objects the scene does not have: {missing}"
    return scene


def laid_out(scene, *tables, portrait=()):
    merged, upright = {}, {}
    for t in tables:
        merged.update(t)
    for t in portrait:
        upright.update(t)
    # A table may serve scenes that lack some of its objects (the tournament has no
    # missions): keep only the paths this scene has.
    paths = set()

    def index(obj, parent):
        path = obj["name"] if not parent else parent + "/" + obj["name"]
        paths.add(path)
        for ch in obj.get("children", []):
            index(ch, path)
    for o in scene["objects"]:
        index(o, "")
    return lay_out(scene, {k: v for k, v in merged.items() if k in paths},
                   {k: v for k, v in upright.items() if k in paths})


def main():
    scenes = ["Splash", "Menu"] + [f"Level{n}" for n in range(1, LEVELS + 1)] + ["Tournament"]
    write("scenes.json", {"scenes": scenes})
    write("scenes/Menu.json", laid_out(menu(), menu_layout(), portrait=[menu_portrait()]))
    for row in read_table(SOLDIER_TABLE):
        write(f"templates/{row['name']}.json", soldier_template(row))
    rows = read_table(LEVEL_TABLE)
    assert [int(r["level"]) for r in rows] == list(range(1, LEVELS + 1)), "levels.csv: one row per level, in order"
    for row in rows:
        road, road_up = road_hud_layout()
        write(f"scenes/Level{row['level']}.json",
              laid_out(build_level(row), play_layout(), hud_layout(), road,
                       portrait=[play_portrait(), hud_portrait(), road_up]))
    write("scenes/Tournament.json", laid_out(tournament(), play_layout(), hud_layout(),
                                             portrait=[play_portrait(), hud_portrait()]))
    write_localization()


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        OUT = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: gen_content.py [--out DIR]")
    main()
