#!/usr/bin/env python3
"""Writes the repetitive scene data of the content: the menu's 62-level grid and the
level and tournament scenes. Hand-written files (the splash, templates, resources) are
left alone. Run from anywhere: python3 tools/gen_content.py"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
LEVELS = 62


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def button(name, label, call, arg, picture="Button"):
    click = {"call": call} if arg is None else {"call": call, "arg": arg}
    return {"name": name, "components": [
        {"type": "RectTransform"},
        {"type": "Image", "sprite": picture},
        {"type": "Button", "onClick": [click]}],
        "children": [{"name": "Text", "components": [{"type": "Text", "text": label}]}]}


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
    return {"objects": [
        camera(),
        router(True, paths),
        {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
            {"name": "Grid", "components": [{"type": "RectTransform"}], "children": grid},
            button("Tournament", "Tournament", "Router#LoadScene.ChangeToScene", "Tournament"),
            shop_panel()]},
        # The counters show in the menu too; no hero here, so no health bonus is scheduled.
        ui("Counters", [{"type": "MoneyManager", "moneyText": "Counters/Gold#Text",
                         "moneyText2": SHOP + "/Gold#Text"},
                        {"type": "CanManager", "canText": "Counters/Heal#Text", "canText2": SHOP + "/Heal#Text"},
                        {"type": "ArrowManager", "ArrowText": "Counters/Arrows#Text",
                         "ArrowText2": SHOP + "/Arrows#Text"}],
           [label("Gold", "0"), label("Heal", "0"), label("Arrows", "0")])]}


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
    children = [label("Text", caption if not price else f"{caption}: {price} gold")]
    if lock:
        children.append(ui("Lock", [{"type": "Image", "sprite": "Kilit"}]))
    return {"name": name, "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": SHOP + "#EnvanterSecim." + op}]}],
        "children": children}


def shop_pair(n):
    """Button pair n: equip ("Secim") and buy ("SatınAl"); hidden until an item of the pair is tapped."""
    return ui(f"Pair{n}", children=[
        dict(button("Secim", "Equip", SHOP + "#EnvanterSecim.Secim", None), active=False),
        dict(button("SatinAl", "Buy", SHOP + "#EnvanterSecim.SatınAl", None), active=False)])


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
        button("MenuButton", "Menu", "Router#LoadScene.ChangeToScene", "Menu"),
        button("RestartButton", "Restart", "Router#LoadScene.ChangeToScene", "Restart")]}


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


def label(name, text, active=True):
    return ui(name, [{"type": "Text", "text": text}], active=active)


def menu_button(name, text, scene_arg):
    """A closing-menu button: restore the game speed, then leave for the scene."""
    return {"name": name, "components": [
        {"type": "RectTransform"},
        {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [
            {"call": "HUD#Over.GameOver"},
            {"call": "Router#LoadScene.ChangeToScene", "arg": scene_arg}]}],
        "children": [{"name": "Text", "components": [{"type": "Text", "text": text}]}]}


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
            "components": [{"type": "BoxCollider", "size": size}]}


def gate(name, position, size, closed):
    """A gate in a wall: while closed it is cut out of the navigation mesh."""
    x, z = position
    return {"name": name, "position": [x, size[1] / 2, z],
            "components": [{"type": "NavObstacle", "size": size, "blocking": closed}]}


def walls(parts):
    return {"name": "Walls", "children": parts}


def hero(position, on_dead=()):
    """The hero; every change of its health redraws the referee's health bar. The weapon
    handling hands it the shop's sword, shield and bow once its inventory is ready."""
    character = {"type": "PlayerCharacter", "maxHealth": 100,
                 "onChangeHealth": [{"call": "HUD#CanBari.BarUpdate"}],
                 "onShoot": [{"call": SWITCH + "#ArrowManager.ReduceArrow", "arg": 1}]}
    if on_dead:
        character["onDead"] = list(on_dead)
    return {"name": "Player", "tag": "Player", "position": position, "components": [
        character,
        {"type": "PlayerInputController"},
        {"type": "ItemManager", "onReady": [{"call": SWITCH + "#Silah.Started"},
                                            {"call": SWITCH + "#Silah.AddArrow"}]},
        {"type": "SwimmingAction", "theAM": SWITCH + "#ArrowManager"},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]}


# ---- weapons, mount and companions (levels) ----------------------------------------

SWITCH = "HUD/Switch"


