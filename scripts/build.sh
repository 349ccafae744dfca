#!/usr/bin/env bash
# Configures and builds the program, the tools and the tests in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVADORN_BUILD_DIR:-$root/build}
extra=()
[[ ${CI:-} == true ]] && extra+=(-DWITH_WERROR=ON)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
