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
    grid = [button(f"Level{n}", str(n), "Router#LoadScene.ChangeToScene", f"Level{n}", "LevelOpen")
            for n in range(1, LEVELS + 1)]
    paths = [f"Canvas/Grid/Level{n}" for n in range(1, LEVELS + 1)]
    return {"objects": [
        camera(),
        router(True, paths),
        {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
            {"name": "Grid", "components": [{"type": "RectTransform"}], "children": grid},
            button("Tournament", "Tournament", "Router#LoadScene.ChangeToScene", "Tournament")]}]}


def level(name):
    return {"objects": [
        camera(),
        router(False),
        {"name": "Canvas", "components": [{"type": "RectTransform"}], "children": [
            button("MenuButton", "Menu", "Router#LoadScene.ChangeToScene", "Menu"),
            button("RestartButton", "Restart", "Router#LoadScene.ChangeToScene", "Restart")]}]}


def main():
    scenes = ["Splash", "Menu"] + [f"Level{n}" for n in range(1, LEVELS + 1)] + ["Tournament"]
    write("scenes.json", {"scenes": scenes})
    write("scenes/Menu.json", menu())
    for n in range(1, LEVELS + 1):
        path = os.path.join(ROOT, "scenes", f"Level{n}.json")
        if n == 1 and os.path.exists(path) and "hand-made" in open(path, encoding="utf-8").read(200):
            continue
        write(f"scenes/Level{n}.json", level(f"Level{n}"))
    write("scenes/Tournament.json", level("Tournament"))


if __name__ == "__main__":
    main()
