#!/usr/bin/env bash
# Configures and builds the program, the tools and the tests in build/, warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVADORN_BUILD_DIR:-$root/build}
extra=(-DWITH_WERROR=ON)
# A compiler cache makes rebuilds of other checkouts of the same sources cheap.
if command -v ccache >/dev/null; then
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
