#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program from elsewhere:
# it must find its resources relative to itself (<prefix>/share/quillix), and fail without them.
# Usage: install_check.sh CMAKE BUILD_DIR
set -eu
cmake=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

for f in bin/quillix share/applications/quillix.desktop share/icons/hicolor/256x256/apps/quillix.png \
         share/quillix/image/game_img.plist share/quillix/image/game_img.png share/quillix/fonts/PT_Caption.fnt; do
    [ -f "$tmp/prefix/$f" ] || fail "missing after install: $f"
done
[ -x "$tmp/prefix/bin/quillix" ] || fail "bin/quillix is not executable"

# The icon is a 256 x 256 PNG: signature, then IHDR width and height as big-endian words.
icon=$tmp/prefix/share/icons/hicolor/256x256/apps/quillix.png
sig=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
[ "$sig" = "89504e470d0a1a0a" ] || fail "the icon is not a PNG"
dims=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
[ "$dims" = "0000010000000100" ] || fail "the icon is not 256 x 256 (IHDR $dims)"

cd "$tmp"
run() { env -u QUILLIX_RESOURCES "$tmp/prefix/bin/quillix" --headless --frames 5 --fixed-dt 0.016667 --data-dir "$tmp/data" "$@"; }
run >"$tmp/run.log" 2>&1 || { cat "$tmp/run.log" >&2; fail "the installed program failed"; }
[ -d "$tmp/data" ] || fail "--data-dir was not created"

# Without the installed resources the same run must fail: it really used the installed ones.
mv "$tmp/prefix/share/quillix" "$tmp/moved"
if run --no-render >"$tmp/run2.log" 2>&1; then fail "ran without its resources"; fi
grep -q "resources" "$tmp/run2.log" || { cat "$tmp/run2.log" >&2; fail "no message about the missing resources"; }
echo "install_check: ok"
