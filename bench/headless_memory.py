#!/usr/bin/env python3
"""Peak memory of rendered fixed-step headless runs: a long run against a short one.

Usage: bench/headless_memory.py [PROGRAM] (default: build/release/quillix)
Runs the main menu for 600 and for 3000 frames and prints both peak resident sizes and
their ratio; a flat run stays near 1.0 (the mark to keep is 1.25).
"""
import os
import resource
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release", "quillix")


def peak_kib(frames):
    # Each run in a child of its own: RUSAGE_CHILDREN keeps the largest child seen so far.
    script = (
        "import resource, subprocess, sys\n"
        "subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([sys.executable, "-c", script, program, "--headless", "--frames", str(frames),
                              "--fixed-dt", "0.016667", "--data-dir", data],
                             check=True, capture_output=True, text=True)
    return int(out.stdout.strip())


short, long_ = peak_kib(600), peak_kib(3000)
print(f"peak RSS  600 frames: {short / 1024:.1f} MiB")
print(f"peak RSS 3000 frames: {long_ / 1024:.1f} MiB")
print(f"ratio 3000/600: {long_ / short:.3f} (keep below 1.25)")
