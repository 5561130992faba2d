#!/usr/bin/env python3
"""Writes a content folder holding one generated scene, for timing `kalkan play` on it.

  scripts/workload_scene.py DIR [--objects N] [--kind plain|box] [--name NAME]

plain: objects with no components; box: objects with a box collider and no body, laid
out on a square grid a few metres apart (touching no other box).
Then: build/kalkan play --content DIR --scene NAME --for 60
"""
import argparse
import json
import math
import os


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--objects", type=int, default=100000)
    ap.add_argument("--kind", choices=["plain", "box"], default="plain")
    ap.add_argument("--name", default="Workload")
    a = ap.parse_args()

    side = max(1, math.ceil(math.sqrt(a.objects)))
    spacing = 3.0
    objects = []
    for i in range(a.objects):
        x, z = (i % side - side / 2) * spacing, (i // side - side / 2) * spacing
        o = {"name": f"O{i}", "position": [x, 0.5, z]}
        if a.kind == "box":
            o["components"] = [{"type": "BoxShape", "size": [1, 1, 1]}]
        objects.append(o)

    os.makedirs(os.path.join(a.dir, "scenes"), exist_ok=True)
    with open(os.path.join(a.dir, "scenes.json"), "w") as f:
        json.dump({"scenes": [a.name]}, f)
    with open(os.path.join(a.dir, "scenes", a.name + ".json"), "w") as f:
        json.dump({"objects": objects}, f, separators=(",", ":"))


if __name__ == "__main__":
    main()
