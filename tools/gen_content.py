#!/usr/bin/env python3
"""Writes the repetitive scene data of the content: the menu's 62-level grid and the
level and tournament scenes. Hand-written files (the splash, templates, resources) are
left alone. Run from anywhere: python3 tools/gen_content.py"""
import json
import os

import translations as tx

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LEVELS = 62


def write(rel, data):
    path = os.path.join(ROOT, rel)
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
        {"type": "RectTransform"},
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
    stage_objects, stage_widgets, stage_settings = menu_extras()
    return {"objects": [
        stage_camera(),
        router(True, paths),
        {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
            {"name": "Grid", "components": [{"type": "RectTransform"}], "children": grid},
            button("Tournament", "Tournament", "Router#LoadScene.ChangeToScene", "Tournament",
                   term="Menu/Tournament"),
            shop_panel(),
            *menu_settings(stage_settings),
            *stage_widgets]},
        language_manager(),
        *stage_objects,
        # The counters show in the menu too; no hero here, so no health bonus is scheduled.
        ui("Counters", [{"type": "MoneyManager", "moneyText": "Counters/Gold#Text",
                         "moneyText2": SHOP + "/Gold#Text"},
                        {"type": "CanManager", "canText": "Counters/Heal#Text", "canText2": SHOP + "/Heal#Text"},
                        {"type": "ArrowManager", "ArrowText": "Counters/Arrows#Text",
                         "ArrowText2": SHOP + "/Arrows#Text"}],
           [label("Gold", "0"), label("Heal", "0"), label("Arrows", "0")])]}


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
    tx.TERMS[term] = tx.shop_caption(caption, price)
    children = [label("Text", caption, term=term)]
    if lock:
        children.append(ui("Lock", [{"type": "Image", "sprite": "Kilit"}]))
    return {"name": name, "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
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
    return {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
        button("MenuButton", "Menu", "Router#LoadScene.ChangeToScene", "Menu", term="Common/Menu"),
        button("RestartButton", "Restart", "Router#LoadScene.ChangeToScene", "Restart", term="Common/Restart")]}


def level(name):
    return {"objects": [camera(), router(False), play_buttons()]}


def ui(name, components=(), children=(), active=True, **extra):
    obj = {"name": name, "components": [{"type": "RectTransform"}] + list(components)}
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
        {"type": "RectTransform"},
        {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [
            {"call": "HUD#Over.GameOver"},
            {"call": "Router#LoadScene.ChangeToScene", "arg": scene_arg}]}],
        "children": [{"name": "Text", "components": text_of(text, term)}]}


def floor(size):
    return {"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [size, size]}]}]}


def hero(position, on_dead=()):
    """The hero; every change of its health redraws the referee's health bar. The weapon
    handling hands it the shop's sword, shield and bow once its inventory is ready."""
    character = {"type": "PlayerCharacter", "maxHealth": 100,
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
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]}


# ---- weapons, mount and companions (levels) ----------------------------------------

SWITCH = "HUD/Switch"


def weapon_controls():
    """The on-foot panel (with the sword and bow controls and the mount button), the
    horseback panel (its action buttons hide in bow-aim mode), the weapon-switch button
    carrying the weapon handling and the arrow counter, and the panel swapper."""
    # The on-screen controls panel: it rearranges itself on nearly square screens, and
    # the cutscene hides it.
    on_foot = ui("Controls", [{"type": "RectTrans", "Enemy": "HUD/EnemyBar/Panel"}], children=[
        joystick(), ui("Sword"), ui("Attack"),
        ui("SwordUi"),
        ui("BowUi", children=[button("Aim", "Aim", SWITCH + "#ArrowManager.AimBut", None, term="HUD/Aim")], active=False),
        button("Mount", "Mount", "Horse#Horse.Mount", None, term="HUD/Mount")])
    horseback = ui("HorseControls", children=[
        ui("Actions", children=[button("Dismount", "Dismount", "Horse#Horse.Dismount", None, term="HUD/Dismount"), ui("Attack")]),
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
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.6, "height": 2}]}


