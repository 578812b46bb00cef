#!/usr/bin/env python3
"""Checks the hand-written text resources under resources/raw/.

- every string table string_<lang>.xml holds exactly the keys of keys.txt,
  each with a non-empty text;
- the tables agree with the English one on printf placeholders, and no
  translated table copies an English text verbatim (except the app name);
- texts that reach the screen without "|" -> line-break conversion contain
  no "|";
- agree_k.xml holds the terms lines 0..93 and the privacy lines 100..141;
- SoundEffects.plist maps every effect name the game plays to a .wav file.

Usage: check_tables.py [--raw DIR] [--keys FILE]
Exits 0 when everything passes, 1 otherwise.
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_RAW = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "raw"))

LANGS = ["e", "k", "j", "zh_cn", "zh", "es", "ru", "pt", "de", "fr", "it",
         "th", "in", "vi", "hi", "tr"]

# Shown in toasts or plain labels, where "|" is not turned into a line break.
NO_BREAK_KEYS = {"appname", "playerme", "freeball", "choicepocket", "gamegiveup",
                 "gameretry", "pausegametimeerror", "roomdisconnected",
                 "optionupdatecheck", "giftreceived", "youwin", "computerwins",
                 "replaybanner", "replayskip"}

# The same text in every language is fine for these.
SAME_AS_ENGLISH_OK = {"appname"}

TERMS_RANGE = range(0, 94)
PRIVACY_RANGE = range(100, 142)

SOUND_NAMES = ["BTN_CLICK", "POP_WARN", "TIME_WARN", "TURN_CHANGE", "WIN",
               "BALL_COLLIDE_S", "CUE_COLLIDE_S", "BLOCK_COLLIDE",
               "BLOCK_SUCCESS", "POWER_CANCEL", "CUSHION_SOFT", "CUSHION_MEDIUM",
               "CUSHION_HARD"]

PLACEHOLDER = re.compile(r"%(?:%|[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?[diouxXeEfgGcsp])")


class PlistError(Exception):
    pass


def load_plist_dict(path):
    """Returns the top-level key -> text pairs in file order."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise PlistError("not well-formed XML: %s" % e)
    except OSError as e:
        raise PlistError("cannot read: %s" % e)
    if root.tag != "plist":
        raise PlistError("root element is <%s>, expected <plist>" % root.tag)
    dicts = list(root)
    if len(dicts) != 1 or dicts[0].tag != "dict":
        raise PlistError("<plist> must hold exactly one <dict>")
    children = list(dicts[0])
    if len(children) % 2:
        raise PlistError("<dict> has an odd number of children")
    pairs = []
    for i in range(0, len(children), 2):
        k, v = children[i], children[i + 1]
        if k.tag != "key":
            raise PlistError("child %d is <%s>, expected <key>" % (i, k.tag))
        if v.tag != "string":
            raise PlistError("value of key %r is <%s>, expected <string>" % (k.text, v.tag))
        if len(k) or len(v):
            raise PlistError("key %r: nested elements inside key or string" % k.text)
        pairs.append((k.text or "", v.text or ""))
    return pairs


def check_unique(pairs, errors, name):
    seen = set()
    for k, _ in pairs:
        if k in seen:
            errors.append("%s: duplicate key %r" % (name, k))
        seen.add(k)


