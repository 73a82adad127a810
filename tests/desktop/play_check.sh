#!/usr/bin/env bash
# Runs the command line ./play ends with, for the preset of this build: the program path comes
# from scripts/play-env.sh as ./play takes it, and the program runs headless from the
# repository without QUILLIX_RESOURCES, so it must find its resources beside itself.
# Usage: play_check.sh SOURCE_DIR BUILD_DIR PROGRAM (PROGRAM: the quillix target's file)
set -euo pipefail
src=$1
build=$2
program=$3
fail() { echo "play_check: $*" >&2; exit 1; }

preset=$(basename "$build")
if [ "$(cd "$build" && pwd -P)" != "$(cd "$src" && pwd -P)/build/$preset" ]; then
    echo "play_check: $build is not a preset's build folder; skipped"
    exit 77
fi

# ./play must take its program from play-env.sh and start it as it is.
grep -qxF 'source scripts/play-env.sh' "$src/play" || fail "./play does not source scripts/play-env.sh"
grep -qxF 'exec "$QUILLIX_PLAY_PROGRAM" "$@"' "$src/play" || fail "./play does not exec \$QUILLIX_PLAY_PROGRAM"

# The default preset's program is the one the README shows.
default=$(cd "$src" && env -u QUILLIX_PLAY_PRESET bash -c 'source scripts/play-env.sh && echo "$QUILLIX_PLAY_PROGRAM"')
shown=$(grep -o 'build/[^ `]*quillix --headless' "$src/README.md" | head -n1 | cut -d' ' -f1 || true)
[ -n "$shown" ] || fail "the README shows no example command"
[ "$default" = "$src/$shown" ] || fail "the README runs $shown, ./play runs $default"

cd "$src"
QUILLIX_PLAY_PRESET=$preset
source scripts/play-env.sh
[ -x "$QUILLIX_PLAY_PROGRAM" ] || fail "./play would run $QUILLIX_PLAY_PROGRAM, which does not exist"
[ "$QUILLIX_PLAY_PROGRAM" -ef "$program" ] || fail "./play would run $QUILLIX_PLAY_PROGRAM, the build writes $program"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
env -u QUILLIX_RESOURCES "$QUILLIX_PLAY_PROGRAM" --headless --frames 30 --fixed-dt 0.016667 \
    --data-dir "$tmp/data" --screenshot "$tmp/shot.png" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; fail "the program failed"; }
[ "$(od -An -tx1 -N8 "$tmp/shot.png" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "no screenshot"
echo "play_check: ok ($QUILLIX_PLAY_PROGRAM)"
