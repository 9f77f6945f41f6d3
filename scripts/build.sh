#!/usr/bin/env bash
# Configures and builds everything into build/ (or $HALVORAN_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${HALVORAN_BUILD_DIR:-$top/build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths relative to the checkout, so that a fresh clone elsewhere reuses the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# HALVORAN_WERROR=ON makes warnings errors (scripts/test.sh sets it); unset,
# the build folder keeps what it had.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
  ${HALVORAN_WERROR:+-DHALVORAN_WERROR=$HALVORAN_WERROR} >/dev/null
cmake --build "$build" -j "${HALVORAN_JOBS:-$(nproc)}"