def weapon_controls():
    """The on-foot panel (with the sword and bow controls and the mount button), the
    horseback panel (its action buttons hide in bow-aim mode), the weapon-switch button
    carrying the weapon handling and the arrow counter, and the panel swapper."""
    on_foot = ui("Controls", children=[
        ui("Sword"), ui("Attack"),
        ui("SwordUi"),
        ui("BowUi", children=[button("Aim", "Aim", SWITCH + "#ArrowManager.AimBut", None)], active=False),
        button("Mount", "Mount", "Horse#Horse.Mount", None)])
    horseback = ui("HorseControls", children=[
        ui("Actions", children=[button("Dismount", "Dismount", "Horse#Horse.Dismount", None), ui("Attack")]),
        ui("Sword"),
        button("Aim", "Aim", SWITCH + "#ArrowManager.AimChanger", None)], active=False)
    switch = ui("Switch", [
        {"type": "Image", "sprite": "BowIcon"},
        # Usable 2.5 s into the level, once the hero holds the chosen weapons.
        {"type": "Button", "interactable": False, "onClick": [{"call": SWITCH + "#Silah.SilahDegistir"}]},
        {"type": "Silah", "BowUi": "HUD/Controls/BowUi", "SwordUi": "HUD/Controls/SwordUi",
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
             {"name": "Attack", "length": 1.0},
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
              [label("Captured", "Captured!", active=False)], active=False)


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
    return [bari,
            {"type": "Over", "OverMenu": "HUD/OverMenu"},
            {"type": "MoneyManager", "moneyText": "HUD/Gold#Text"},
            {"type": "CanManager", "canText": "HUD/Heal#Text", "Bar": "HUD"}]


def counters():
    drink = {"name": "Drink", "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": "HUD#CanManager.CanFulle"}]}],
        "children": [label("Text", "Drink")]}
    return [label("Gold", "0"), label("Heal", "0"), label("Arrows", "0"), *weapon_controls(), drink]


def over_menu():
    return ui("OverMenu", children=[
        label("Title", "Game over"),
        menu_button("Restart", "Restart", "Restart"),
        menu_button("Menu", "Menu", "Menu")], active=False)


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
            label("Title", "Level complete"),
            menu_button("NextLevel", "Next level", "Level2"),
            menu_button("Restart", "Restart", "Restart"),
            menu_button("Menu", "Menu", "Menu")], active=False),
        over_menu()])
    return {"objects": [
        camera(),
        router(False),
        floor(120, "Level1.navmesh"),
        # A wall north of the zone, the east wall with its open gate, and two rocks: the
        # soldiers from the north and the east come round them or through the gate.
        walls([wall("North", [0, 32], [24, 3, 1]),
               wall("EastA", [16, 12], [1, 3, 14]), gate("Gate", [16, 20.5], [1, 3, 3], False),
               wall("EastB", [16, 28.5], [1, 3, 13]),
               wall("Rock1", [-10, 10], [3, 2, 3]), wall("Rock2", [8, 40], [4, 2, 2])]),
        hero([0, 0, 0]),
        *riding_and_companions([4, 0, 2], [-25, 0, -10], [-2, 0, -1], [2, 0, -1]),
        play_buttons(),
        hud,
        spawn_points(points),
        zone([0, 0, 20], [10, 2, 10], {
            "captureTime": 20, "spawnTime": 4,
            "enemyType": ["@Soldier", "@Soldier", "@HeavySoldier"],
            "spawnPoints": [f"Spawn/{n}" for n, _ in points],
            "finalEvent": [{"call": "Zone#CaptureSystem.Survivors"}]})]}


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
        label("WaveInfo", "A new wave!", active=False),
        ui("ResultPanel", children=[
            label("Title", "Tournament over"),
            label("Kills", "0"),
            label("Time", "0"),
            menu_button("Menu", "Menu", "Menu")], active=False),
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
            "timeCountText": "HUD/Time", "timeCountText2": "HUD/ResultPanel/Time",
            "CompletedEvent": [{"call": "HUD/ResultPanel.SetActive", "arg": True}]})]}


def main():
    scenes = ["Splash", "Menu"] + [f"Level{n}" for n in range(1, LEVELS + 1)] + ["Tournament"]
    write("scenes.json", {"scenes": scenes})
    write("scenes/Menu.json", menu())
    write("scenes/Level1.json", level1())
    for n in range(2, LEVELS + 1):
        write(f"scenes/Level{n}.json", level(f"Level{n}"))
    write("scenes/Tournament.json", tournament())


if __name__ == "__main__":
    main()
