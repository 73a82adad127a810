#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what the committed .clang-format makes of it.
# Usage: check-format.sh [REPOSITORY] [CLANG_FORMAT]   Fix with: git ls-files ... | xargs clang-format -i
set -euo pipefail
repo=${1:-$(dirname "$0")/..}
tool=${2:-clang-format}
cd "$repo"
if ! command -v "$tool" >/dev/null; then
  echo "check-format: $tool not found (scripts/deps.txt installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' '*.hpp' | grep -v '^tests/fuzz/corpus/')
else
  mapfile -t files < <(find engine _common game platform tools tests bench \( -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) -not -path 'tests/fuzz/corpus/*' | sort)
fi
unformatted=()
for f in "${files[@]}"; do
  if ! "$tool" --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then unformatted+=("$f"); fi
done
if ((${#unformatted[@]})); then
  printf 'not formatted: %s\n' "${unformatted[@]}"
  echo "format: ${#files[@]} files checked, ${#unformatted[@]} not formatted (run clang-format -i on them)"
  exit 1
fi
echo "format: ${#files[@]} files checked, all formatted"
