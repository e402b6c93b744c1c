#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into build/ (or $BUILD_DIR).
# Arguments go to the first configure; BUILD_TARGET builds one target instead of all. Warnings in
# our own code are errors here (the option is off for other builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the repository are hashed relative to it, so clones and worktrees share hits.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  launcher=("-DCMAKE_C_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$CCACHE_BASEDIR;ccache"
            "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$CCACHE_BASEDIR;ccache")
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVALIN_WERROR=ON \
    "${launcher[@]}" "$@"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
