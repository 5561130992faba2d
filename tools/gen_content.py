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
    return {"name": name, "components": [
        {"type": "RectTransform"},
        {"type": "Image", "sprite": picture},
        {"type": "Button", "onClick": [{"call": call, "arg": arg}]}],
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
    cols, rows = 11, 6

    def cell(n, obj):
        c, r = (n - 1) % cols, (n - 1) // cols
        return place(obj, (c / cols + 0.006, 1 - (r + 1) / rows + 0.01), ((c + 1) / cols - 0.006, 1 - r / rows - 0.01))
    grid = [cell(n, button(f"Level{n}", str(n), "Router#LoadScene.ChangeToScene", f"Level{n}", "LevelOpen"))
            for n in range(1, LEVELS + 1)]
    paths = [f"Canvas/Grid/Level{n}" for n in range(1, LEVELS + 1)]
    return {"objects": [
        camera(),
        router(True, paths),
        place({"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
            place({"name": "Grid", "components": [{"type": "RectTransform"}], "children": grid},
                  (0.04, 0.14), (0.96, 0.88)),
            place(button("Tournament", "Tournament", "Router#LoadScene.ChangeToScene", "Tournament"),
                  (0.38, 0.02), (0.62, 0.11))]}, *STRETCH),
        # The counters show in the menu too; no hero here, so no health bonus is scheduled.
        place(ui("Counters", [{"type": "MoneyManager", "moneyText": "Counters/Gold#Text"},
                              {"type": "CanManager", "canText": "Counters/Heal#Text"},
                              {"type": "ArrowManager", "ArrowText": "Counters/Arrows#Text"}],
                 [place(label("Gold", "0"), (0.02, 0), (0.14, 1)), place(label("Heal", "0"), (0.15, 0), (0.27, 1)),
                  place(label("Arrows", "0"), (0.28, 0), (0.4, 1))]), (0, 0.9), (1, 0.99))]}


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
    """The hero; every change of its health redraws the referee's health bar."""
    character = {"type": "PlayerCharacter", "maxHealth": 100,
                 "onChangeHealth": [{"call": "HUD#CanBari.BarUpdate"}]}
    if on_dead:
        character["onDead"] = list(on_dead)
    return {"name": "Player", "tag": "Player", "position": position, "components": [
        character,
        {"type": "PlayerInputController"},
        # The starting sword and shield, until the weapon component hands over the shop's choice.
        {"type": "ItemManager", "startItems": [23, 29]},
        {"type": "SwimmingAction"},
        {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 1.8}]}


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
            {"type": "CanManager", "canText": "HUD/Heal#Text", "Bar": "HUD"},
            {"type": "ArrowManager", "Player": "Player", "ArrowText": "HUD/Arrows#Text",
             "Buttons": "HUD/Controls", "SwordButton": "HUD/Controls/Sword"}]


def counters():
    drink = {"name": "Drink", "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "Button"},
        {"type": "Button", "onClick": [{"call": "HUD#CanManager.CanFulle"}]}],
        "children": [place(label("Text", "Drink"), *STRETCH)]}
    return [place(label("Gold", "0"), (0.32, 0.91), (0.4, 0.985)), place(label("Heal", "0"), (0.41, 0.91), (0.49, 0.985)),
            place(label("Arrows", "0"), (0.5, 0.91), (0.58, 0.985)),
            place(ui("Controls", children=[place(ui("Sword"), (0, 0), (0.48, 1)), place(ui("Attack"), (0.52, 0), (1, 1))]),
                  (0.74, 0.04), (0.98, 0.3)),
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
