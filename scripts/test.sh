#!/usr/bin/env bash
# Sets up the machine, builds everything as scripts/build.sh does (warnings as
# errors, as CI does; HALVORAN_WERROR=OFF leaves them warnings) and runs every
# test: first each test in a process of its own (CTest, in parallel), then
# each test program whole, so that a test that leans on another's leftovers
# fails either way, then every C++ file is checked against .clang-format, and
# last the server, platform and domain tests run under the sanitizers
# (scripts/sanitize.sh). Arguments go to CTest; with any given, the
# whole-program, layout and sanitizer runs are skipped.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh"
build=${HALVORAN_BUILD_DIR:-$top/build}
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 LC_ALL=C.UTF-8
jobs=${HALVORAN_TEST_JOBS:-$(nproc)}
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
[ $# -eq 0 ] || exit 0

# Each program whole, from its own build folder as CTest runs it.
logs="$build/whole-programs"
rm -rf "$logs" && mkdir -p "$logs"
run_whole() {
  local program=$1 log
  log="$logs/$(basename "$program").log"
  if (cd "$(dirname "$program")" && timeout 1800 "$program" >"$log" 2>&1); then
    echo "whole: passed $(basename "$program")"
  else
    echo "whole: FAILED $(basename "$program") (see $log)"
    grep -E '^\[  FAILED  \]' "$log" | sort -u || true
    return 1
  fi
}
export -f run_whole
export logs
xargs -P "$jobs" -I{} bash -c 'run_whole "$@"' _ {} <"$build/test-programs.txt"

bash "$top/scripts/format-check.sh"
HALVORAN_TEST_JOBS=$jobs bash "$top/scripts/sanitize.sh"
