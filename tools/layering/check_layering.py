#!/usr/bin/env python3
"""Checks that every #include of the engine, the game and the platform code points down the layers.

Usage: check_layering.py [ROOT]   (ROOT: the repository, by default the one holding this script)

Each source file belongs to one layer (by its path); each quoted include is resolved the way the
build resolves it and must land in the file's own layer or in one the table below lets it use.
Box2D may be included by the table game alone; the engine's private headers (engine/src) by the
engine's sources alone. Every offending line is printed as FILE:LINE: reason; the exit status is 1
when there is any.
"""
import os
import re
import sys

# Layer -> the layers it may use (besides itself). Every layer may use the system's libraries.
ALLOWED = {
    "engine": set(),
    "utils": {"engine"},
    "bridge": {"utils", "engine"},
    "multiplayer": {"bridge", "utils", "engine"},
    "ui": {"utils", "engine"},
    "services": {"ui", "multiplayer", "bridge", "utils", "engine"},
    "pool": {"services", "ui", "multiplayer", "bridge", "utils", "engine", "box2d"},
    "launch": {"pool", "services", "ui", "multiplayer", "bridge", "utils", "engine"},
    "entry": {"launch", "pool", "services", "ui", "multiplayer", "bridge", "utils", "engine"},
    "host": {"entry", "bridge", "engine"},
}

LAUNCH_FILES = {"AgreeScene", "AppDelegate", "GdprScene"}
BRIDGE_FILES = {"Bridge", "HostBridge", "TextUtf16", "RecordingHost"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def layer_of(rel):
    """The layer of a repository-relative path, or None for files outside the checked code."""
    parts = rel.split("/")
    stem = os.path.splitext(parts[-1])[0]
    if parts[0] == "engine" and len(parts) > 2 and parts[1] in ("include", "src"):
        return "engine"
    if parts[0] == "Classes" and len(parts) > 2:
        area = parts[1]
        if area == "utils":
            return "pool" if stem == "VecUtils" else "utils"  # vector helpers speak Box2D
        if area == "app":
            return "launch" if stem in LAUNCH_FILES else "services"
        if area in ("multiplayer", "ui", "pool"):
            return area
        return None
    if parts[0] == "platform":
        if len(parts) == 2:
            if stem in BRIDGE_FILES:
                return "bridge"
            if stem in ("NativeEntry", "NativeDemo"):
                return "entry"
            return None
        if parts[1] in ("jni", "desktop"):
            return "host"
        return None
    if parts[0] == "desktop":
        return "host"
    return None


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
            if name.startswith("box2d/") and "box2d" not in ALLOWED[layer]:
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
        if other not in ALLOWED[layer]:
            problems.append(f'{where}: layer {layer} may not include "{name}" of layer {other}')
    return problems


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    problems = []
    checked = 0
    for top in ("engine", "Classes", "platform", "desktop"):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for fn in sorted(filenames):
                if not fn.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, fn), root).replace(os.sep, "/")
                layer = layer_of(rel)
                if layer is None:
                    problems.append(f"{rel}:1: belongs to no layer")
                    continue
                checked += 1
                problems.extend(check_file(root, rel, layer))
    for p in problems:
        print(p)
    print(f"layering: {checked} files, {len(problems)} problem(s)")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