def water(position, size):
    """A pond: the hero swims in it on foot (by its name), the horse once it is on the
    layer "Water"."""
    return {"name": "Water", "layer": "Triggers", "position": position, "components": [
        {"type": "BoxCollider", "size": size, "isTrigger": True}]}


def hit_box(size, forward, damage, every):
    """The companion's striking box (off until a strike) and what it does on contact."""
    return [{"type": "BoxCollider", "enabled": False, "isTrigger": True, "size": size,
             "center": [0, 1, forward]},
            {"type": "HitBox", "damage": damage, "repeatEvery": every}]


def companion_soldier(position):
    clips = [{"name": "Idle", "length": 1.0, "wrapMode": "Loop", "default": True},
             {"name": "Run", "length": 0.8, "wrapMode": "Loop"},
             # Not a whole number of ticks long, so a tick lands in the strike's last tenth.
             {"name": "Attack", "length": 0.95},
             {"name": "Dead", "length": 1.5, "wrapMode": "ClampForever"}]
    return {"name": "Companion", "position": position, "components": [
        {"type": "Bot", "range": 2, "range2": 4, "rangeOfTheView": 15, "maxHealth": 200,
         "run": "Run", "idle": "Idle", "dead": "Dead", "attackClip": "Attack", "blood": "@Blood"},
        {"type": "Animation", "clips": clips},
        {"type": "NavAgent", "speed": 4, "stoppingDistance": 1.5},
        *hit_box([1.2, 2, 1.6], 0.8, 25, 1.0),
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]}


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
        {"type": "Animator", "controller": controller},
        {"type": "NavAgent", "speed": 5},
        *hit_box([1.0, 1.2, 1.4], 0.7, 15, 0.8),
        {"type": "CapsuleCollider", "center": [0, 0.5, 0], "radius": 0.4, "height": 1.0}]}


def riding_and_companions(horse_at, water_at, soldier_at, wolf_at):
    return [horse(horse_at), water(water_at, [12, 4, 12]), companion_soldier(soldier_at), wolf(wolf_at)]


def spawn_points(points):
    return {"name": "Spawn", "children": [{"name": n, "position": p} for n, p in points]}


def capture_bar():
    """The capture bar, hidden until the hero steps in; child 0 is the captured marker."""
    return ui("CaptureBar", [{"type": "Slider", "minValue": 0, "maxValue": 100}],
              [label("Captured", "Captured!", active=False, term="HUD/Captured")], active=False)


def zone(position, size, capture):
    return {"name": "Zone", "position": position, "components": [
        {"type": "BoxCollider", "size": size, "isTrigger": True},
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


def counters():
    drink = {"name": "Drink", "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": "HUD#CanManager.CanFulle"}]}],
        "children": [label("Text", "Drink", term="HUD/Drink")]}
    return [label("Gold", "0"), label("Heal", "0"), label("Arrows", "0"),
            *weapon_controls(), drink, enemy_bar()]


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
        label("Title", "Game over", term="HUD/GameOver"),
        menu_button("Restart", "Restart", "Restart", term="Common/Restart"),
        menu_button("Menu", "Menu", "Menu", term="Common/Menu")], active=False)


def level1():
    """The first capture level, written out in full: the hero, the HUD with its bars and
    menus, the zone, the spawn points and the soldiers it sends."""
    points = [("North", [0, 0, 45]), ("East", [25, 0, 20]), ("West", [-25, 0, 20]), ("South", [18, 0, 2])]
    # The target is a stand-in until the capture counts the survivors.
    hud = ui("HUD", referee(True, 5), [
        ui("HealthBar", [{"type": "Image"}]),
        ui("ExpBar", [{"type": "Image"}]),
        *counters(),
        capture_bar(),
        ui("LevelMenu", children=[
            label("Title", "Level complete", term="HUD/LevelComplete"),
            menu_button("NextLevel", "Next level", "Level2", term="HUD/NextLevel"),
            menu_button("Restart", "Restart", "Restart", term="Common/Restart"),
            menu_button("Menu", "Menu", "Menu", term="Common/Menu"),
            victory_mission()], active=False),
        over_menu(),
        *mission_hud("Level1")])
    # The last survivor calls for the next mission.
    hud["components"][1]["ExperienceNearlyFull"] = [NEXT_MISSION]
    return {"objects": [
        camera(),
        router(False),
        floor(120),
        hero([0, 0, 0]),
        *riding_and_companions([4, 0, 2], [-25, 0, -10], [-2, 0, -1], [2, 0, -1]),
        play_buttons(),
        hud,
        spawn_points(points),
        zone([0, 0, 20], [10, 2, 10], {
            "captureTime": 20, "spawnTime": 4,
            "enemyType": ["@Soldier", "@Soldier", "@HeavySoldier"],
            "spawnPoints": [f"Spawn/{n}" for n, _ in points],
            "finalEvent": [{"call": "Zone#CaptureSystem.Survivors"}, NEXT_MISSION]}),
        *level1_missions(),
        opening_cutscene()]}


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
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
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


