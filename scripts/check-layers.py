#!/usr/bin/env python3
"""Fails on any include of a layer above the includer's own.

Includes are rooted at the repository, so the compiler lets every file see every layer; this
check is what holds the layers. A file may include:
  engine/            engine/
  _common/           engine/, _common/
  game/              engine/, _common/, game/
  platform/<host>/   engine/, _common/, game/, its own platform/<host>/
  tests/support/     engine/, tests/support/
  tests/engine/      engine/, tests/support/, tests/engine/
  tests/common/      engine/, _common/, tests/support/, tests/common/
  tests/game/        engine/, _common/, game/, tests/support/, tests/common/, tests/game/
  anything else (tools/, bench/, tests/desktop/, tests/fuzz/, ...) whatever it needs.
Any other file of the repository (tools/, a build's output) is outside what a layer may
include; third-party headers (those not found in the repository) are not this check's business.

Usage: check-layers.py [REPOSITORY]   (default: the folder above this script)
Prints one line per upward include and exits 1 when there is any.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx", ".mm")
INCLUDE = re.compile(r'^\s*#\s*(?:include|import)\s*([<"])([^>"]+)[>"]')

# (folder of the includer, folders it may include); the longest matching folder rules.
RULES = [
    ("engine", ["engine"]),
    ("_common", ["engine", "_common"]),
    ("game", ["engine", "_common", "game"]),
    ("tests/support", ["engine", "tests/support"]),
    ("tests/engine", ["engine", "tests/support", "tests/engine"]),
    ("tests/common", ["engine", "_common", "tests/support", "tests/common"]),
    ("tests/game", ["engine", "_common", "game", "tests/support", "tests/common", "tests/game"]),
]
SKIPPED = {"build", ".git"}


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def allowed_folders(rel):
    """The folders rel may include from, or None when it may include anything."""
    parts = rel.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return ["engine", "_common", "game", "platform/" + parts[1]]
    best = None
    for folder, allowed in RULES:
        if within(rel, folder) and (best is None or len(folder) > len(best[0])):
            best = (folder, allowed)
    return best[1] if best else None


def resolve(root, rel, kind, name):
    """The repository-relative path an include names, or None for a third-party header."""
    candidates = []
    if kind == '"':
        candidates.append(os.path.join(os.path.dirname(rel), name))
    candidates.append(name)
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if path.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, path)):
            return path.replace(os.sep, "/")
    return None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
        dirnames[:] = sorted(d for d in dirnames if not (rel_dir == "." and d in SKIPPED) and not d.startswith("."))
        for filename in sorted(filenames):
            if filename.endswith(SOURCE_SUFFIXES):
                yield filename if rel_dir == "." else rel_dir + "/" + filename


def check(root):
    """(number of files checked, list of violation lines)."""
    violations = []
    checked = 0
    for rel in source_files(root):
        allowed = allowed_folders(rel)
        if allowed is None:
            continue
        checked += 1
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, rel, match.group(1), match.group(2))
                if target is None:
                    continue
                if not any(within(target, folder) for folder in allowed):
                    shown = ", ".join(folder + "/" for folder in allowed)
                    violations.append(f"{rel}:{number}: includes {target}, but it may include only {shown}")
    return checked, violations


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    checked, violations = check(root)
    for line in violations:
        print(line)
    if checked == 0:
        print(f"layers: no source file found under {root}")
        return 1
    print(f"layers: {checked} files checked, {len(violations)} upward includes")
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
