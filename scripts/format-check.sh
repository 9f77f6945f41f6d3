#!/usr/bin/env bash
# Fails, naming each file, when a C++ file of the tree departs from
# .clang-format. `bash scripts/format-check.sh --fix` formats them instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=$(command -v clang-format || true)
if [ -z "$format" ]; then
  echo "format-check: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 50 "$format" -i
  exit 0
fi
departing=$(git ls-files -z '*.cpp' '*.h' \
  | xargs -0 -P "$(nproc)" -n 50 "$format" --dry-run 2>&1 \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$departing" ]; then
  echo "format-check: these files depart from .clang-format (bash scripts/format-check.sh --fix):"
  echo "$departing" | sed 's/^/  /'
  exit 1
fi
echo "format-check: every C++ file follows .clang-format"