def level1_missions():
    """Mission and Gorev, and the level's events that advance the missions, in the order
    they can happen: the cutscene's end (Cutscene's finalEvent), the first push of the
    joystick, the road, the zone, two hints while holding it, the capture (the zone's
    finalEvent), the last survivor (the referee) and the victory (the level menu)."""
    mission = dict({"type": "Mission", "BozkurtAcik": True, "Bozkurt": "Wolf",
                    "Gorev": "HUD/MissionPanel", "GorevText": "HUD/MissionPanel/Text#Text"},
                   **mission_texts(tx.LEVEL1_MISSIONS))
    zone_entry = [NEXT_MISSION, {"call": "Hints.SetActive", "arg": True}]
    return [
        {"name": "Missions", "components": [mission, {"type": "Gorev", "GorevMenu": "HUD/MissionMenu"}]},
        {"name": "FirstStep", "active": False, "components": [{"type": "MovementDetect", "OnEnter": [NEXT_MISSION]}]},
        {"name": "Road", "position": [0, 0, 8], "components": [
            {"type": "BoxCollider", "size": [14, 8, 2], "isTrigger": True},
            {"type": "ColEnt", "OnEnter": [NEXT_MISSION]}]},
        # Tall enough for a rider in the saddle.
        {"name": "ZoneEntry", "position": [0, 0, 20], "components": [
            {"type": "BoxCollider", "size": [10, 8, 10], "isTrigger": True},
            {"type": "ColEnt", "OnEnter": zone_entry}]},
        # Both hints come before the capture, which takes 20 s in the zone.
        {"name": "Hints", "active": False, "components": [
            {"type": "RunOnStart", "time": 8, "OnStart": [NEXT_MISSION]},
            {"type": "RunOnStart", "time": 16, "OnStart": [NEXT_MISSION]}]}]


def victory_mission():
    """Inside the level menu: the last mission shows as the menu opens."""
    return {"name": "Victory", "components": [{"type": "RunOnStart", "time": 0, "OnStart": [NEXT_MISSION]}]}


def opening_cutscene():
    """A short flight over the road to the hill, started half a second into the level:
    two flights, then a turn towards the banner that ends it."""
    marks = [("Road", [4, 6, 2], [20, -20, 0]), ("Hill", [-6, 8, 14], [30, 45, 0]),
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
        ui("HealthBar", [{"type": "Image"}]),
        ui("ExpBar", [{"type": "Image"}], active=False),
        *counters(),
        label("Kills", "0"),
        label("Time", "0"),
        capture_bar(),
        label("WaveInfo", "A new wave!", active=False, term="HUD/NewWave"),
        ui("ResultPanel", children=[
            label("Title", "Tournament over", term="HUD/TournamentOver"),
            label("Kills", "0"),
            label("Time", "0"),
            menu_button("Menu", "Menu", "Menu", term="Common/Menu")], active=False),
        over_menu()])
    return {"objects": [
        camera(),
        router(False),
        floor(100),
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
            "timeCountText": "HUD/Time", "timeCountText2": "HUD/ResultPanel/Time",
            "CompletedEvent": [{"call": "HUD/ResultPanel.SetActive", "arg": True}]})]}



