#!/usr/bin/env bash
# Configures and builds everything into build/ (or $HALVORAN_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORAN_BUILD_DIR:-$top/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths relative to the checkout, so that a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# Warnings are errors unless HALVORAN_WERROR=OFF: scripts/run.sh and
# scripts/test.sh build with the same flags, so either one after the other
# finds everything built (and the compiler cache matches CI's).
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
  -DHALVORAN_WERROR=${HALVORAN_WERROR:-ON} >/dev/null
cmake --build "$build" -j "${HALVORAN_JOBS:-$(nproc)}"