def check_string_tables(raw, keys, errors):
    master = set(keys)
    tables = {}
    for lang in LANGS:
        name = "string_%s.xml" % lang
        try:
            pairs = load_plist_dict(os.path.join(raw, name))
        except PlistError as e:
            errors.append("%s: %s" % (name, e))
            continue
        check_unique(pairs, errors, name)
        table = dict(pairs)
        for k in sorted(master - table.keys()):
            errors.append("%s: missing key %r" % (name, k))
        for k in sorted(table.keys() - master):
            errors.append("%s: unexpected key %r" % (name, k))
        for k, v in pairs:
            if not v.strip():
                errors.append("%s: empty text for %r" % (name, k))
            if k in NO_BREAK_KEYS and "|" in v:
                errors.append("%s: %r is shown without line-break conversion but contains '|'" % (name, k))
        tables[lang] = table

    english = tables.get("e")
    if english is None:
        return tables
    for lang, table in tables.items():
        if lang == "e":
            continue
        name = "string_%s.xml" % lang
        for k in keys:
            if k not in table or k not in english:
                continue
            if PLACEHOLDER.findall(table[k]) != PLACEHOLDER.findall(english[k]):
                errors.append("%s: placeholders of %r differ from English (%s vs %s)" % (
                    name, k, PLACEHOLDER.findall(table[k]), PLACEHOLDER.findall(english[k])))
            if k not in SAME_AS_ENGLISH_OK and table[k] == english[k]:
                errors.append("%s: %r is an untranslated copy of the English text" % (name, k))
    return tables


def check_agree(raw, errors):
    name = "agree_k.xml"
    try:
        pairs = load_plist_dict(os.path.join(raw, name))
    except PlistError as e:
        errors.append("%s: %s" % (name, e))
        return None
    check_unique(pairs, errors, name)
    table = dict(pairs)
    wanted = {"agree_cotent_%d" % i for i in list(TERMS_RANGE) + list(PRIVACY_RANGE)}
    for k in sorted(wanted - table.keys(), key=lambda s: int(s.rsplit("_", 1)[1])):
        errors.append("%s: missing entry %r" % (name, k))
    for k in sorted(table.keys() - wanted):
        errors.append("%s: unexpected entry %r (never shown)" % (name, k))
    for k, v in pairs:
        if k in wanted and not v.strip():
            errors.append("%s: empty text for %r" % (name, k))
    return table


def check_sounds(raw, errors):
    name = "SoundEffects.plist"
    try:
        pairs = load_plist_dict(os.path.join(raw, name))
    except PlistError as e:
        errors.append("%s: %s" % (name, e))
        return None
    check_unique(pairs, errors, name)
    table = dict(pairs)
    for n in SOUND_NAMES:
        if n not in table:
            errors.append("%s: missing effect %r" % (name, n))
    for n in sorted(table.keys() - set(SOUND_NAMES)):
        errors.append("%s: unexpected effect %r" % (name, n))
    files = {}
    for n, f in pairs:
        if not re.fullmatch(r"[a-z0-9_]+\.wav", f):
            errors.append("%s: %r maps to %r, expected a plain lower-case .wav name" % (name, n, f))
        if f in files:
            errors.append("%s: %r and %r share the file %r" % (name, files[f], n, f))
        files[f] = n
    return table


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--raw", default=DEFAULT_RAW, help="resources/raw directory")
    ap.add_argument("--keys", default=os.path.join(HERE, "keys.txt"), help="master key list")
    args = ap.parse_args(argv)

    with open(args.keys, encoding="utf-8") as f:
        keys = [line.strip() for line in f if line.strip()]
    errors = []
    if len(set(keys)) != len(keys):
        errors.append("keys.txt: duplicate keys")

    tables = check_string_tables(args.raw, keys, errors)
    agree = check_agree(args.raw, errors)
    sounds = check_sounds(args.raw, errors)

    print("string tables: %d of %d parsed, %d keys each expected" % (len(tables), len(LANGS), len(keys)))
    if agree is not None:
        print("agree_k.xml: %d entries (terms %d..%d, privacy %d..%d)" % (
            len(agree), TERMS_RANGE[0], TERMS_RANGE[-1], PRIVACY_RANGE[0], PRIVACY_RANGE[-1]))
    if sounds is not None:
        print("SoundEffects.plist: %d effects" % len(sounds))
    for e in errors:
        print("ERROR " + e)
    print("FAILED: %d problem(s)" % len(errors) if errors else "OK")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