# ---- the hero stage (menu) --------------------------------------------------------

HEROES = [("Velkor", "Velkor the Bold"), ("Harvek", "Harvek the Swift"), ("Korsel", "Korsel the Wise")]


def armour_pieces():
    """The three armour sets on a hero model, each an upper and a lower piece."""
    return [{"name": f"Armor{n}_{part}", "components": [{"type": "SkinnedMeshRenderer", "materials": [f"Armor{n}"]}]}
            for n in (1, 2, 3) for part in ("Upper", "Lower")]


def hero_model(name, position=(0, 0, 0), tag="Player"):
    """A hero's model: its body, the armour sets and a collider for picking on the stage."""
    return {"name": name, "tag": tag, "position": list(position), "components": [
        {"type": "SkinnedMeshRenderer", "materials": [f"{name}Body"], "size": [0.8, 1.9, 0.5], "center": [0, 0.95, 0]},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 2}],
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
                 "children": [hero_model(n) for n, _ in HEROES]},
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


def settings(panel, camera_states, panel_active=True):
    """The settings: `Settings` (always active, so each setting applies as the scene
    starts) drives the widgets of the panel at `panel` (a path under the canvas or HUD),
    the music's volume and the camera states at `camera_states`. Returns the root object
    and the panel."""
    holder = {"name": "Settings", "components": [
        {"type": "Quality", "qualityDropdown": f"{panel}/Quality#Dropdown"},
        {"type": "Volume", "sd": f"{panel}/Volume#Slider", "As": "Settings/Music#AudioSource"},
        {"type": "CameraSensivity", "sensivitySlider": f"{panel}/Sensitivity#Slider",
         "cameraState": camera_states, "currentSensivityText": f"{panel}/SensitivityValue#Text"},
        {"type": "SS"}],
        "children": [{"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": True}]}]}
    widgets = ui(panel.rsplit("/", 1)[1], children=[
        ui("Quality", [{"type": "Dropdown", "options": QUALITY_NAMES, "value": 2,
                        "onValueChanged": [{"call": "Settings#Quality.SetQualityLevel"}]}]),
        ui("Volume", [{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.25,
                      "onValueChanged": [{"call": "Settings#Volume.VolumeControl"}]}]),
        ui("Sensitivity", [{"type": "Slider", "minValue": 0.5, "maxValue": 8, "value": 4,
                           "onValueChanged": [{"call": "Settings#CameraSensivity.CameraSensivityControl"}]}]),
        label("SensitivityValue", "4"),
        clicking(button("Close", "Close", panel + ".SetActive", False))], active=panel_active)
    return holder, widgets


def camera_states(name="CameraStates"):
    return {"name": name, "components": [{"type": "CameraStateList"}]}


def menu_extras():
    """What the menu adds to the grid and the shop: the hero stage, and the graphics,
    volume and camera settings, which join the language settings in one panel."""
    holder, panel = settings(SETTINGS, "CameraStates#CameraStateList", panel_active=False)
    extra = [c for c in panel["children"] if c["name"] != "Close"]
    return [hero_stage(), camera_states(), holder], [stage_ui()], extra


# ---- Level2: the village road (a story level of scripted pieces) ------------------

def trigger_zone(name, position, size, component):
    return {"name": name, "position": position, "layer": "Triggers", "components": [
        {"type": "BoxCollider", "size": size, "isTrigger": True}, component]}


def walker_animator(extra_states=(), extra_triggers=()):
    states = [{"name": "Idle", "length": 1.0, "loop": True}, {"name": "Walk", "length": 1.0, "loop": True},
              {"name": "Run", "length": 0.7, "loop": True}] + list(extra_states)
    triggers = ["Walk", "Run", *extra_triggers]
    return {"type": "Animator", "controller": {
        "states": states, "defaultState": "Idle",
        "parameters": [{"name": t, "type": "trigger"} for t in triggers],
        "transitions": [{"from": "Any", "to": t, "trigger": t, "duration": 0.2} for t in triggers
                        if any(st["name"] == t for st in states)]}}


