#!/usr/bin/env python3
"""Runs scripts/check-layers.py on small trees: each case is one includer and one include.

Usage: check_layers_test.py PATH/TO/check-layers.py
"""
import os
import subprocess
import sys
import tempfile

# Headers every tree has, so that each include below names a file of the repository.
HEADERS = ["engine/e.h", "_common/c.h", "game/g.h", "platform/desktop/d.h", "platform/android/a.h",
           "tests/support/s.h", "tests/common/r.h", "tools/assetgen/t.h", "engine/render/local.h"]

# (includer, include line, an upward include?)
CASES = [
    ("engine/core/x.cpp", '#include "game/g.h"', True),
    ("engine/core/x.cpp", '#include <game/g.h>', True),
    ("engine/core/x.cpp", '#include "../../game/g.h"', True),
    ("engine/core/x.h", '  #  include "_common/c.h"', True),
    ("engine/core/x.cpp", '#include "tools/assetgen/t.h"', True),
    ("engine/core/x.cpp", '#include "engine/e.h"', False),
    ("engine/render/x.cpp", '#include "local.h"', False),
    ("engine/core/x.cpp", '#include <SDL.h>', False),
    ("engine/core/x.cpp", '#include "SDL.h"', False),
    ("_common/x.cpp", '#include "engine/e.h"', False),
    ("_common/online/x.cpp", '#include "game/g.h"', True),
    ("game/ui/x.cpp", '#include "_common/c.h"', False),
    ("game/x.cpp", '#include "platform/desktop/d.h"', True),
    ("platform/desktop/x.cpp", '#include "game/g.h"', False),
    ("platform/desktop/x.cpp", '#include "platform/android/a.h"', True),
    ("tests/support/x.cpp", '#include "_common/c.h"', True),
    ("tests/engine/core/x_test.cpp", '#include "_common/c.h"', True),
    ("tests/engine/core/x_test.cpp", '#include "tests/support/s.h"', False),
    ("tests/common/x_test.cpp", '#include "game/g.h"', True),
    ("tests/game/x_test.cpp", '#include "tests/common/r.h"', False),
    ("tests/desktop/x_test.cpp", '#include "platform/desktop/d.h"', False),
    ("tools/assetgen/x.cpp", '#include "game/g.h"', False),
    ("build/debug/x.cpp", '#include "game/g.h"', False),
]


def run(checker, root):
    result = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main(argv):
    checker = argv[1]
    failures = 0
    for includer, line, upward in CASES:
        with tempfile.TemporaryDirectory() as root:
            for rel in HEADERS + [includer]:
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w") as f:
                    f.write("#pragma once\n\n" + line + "\n" if rel == includer else "#pragma once\n")
            code, output = run(checker, root)
            named = f"{includer}:3: includes" in output
            if code != (1 if upward else 0) or named != upward:
                failures += 1
                print(f"FAIL {includer} with {line!r}: exit {code}, expected {1 if upward else 0}\n{output}")
    with tempfile.TemporaryDirectory() as root:
        code, output = run(checker, root)
        if code != 1:
            failures += 1
            print(f"FAIL an empty tree must not pass: exit {code}\n{output}")
    print(f"layer check rules: {len(CASES) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
