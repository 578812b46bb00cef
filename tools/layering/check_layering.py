#!/usr/bin/env python3
"""Checks that every #include of the engine, the game and the platform code points down the layers.

Usage: check_layering.py [ROOT]   (ROOT: the repository, by default the one holding this script)

The folder tree is the layer table: a source file belongs to the layer of the deepest folder of
FOLDERS that holds it, and each quoted include is resolved the way the build resolves it and must
land in the file's own layer or in one the layer may use (USES). Box2D may be included by the
layers that name it; the engine's private headers (engine/src) by the engine's sources alone.
Every offending line is printed as FILE:LINE: reason; the exit status is 1 when there is any.
"""
import os
import re
import sys

# Folder -> layer. The deepest matching folder wins (the engine's base inside the engine).
FOLDERS = {
    "engine/include/engine/base": "engine_base",
    "engine/src/base": "engine_base",
    "engine/include": "engine",
    "engine/src": "engine",
    "Classes/utils": "utils",
    "platform/bridge": "bridge",
    "Classes/table": "table",
    "Classes/multiplayer": "multiplayer",
    "Classes/ui": "ui",
    "Classes/app": "services",
    "Classes/match": "match",
    "Classes/scene": "scene",
    "Classes/menus": "menus",
    "Classes/launch": "launch",
    "Classes/demo": "demo",
    "platform/entry": "entry",
    "platform/jni": "host",
    "platform/desktop": "host",
    "platform/web": "host",
    "desktop": "host",
}

# Layer -> the layers it may use (besides itself). Every layer may use the system's libraries.
_GAME = {"engine_base", "engine", "utils", "bridge"}
USES = {
    "engine_base": set(),
    "engine": {"engine_base"},
    "utils": {"engine_base"},
    "bridge": {"utils", "engine_base"},
    # The rules engine: nothing that draws, shapes text or plays sound, so it links alone.
    "table": {"utils", "engine_base", "box2d"},
    "multiplayer": _GAME,
    "ui": {"engine", "engine_base", "utils"},
    "services": _GAME | {"ui", "multiplayer"},
    "match": _GAME | {"ui", "multiplayer", "services", "table", "box2d"},
    "scene": _GAME | {"ui", "multiplayer", "services", "table", "match", "box2d"},
    "menus": _GAME | {"ui", "multiplayer", "services", "table", "match", "scene"},
    "launch": _GAME | {"ui", "multiplayer", "services", "table", "match", "scene", "menus"},
    "demo": _GAME | {"ui", "multiplayer", "services", "table", "match", "scene", "menus", "launch", "box2d"},
    "entry": _GAME | {"ui", "multiplayer", "services", "table", "match", "scene", "menus", "launch", "demo"},
    "host": {"entry", "multiplayer", "bridge", "utils", "engine", "engine_base"},
}

TOPS = ("engine", "Classes", "platform", "desktop")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def layer_of(rel):
    """The layer of a repository-relative path, or None for files outside the checked code."""
    best = None
    for folder, layer in FOLDERS.items():
        if rel.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, layer)
    return best[1] if best else None


def resolve(root, rel, name):
    """Repository-relative path of a quoted include as the build finds it, or None."""
    here = os.path.dirname(rel)
    roots = [here, "", "Classes", "engine/include"]
    if rel.startswith("engine/src/"):
        roots.append("engine/src")
    for base in roots:
        cand = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, cand)):
            return cand.replace(os.sep, "/")
    return None


def check_file(root, rel, layer):
    problems = []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    in_public_engine = rel.startswith("engine/include/")
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        kind, name = m.groups()
        where = f"{rel}:{number}"
        if kind == "<":
            if name.startswith("box2d/") and "box2d" not in USES[layer]:
                problems.append(f"{where}: layer {layer} may not use Box2D (<{name}>)")
            continue
        target = resolve(root, rel, name)
        if target is None:
            problems.append(f'{where}: "{name}" is not a file of the project')
            continue
        if target.startswith("engine/src/") and not rel.startswith("engine/src/"):
            what = "a public engine header" if in_public_engine else f"layer {layer}"
            problems.append(f'{where}: {what} may not include the engine\'s private "{name}"')
            continue
        other = layer_of(target)
        if other is None or other == layer:
            continue
        if other not in USES[layer]:
            problems.append(f'{where}: layer {layer} may not include "{name}" of layer {other}')
    return problems


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    problems = []
    checked = 0
    for top in TOPS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for fn in sorted(filenames):
                if not fn.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, fn), root).replace(os.sep, "/")
                layer = layer_of(rel)
                if layer is None:
                    problems.append(f"{rel}:1: belongs to no layer (its folder is not in the table)")
                    continue
                checked += 1
                problems.extend(check_file(root, rel, layer))
    for p in problems:
        print(p)
    print(f"layering: {checked} files, {len(problems)} problem(s)")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