def deer(name, position):
    """A deer with its two sensors: the right one sends it off to the right of the world,
    the left one to the left. A hit makes it bolt; death leaves its body."""
    clips = [{"name": "Idle", "length": 1.0, "wrapMode": "Loop", "default": True},
             {"name": "Run", "length": 0.6, "wrapMode": "Loop"},
             {"name": "Dead", "length": 1.2, "wrapMode": "ClampForever"}]
    path = name
    return {"name": name, "position": position, "components": [
        {"type": "Geyik", "run": "Run", "idle": "Idle", "dead": "Dead"},
        {"type": "NavAgent", "speed": 6, "acceleration": 12, "stoppingDistance": 0.5},
        {"type": "Animation", "clips": clips},
        {"type": "HealthController", "maxHealth": 30,
         "onChangeHealth": [{"call": path + "#Geyik.HitedRun"}], "onDead": [{"call": path + "#Geyik.Dead"}]},
        {"type": "CapsuleCollider", "center": [0, 0.8, 0], "radius": 0.4, "height": 1.4}],
        "children": [
            {"name": "Sag", "position": [2, 0, 0], "layer": "Triggers", "components": [
                {"type": "SphereCollider", "radius": 4, "isTrigger": True}, {"type": "ColDetect", "sag": True}]},
            {"name": "Sol", "position": [-2, 0, 0], "layer": "Triggers", "components": [
                {"type": "SphereCollider", "radius": 4, "isTrigger": True}, {"type": "ColDetect", "sol": True}]}]}


def villager(name, position, component, skin="Villager1"):
    return {"name": name, "position": position, "components": [
        {"type": "NavAgent", "speed": 1.5, "stoppingDistance": 0.3},
        {"type": "SkinnedMeshRenderer", "materials": [skin]},
        walker_animator(),
        component,
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.35, "height": 1.8}]}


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
    h = hero(position)
    h["components"].append(chooser("Player", "Player/Choice/Select", "Player/Choice/Lock", None, "Menu"))
    for c in h["components"]:
        if c["type"] == "PlayerInputController":
            c["tpCamera"] = "Main Camera#ThirdPersonCamera"
    h["children"] = [
        {"name": "Stand", "children": [hero_model(n, tag="Untagged") for n, _ in HEROES]},
        {"name": "Bows", "position": [0.3, 1.2, 0], "children": bow_models()},
        {"name": "Choice", "children": [{"name": "Select", "active": False}, {"name": "Lock", "active": False}]}]
    return h


