#!/usr/bin/env python3
"""The floors of src/engine/ and the includes between its rooms.

Every room (a folder, or a file at the engine's top) stands on one floor. A room includes only rooms of the
floors below its own: never a room of a higher floor, never another room of its own floor. With no argument
the script checks that and lists every include that breaks it (exit status 1 when any does); with --dot it
prints the rooms' include graph for Graphviz, floors as ranks, a broken include in red.

docs/engine.md draws the same floors; a new room is added to FLOORS below and there.
"""
import os
import re
import sys

# Lowest first: (floor name, rooms on it).
FLOORS = [
    ("core", ["core"]),  # plain data, the world, tweens, messages, the log
    ("store", ["store"]),  # files: the data folder, the key-value store, the cache
    ("host", ["web", "Window"]),  # the machine: the browser's page, the window
    ("systems", ["physics", "audio", "render"]),  # each drives one library behind its own face
    ("runtime", ["Runtime"]),  # one run: owns the world and the systems, runs the frame
    ("ui", ["ui"]),  # the canvas and its widgets
    ("top", ["present", "services"]),  # the scene to the renderer; the services a run offers
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([^"]+)"', re.M)

# Above the engine, the game's layers reach a run through its narrow accessors (Clock(), Touches(), Store(),
# Tweens(), ...); the concrete parts behind App...() are the app's and the tests' alone.
GAME_LAYERS = ["game", "scene", "platform", "foundation"]
APP_ONLY = re.compile(r"\bApp(Clock|Input|Store)\s*\(")


def app_only_uses(src):
    """Every "file:line" of the game's layers that calls an accessor kept for the app."""
    found = []
    for layer in GAME_LAYERS:
        for folder, _, files in os.walk(os.path.join(src, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    for number, line in enumerate(f, 1):
                        if APP_ONLY.search(line):
                            found.append(f"{os.path.relpath(path, src)}:{number}")
    return found


def room_of(path):
    """The room of a path relative to src/engine/ ("ui/Canvas.h" -> "ui", "Runtime.cpp" -> "Runtime")."""
    head = path.split("/", 1)
    return head[0] if len(head) == 2 else os.path.splitext(head[0])[0]


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "engine")
    dot = "--dot" in argv[1:]
    floor = {room: i for i, (_, rooms) in enumerate(FLOORS) for room in rooms}
    edges = {}  # (from room, to room) -> first "file -> included file"
    unknown = set()
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                a, b = room_of(path), room_of(target)
                for r in (a, b):
                    if r not in floor:
                        unknown.add(r)
                if a != b:
                    edges.setdefault((a, b), f"{path} -> {target}")
    bad = sorted(e for e in edges if e[0] in floor and e[1] in floor and floor[e[1]] >= floor[e[0]])

    if dot:
        print("digraph engine {\n  rankdir=BT;\n  node [shape=box];")
        for i, (name, rooms) in enumerate(FLOORS):
            print(f'  subgraph floor{i} {{ rank=same; label="{name}"; ' + " ".join(f'"{r}";' for r in rooms) + " }")
        for (a, b) in sorted(edges):
            style = ' [color=red, penwidth=2]' if (a, b) in bad else ""
            print(f'  "{a}" -> "{b}"{style};')
        print("}")
    for r in sorted(unknown):
        print(f"engine_floors: the room {r}/ stands on no floor: add it to FLOORS", file=sys.stderr)
    for (a, b) in bad:
        how = "up" if floor[b] > floor[a] else "sideways"
        print(f"engine_floors: {a} ({FLOORS[floor[a]][0]}) includes {how} into {b} ({FLOORS[floor[b]][0]}): "
              f"{edges[(a, b)]}", file=sys.stderr)
    misused = [] if dot else app_only_uses(os.path.join(root, ".."))
    for where in misused:
        print(f"engine_floors: {where} reaches the runtime through an app-only accessor", file=sys.stderr)
    if not dot and not bad and not unknown and not misused:
        print(f"engine_floors: {len(edges)} includes between rooms, every one down a floor; the game's layers use "
              "only the runtime's narrow accessors")
    return 1 if bad or unknown or misused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
