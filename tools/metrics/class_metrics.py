#!/usr/bin/env python3
"""How wide the game's classes are and how much of their state other code touches.

Usage: class_metrics.py [ROOT]   (ROOT: the repository, by default the one holding this script)

Reads the game's own sources (Classes/, platform/, desktop/; not tests, benchmarks or tools) as
text and prints: the classes with the most methods and with the most public data members, the
number of reaches into another class's data members (`p->m_x` or `o.m_x` where m_x is a data
member of some class, not of a plain record struct, and not of the class the file belongs to),
and the largest files by lines. A text reading, not a compiler's: it is for comparing two trees.
"""
import os
import re
import sys

TOPS = ("Classes", "platform", "desktop")
HEADER = (".h", ".hpp")
SOURCE = (".h", ".hpp", ".cpp", ".cc")
CLASS_START = re.compile(r"^\s*(class|struct)\s+(\w+)(\s+final)?\s*(:[^{;]*)?\{")
ACCESS = re.compile(r"^\s*(public|private|protected)\s*:")
FIELD = re.compile(r"^\s*(?:static\s+|mutable\s+|const\s+)*[\w:<>,\s\*&]+?[\s\*&](m_\w+)\s*(?:\[[^\]]*\])*\s*(?:=[^;]*|\{[^;]*\})?;")
METHOD = re.compile(r"^\s*(?:virtual\s+|static\s+|explicit\s+|inline\s+|constexpr\s+)*[~\w:<>,\s\*&]*\b(~?\w+)\s*\([^;{]*\)[^;{]*(;|\{)")
REACH = re.compile(r"\b(\w+)\s*(->|\.)\s*(m_\w+)")


def files(root):
    for top in TOPS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for fn in sorted(filenames):
                if fn.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(dirpath, fn), root)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def classes_in(text):
    """(kind, name, methods, public fields, all fields) for every class or struct at any depth."""
    out = []
    # A class head written over several lines is read as one.
    text = re.sub(r"^(\s*(?:class|struct)\s+\w+[^;{()]*)\{",
                  lambda m: m.group(0).replace("\n", " "), strip_comments(text), flags=re.M)
    lines = text.split("\n")
    stack = []  # [kind, name, depth at body, access, methods, public, fields]
    depth = 0
    for line in lines:
        m = CLASS_START.match(line)
        if m:
            kind, name = m.group(1), m.group(2)
            stack.append([kind, name, depth + 1, "public" if kind == "struct" else "private", set(), set(), set()])
        elif stack and depth == stack[-1][2]:
            a = ACCESS.match(line)
            if a:
                stack[-1][3] = a.group(1)
            else:
                f = FIELD.match(line)
                mm = METHOD.match(line)
                if f and not mm:
                    stack[-1][6].add(f.group(1))
                    if stack[-1][3] == "public":
                        stack[-1][5].add(f.group(1))
                elif mm and mm.group(1) not in ("if", "for", "while", "switch", "return"):
                    stack[-1][4].add(mm.group(1) + ("" if mm.group(2) else ""))
        depth += line.count("{") - line.count("}")
        while stack and depth < stack[-1][2]:
            k, n, _, _, methods, public, fields = stack.pop()
            out.append((k, n, methods, public, fields))
    return out


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    paths = list(files(root))
    classes = {}
    for rel in paths:
        if not rel.endswith(HEADER):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for kind, name, methods, public, fields in classes_in(f.read()):
                classes.setdefault(name, (kind, set(), set(), set(), rel))
                classes[name][1].update(methods)
                classes[name][2].update(public)
                classes[name][3].update(fields)
    real = {n: c for n, c in classes.items() if c[0] == "class"}
    # A field name -> the classes (not plain structs) that keep it public.
    public_of = {}
    for n, c in real.items():
        for fld in c[2]:
            public_of.setdefault(fld, set()).add(n)

    reaches = 0
    by_file = {}
    lines_of = {}
    for rel in paths:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines_of[rel] = text.count("\n")
        stem = os.path.splitext(os.path.basename(rel))[0]
        own = {n for n in real if stem.startswith(n)}
        own_fields = set()
        for n in own:
            own_fields |= real[n][3]
        for m in REACH.finditer(strip_comments(text)):
            obj, _, fld = m.groups()
            if obj == "this" or fld not in public_of:
                continue
            if fld in own_fields:
                continue
            reaches += 1
            by_file[rel] = by_file.get(rel, 0) + 1

    print("widest classes (methods, public data members):")
    for n, c in sorted(real.items(), key=lambda kv: (-len(kv[1][1]), kv[0]))[:6]:
        print(f"  {n:28s} {len(c[1]):4d} methods {len(c[2]):4d} public fields   {c[4]}")
    print("most public data members:")
    for n, c in sorted(real.items(), key=lambda kv: (-len(kv[1][2]), kv[0]))[:6]:
        print(f"  {n:28s} {len(c[2]):4d} public fields {len(c[1]):4d} methods")
    print(f"reaches into another class's data members: {reaches}")
    for rel, k in sorted(by_file.items(), key=lambda kv: -kv[1])[:8]:
        print(f"  {k:4d}  {rel}")
    print("largest files (lines):")
    for rel, k in sorted(lines_of.items(), key=lambda kv: -kv[1])[:5]:
        print(f"  {k:5d}  {rel}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
