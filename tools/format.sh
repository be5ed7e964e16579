#!/usr/bin/env bash
# Holds every .cpp and .h of the tree (not build/) to .clang-format.
#
#   tools/format.sh          lists the files that drifted and fails when there is one
#   tools/format.sh --fix    formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null 2>&1 || { echo "format: clang-format is missing (make setup installs it)" >&2; exit 1; }

# The tree's own files: tracked ones and new ones not yet added, without what
# .gitignore leaves out (build/). Outside a git checkout, every file but build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi

if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

mapfile -t drifted < <(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc 2>/dev/null || echo 2)" \
  sh -c 'for f; do clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' format | sort)
if [ ${#drifted[@]} -gt 0 ]; then
  echo "format: ${#drifted[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  echo "format: fix them with: make format   (or: clang-format -i ${drifted[*]})" >&2
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
