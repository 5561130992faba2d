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


def place(obj, lo, hi, pivot=None):
    """Lays a widget out between two anchor corners (fractions of its parent), so the UI
    follows the screen's size and shape."""
    rt = next(c for c in obj["components"] if c["type"] == "RectTransform")
    rt.update({"anchorMin": list(lo), "anchorMax": list(hi), "anchoredPosition": [0, 0], "sizeDelta": [0, 0]})
    if pivot:
        rt["pivot"] = list(pivot)
    return obj


def backdrop(obj, alpha=0.65):
    """A dark panel over the whole screen: it shows the menu on top and keeps taps off
    what lies under it."""
    obj["components"].append({"type": "Image", "color": [0, 0, 0, alpha]})
    return place(obj, (0, 0), (1, 1))


STRETCH = ((0, 0), (1, 1))
# The closing menus' title and buttons, top to bottom.
MENU_ROWS = [((0.3, 0.64), (0.7, 0.76)), ((0.38, 0.5), (0.62, 0.59)), ((0.38, 0.39), (0.62, 0.48)),
             ((0.38, 0.28), (0.62, 0.37))]


def column(children):
    return [place(c, *MENU_ROWS[i]) for i, c in enumerate(children)]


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
    cols, rows = 8, 8

    def cell(n, obj):
        c, r = (n - 1) % cols, (n - 1) // cols
        return place(obj, (c / cols + 0.008, 1 - (r + 1) / rows + 0.01), ((c + 1) / cols - 0.008, 1 - r / rows - 0.01))
    grid = [cell(n, button(f"Level{n}", str(n), "Router#LoadScene.ChangeToScene", f"Level{n}", "LevelOpen"))
            for n in range(1, LEVELS + 1)]
    paths = [f"Canvas/Grid/Level{n}" for n in range(1, LEVELS + 1)]
    return {"objects": [
        camera(),
        router(True, paths),
        # The level grid on the left, the shop on the right.
        place({"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
            place({"name": "Grid", "components": [{"type": "RectTransform"}], "children": grid},
                  (0.02, 0.14), (0.5, 0.88)),
            place(button("Tournament", "Tournament", "Router#LoadScene.ChangeToScene", "Tournament"),
                  (0.14, 0.03), (0.38, 0.11)),
            place(shop_panel(), (0.53, 0.03), (0.98, 0.97))]}, *STRETCH),
        # The counters show in the menu too; no hero here, so no health bonus is scheduled.
        place(ui("Counters", [{"type": "MoneyManager", "moneyText": "Counters/Gold#Text",
                               "moneyText2": SHOP + "/Gold#Text"},
                              {"type": "CanManager", "canText": "Counters/Heal#Text", "canText2": SHOP + "/Heal#Text"},
                              {"type": "ArrowManager", "ArrowText": "Counters/Arrows#Text",
                               "ArrowText2": SHOP + "/Arrows#Text"}],
                 [place(label("Gold", "0"), (0.02, 0), (0.14, 1)), place(label("Heal", "0"), (0.15, 0), (0.27, 1)),
                  place(label("Arrows", "0"), (0.28, 0), (0.4, 1))]), (0, 0.9), (0.5, 0.99))]}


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
    children = [place(label("Text", caption if not price else f"{caption}: {price} gold"), *STRETCH)]
    if lock:
        children.append(place(ui("Lock", [{"type": "Image", "sprite": "Kilit"}]), (0.84, 0.55), (0.98, 0.95)))
    return {"name": name, "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": SHOP + "#EnvanterSecim." + op}]}],
        "children": children}


def shop_pair(n):
    """Button pair n: equip ("Secim") and buy ("SatınAl"); hidden until an item of the pair is tapped."""
    return place(ui(f"Pair{n}", children=[
        place(dict(button("Secim", "Equip", SHOP + "#EnvanterSecim.Secim", None), active=False), (0, 0), (0.48, 1)),
        place(dict(button("SatinAl", "Buy", SHOP + "#EnvanterSecim.SatınAl", None), active=False), (0.52, 0), (1, 1))]),
        ((n - 1) / 3 + 0.01, 0.0), (n / 3 - 0.01, 0.09))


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
    cols, rows = 3, 8

    def cell(i, obj):
        c, r = i % cols, i // cols
        return place(obj, (c / cols + 0.008, 1 - (r + 1) / rows + 0.008), ((c + 1) / cols - 0.008, 1 - r / rows - 0.008))
    items = [cell(i, shop_item(name, op, caption, price, lock))
             for i, (name, op, caption, price, lock, _) in enumerate(SHOP_ITEMS)]
    return ui("Shop", [shop], [
        place(ui("Items", children=items), (0, 0.11), (1, 0.92)),
        shop_pair(1), shop_pair(2), shop_pair(3),
        place(label("Gold", "0"), (0.0, 0.93), (0.3, 1)), place(label("Heal", "0"), (0.35, 0.93), (0.65, 1)),
        place(label("Arrows", "0"), (0.7, 0.93), (1, 1))])


def play_buttons():
    """The in-play menu and restart buttons every level carries."""
    return place({"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
        place(button("MenuButton", "Menu", "Router#LoadScene.ChangeToScene", "Menu"), (0.88, 0.91), (0.985, 0.985)),
        place(button("RestartButton", "Restart", "Router#LoadScene.ChangeToScene", "Restart"),
              (0.77, 0.91), (0.87, 0.985))]}, *STRETCH)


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