def level2():
    """The village road. The hero follows a guide through the village (a shadowing task
    warns when the hero falls behind or crowds him); deer graze by the road, an eagle
    circles, villagers go about their work and a crowd cheers on the square. A gate opens
    at the hero's touch, the siege engine on the hill shoots at the old wall, which breaks
    apart, and the guide's arrival at the keep completes the level."""
    route = [("W0", [0, 0, 28], False, 2.0), ("W1", [8, 0, 34], True, 3.5), ("W2", [8, 0, 48], False, 2.0),
             ("W3", [0, 0, 64], False, 2.0)]
    legs = []
    for i, (n, _, run, speed) in enumerate(route):
        leg = {"pathTransform": f"Route/{n}", "run": run, "moveSpeed": speed}
        if i == len(route) - 1:
            leg["reachEvent"] = [{"call": "Task#FollowSteahlt.Destroy"},
                                 {"call": "HUD/TooFar.SetActive", "arg": False},
                                 {"call": "HUD/TooClose.SetActive", "arg": False},
                                 {"call": "HUD#CanBari.AddExp"}]
        legs.append(leg)
    holder, panel = settings("HUD/SettingsPanel", "Main Camera#CameraStateList", panel_active=False)
    hud = ui("HUD", referee(True, 1), [
        ui("HealthBar", [{"type": "Image"}]),
        ui("ExpBar", [{"type": "Image"}]),
        *counters(),
        label("MoveHint", "Move the stick to follow your guide"),
        label("Intro", "Follow the guide to the keep"),
        label("TooFar", "Do not lose him!", active=False),
        label("TooClose", "Not so close, he must not see you!", active=False),
        label("CartArrived", "The cart reached the market", active=False),
        clicking(button("SettingsButton", "Settings", "HUD/SettingsPanel.SetActive", True)),
        panel,
        ui("LevelMenu", children=[
            label("Title", "Level complete"),
            menu_button("NextLevel", "Next level", "Level3"),
            menu_button("Restart", "Restart", "Restart"),
            menu_button("Menu", "Menu", "Menu")], active=False),
        over_menu()])
    cam = camera()
    cam["components"] += [{"type": "CameraStateList"},
                          {"type": "ThirdPersonCamera", "target": "Player",
                           "cameraStateList": "Main Camera#CameraStateList"}]
    crowd_at = [[14, 0, 40], [15, 0, 42], [16, 0, 40], [14, 0, 44]]
    return {"objects": [
        cam,
        router(False),
        floor(200),
        chosen_hero([0, 0, 0]),
        horse([-4, 0, 2]),
        play_buttons(),
        hud,
        holder,
        {"name": "Route", "children": [{"name": n, "position": p} for n, p, _, _ in route]},
        # The guide starts well ahead: the shadowing task warns until the hero catches up.
        {"name": "Guide", "position": [0, 0, 24], "components": [
            {"type": "SkinnedMeshRenderer", "materials": ["Villager2"]}, walker_animator(),
            {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.35, "height": 1.8}]},
        {"name": "Path", "components": [{"type": "PathMovement", "moveObject": "Guide", "pathTransforms": legs}]},
        {"name": "Task", "components": [{"type": "FollowSteahlt", "FollowingObj": "Guide", "FollowerObj": "Player",
                                         "MinDist": 1, "MaxDist": 12,
                                         "ArrivedMaxDistance": [{"call": "HUD/TooFar.SetActive", "arg": True},
                                                                {"call": "HUD/TooClose.SetActive", "arg": False}],
                                         "ArrivedMinDistance": [{"call": "HUD/TooClose.SetActive", "arg": True},
                                                                {"call": "HUD/TooFar.SetActive", "arg": False}]}]},
        # The walk starts when the player first moves.
        {"name": "MoveHint", "components": [{"type": "MovementDetect", "OnEnter": [
            {"call": "Path#PathMovement.MoveObject"}, {"call": "HUD/MoveHint.SetActive", "arg": False}]}]},
        {"name": "IntroTimer", "components": [{"type": "RunOnStart", "time": 6, "OnStart": [
            {"call": "HUD/Intro.SetActive", "arg": False}]}]},
        deer("Deer1", [4, 0, 20]),
        deer("Deer2", [4, 0, 42]),
        {"name": "Sky", "children": [{"name": "Nest1", "position": [20, 0, 36]}, {"name": "Nest2", "position": [-20, 0, 60]}]},
        {"name": "Eagle", "position": [0, 0, 30], "components": [
            {"type": "NavAgent", "speed": 7, "acceleration": 10},
            {"type": "SphereCollider", "radius": 0.6, "isTrigger": True},
            {"type": "Eagle", "Destination": "Sky/Nest1", "rotationSpeed": 10}]},
        trigger_zone("EagleTurn", [8, 0, 44], [6, 3, 3], {"type": "ColEnt", "OnEnter": [
            {"call": "Eagle#Eagle.ChageDestination", "arg": "Sky/Nest2"}]}),
        villager("Farmer", [-10, 0, 10], {"type": "Halk", "Hedef": [-10, 0, 30]}),
        {"name": "Market", "children": [{"name": n, "position": p} for n, p in
                                        [("Well", [18, 0, 46]), ("Stall", [22, 0, 52]), ("Bakery", [16, 0, 56])]]},
        villager("Wanderer", [18, 0, 50], {"type": "Halk2", "destinationTransforms": "Market", "Speed": 0.35}, "Villager3"),
        {"name": "Crowd", "components": [{"type": "PlayAnimationAllObjects", "AnimationName": "Cheer",
                                          "NPCs": [f"Crowd/Townsman{n}" for n in range(1, 5)]}],
         "children": [crowd_member(n, p) for n, p in enumerate(crowd_at, 1)]},
        trigger_zone("Square", [8, 0, 40], [8, 3, 3], {"type": "ColEnt", "OnEnter": [
            {"call": "Crowd#PlayAnimationAllObjects.PlayAnimation"}]}),
        {"name": "Gate", "position": [8, 0, 33], "children": [
            {"name": "Leaf", "components": [{"type": "Animation", "playAutomatically": False,
                                             "clips": [{"name": "Open", "length": 1.5, "wrapMode": "ClampForever"}]}]}]},
        trigger_zone("GateTouch", [8, 0, 32], [6, 3, 2], {"type": "Door", "Doro": "Open", "Dor": "Gate/Leaf"}),
        {"name": "Cart", "tag": "Cart", "position": [-6, 0, 22], "rotation": [0, 90, 0], "components": [
            {"type": "RigidBody", "mass": 100, "useGravity": False},
            {"type": "SpeedUp"},
            {"type": "BoxCollider", "size": [1.5, 1, 2.5], "center": [0, 0.5, 0]}]},
        trigger_zone("MarketGate", [-2, 0, 22], [2, 3, 4], {"type": "ColEntOtherTag", "Tag": "Cart", "OnEnter": [
            {"call": "HUD/CartArrived.SetActive", "arg": True}]}),
        torch("Torch1", [3, 0, 12]),
        torch("Torch2", [11, 0, 34]),
        {"name": "Catapult", "position": [28, 0, 56], "components": [
            dict(walker_animator([{"name": "Shot", "length": 1.0}], ["Shot"]), enabled=False),
            {"type": "Catapult", "targetTransform": "OldWall#MeshRenderer", "payload": "Catapult/Stone",
             "loadingTransform": "Catapult/Cup",
             "finalEvent": [{"call": "Impact.SetActive", "arg": True}]}],
         "children": [{"name": "Stone", "position": [2, 0, 0]}, {"name": "Cup", "position": [0, 2, -1]}]},
        trigger_zone("CatapultTrigger", [8, 0, 36], [6, 3, 2], {"type": "ColEnt", "OnEnter": [
            {"call": "Catapult#Catapult.UseCatapult"}]}),
        # The stone lands 5 s after it leaves: the wall breaks then, and its pieces go later.
        {"name": "Impact", "active": False, "components": [{"type": "RunOnStart", "time": 5, "OnStart": [
            {"call": "WallPieces.SetActive", "arg": True}]}]},
        {"name": "OldWall", "position": [-6, 0, 70], "components": [
            {"type": "MeshRenderer", "materials": ["Stone"], "size": [8, 4, 1], "center": [0, 2, 0]}]},
        {"name": "WallPieces", "position": [-6, 0, 70], "active": False, "components": [
            {"type": "Fracture", "explosionAmount": 400, "up": False, "mainObject": "OldWall",
             "cellObjects": [f"WallPieces/Piece{n}#RigidBody" for n in range(1, 5)]},
            {"type": "RunOnStart", "time": 4, "OnStart": [{"call": "WallPieces#Fracture.Destoy"}]}],
         "children": [{"name": f"Piece{n}", "position": [x, 1, 0], "rotation": [0, 0, r], "components": [
             {"type": "RigidBody", "mass": 5}, {"type": "MeshRenderer", "materials": ["Stone"], "size": [2, 2, 1]}]}
             for n, x, r in [(1, -3, -30), (2, -1, -10), (3, 1, 10), (4, 3, 30)]]}]}

def main():
    scenes = ["Splash", "Menu"] + [f"Level{n}" for n in range(1, LEVELS + 1)] + ["Tournament"]
    write("scenes.json", {"scenes": scenes})
    write("scenes/Menu.json", menu())
    write("scenes/Level1.json", level1())
    write("scenes/Level2.json", level2())
    for n in range(3, LEVELS + 1):
        write(f"scenes/Level{n}.json", level(f"Level{n}"))
    write("scenes/Tournament.json", tournament())
    write_localization()


if __name__ == "__main__":
    main()
