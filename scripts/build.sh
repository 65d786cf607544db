#!/usr/bin/env bash
# Configures and builds Quillet into build/ (the program lands in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
# A compiler cache, where the machine has one, makes a rebuild of a fresh
# clone quick; paths below the clone are cached relative to it.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"${QUILLET_JOBS:-$(nproc)}"