def floor(size):
    return {"name": "Floor", "components": [{"type": "NavSurface", "areas": [{"size": [size, size]}]}]}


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
    on_foot = place(ui("Controls", children=[
        place(ui("Sword"), (0, 0), (0.48, 0.6)), place(ui("Attack"), (0.52, 0), (1, 0.6)),
        place(ui("SwordUi"), *STRETCH),
        place(ui("BowUi", children=[place(button("Aim", "Aim", SWITCH + "#ArrowManager.AimBut", None), (0, 0.65), (0.48, 1))],
                 active=False), *STRETCH),
        place(button("Mount", "Mount", "Horse#Horse.Mount", None), (0.52, 0.65), (1, 1))]), (0.74, 0.04), (0.98, 0.3))
    horseback = place(ui("HorseControls", children=[
        place(ui("Actions", children=[place(button("Dismount", "Dismount", "Horse#Horse.Dismount", None), (0.52, 0.65), (1, 1)),
                                      place(ui("Attack"), (0.52, 0), (1, 0.6))]), *STRETCH),
        place(ui("Sword"), (0, 0), (0.48, 0.6)),
        place(button("Aim", "Aim", SWITCH + "#ArrowManager.AimChanger", None), (0, 0.65), (0.48, 1))], active=False),
        (0.74, 0.04), (0.98, 0.3))
    switch = place(ui("Switch", [
        {"type": "Image", "sprite": "BowIcon"},
        # Usable 2.5 s into the level, once the hero holds the chosen weapons.
        {"type": "Button", "interactable": False, "onClick": [{"call": SWITCH + "#Silah.SilahDegistir"}]},
        {"type": "Silah", "BowUi": "HUD/Controls/BowUi", "SwordUi": "HUD/Controls/SwordUi",
         "Swrd": "SwordIcon", "BW": "BowIcon"},
        {"type": "ArrowManager", "Player": "Player", "ArrowText": "HUD/Arrows#Text",
         "Buttons": "HUD/HorseControls/Actions", "SwordButton": "HUD/HorseControls/Sword",
         "AimButton": "HUD/Controls/BowUi/Aim#Button"}]), (0.62, 0.16), (0.72, 0.26))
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
    return place(ui("CaptureBar", [{"type": "Slider", "minValue": 0, "maxValue": 100}],
                    [place(label("Captured", "Captured!", active=False), (0, 1.1), (1, 2.6))], active=False),
                 (0.3, 0.8), (0.7, 0.84))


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
        "children": [place(label("Text", "Drink"), *STRETCH)]}
    return [place(label("Gold", "0"), (0.32, 0.91), (0.4, 0.985)), place(label("Heal", "0"), (0.41, 0.91), (0.49, 0.985)),
            place(label("Arrows", "0"), (0.5, 0.91), (0.58, 0.985)), *weapon_controls(),
            place(drink, (0.62, 0.04), (0.72, 0.14))]


def bars(exp_active=True):
    """Health and experience bars, top left; they fill by their horizontal scale from the left."""
    return [place(ui("HealthBar", [{"type": "Image", "color": [0.85, 0.15, 0.15, 1]}]), (0.02, 0.945), (0.3, 0.975),
                  pivot=(0, 0.5)),
            place(ui("ExpBar", [{"type": "Image", "color": [0.95, 0.8, 0.2, 1]}], active=exp_active),
                  (0.02, 0.915), (0.3, 0.935), pivot=(0, 0.5))]


def over_menu():
    return backdrop(ui("OverMenu", children=column([
        label("Title", "Game over"),
        menu_button("Restart", "Restart", "Restart"),
        menu_button("Menu", "Menu", "Menu")]), active=False))


def level1():
    """The first capture level, written out in full: the hero, the HUD with its bars and
    menus, the zone, the spawn points and the soldiers it sends."""
    points = [("North", [0, 0, 45]), ("East", [25, 0, 20]), ("West", [-25, 0, 20]), ("South", [18, 0, 2])]
    # The target is a stand-in until the capture counts the survivors.
    hud = place(ui("HUD", referee(True, 5), [
        *bars(),
        *counters(),
        capture_bar(),
        backdrop(ui("LevelMenu", children=column([
            label("Title", "Level complete"),
            menu_button("NextLevel", "Next level", "Level2"),
            menu_button("Restart", "Restart", "Restart"),
            menu_button("Menu", "Menu", "Menu")]), active=False)),
        over_menu()]), *STRETCH)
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
            "finalEvent": [{"call": "Zone#CaptureSystem.Survivors"}]})]}


def tournament():
    """The endless mode: waves of three soldiers of rising strength until the hero leaves
    the ring; the result panel shows the kills and the seconds."""
    points = [("North", [0, 0, 40]), ("East", [20, 0, 20]), ("West", [-20, 0, 20]), ("South", [0, 0, 0])]
    # No level to complete here: the referee only keeps the health bar and game over.
    hud = place(ui("HUD", referee(False, 0), [
        *bars(exp_active=False),
        *counters(),
        place(label("Kills", "0"), (0.6, 0.91), (0.67, 0.985)),
        place(label("Time", "0"), (0.68, 0.91), (0.75, 0.985)),
        capture_bar(),
        place(label("WaveInfo", "A new wave!", active=False), (0.3, 0.72), (0.7, 0.78)),
        backdrop(ui("ResultPanel", children=column([
            label("Title", "Tournament over"),
            label("Kills", "0"),
            label("Time", "0"),
            menu_button("Menu", "Menu", "Menu")]), active=False)),
        over_menu()]), *STRETCH)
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
