#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL server and runs every
# test suite; then builds everything the tests run once more with address and
# undefined-behaviour sanitizers in a second folder and runs every suite there again, the
# programs the tests start (kelvadorn, kelvadorn-cli, regserver) from that folder too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${KELVADORN_BUILD_DIR:-$root/build}

# A throwaway PostgreSQL server for the server tests, stopped however this ends.
pg=$(mktemp -d /tmp/kelvadorn-pg.XXXXXX)
trap '"$root/scripts/pg-test-cluster.sh" stop "$pg"; rm -rf "$pg"' EXIT
KELVADORN_TEST_POSTGRES_URI=$("$root/scripts/pg-test-cluster.sh" start "$pg" | tail -1)
export KELVADORN_TEST_POSTGRES_URI

(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600)

asan=${KELVADORN_ASAN_BUILD_DIR:-$root/build-asan}
extra=()
if command -v ccache >/dev/null; then
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# -O1 and line tables only: the sanitizers' usual level, and about half the compile time of
# -O2 -g. The tests start the programs of this folder, so they run instrumented as well.
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWITH_ASAN=ON -DWITH_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DBUILD_BENCHMARKS=OFF -DKELVADORN_TEST_BIN_DIR="$asan/bin" "${extra[@]}" >/dev/null
cmake --build "$asan" -j"$(nproc)"
# Qt keeps some allocations until the process ends; leaks are not what this run looks for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$asan"
# Every test suite and the replay of the fuzzers' inputs; the checks of the source tree's
# includes ran above already.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 900 \
  -R '^((platform|engine|domain|app|import|regserver)_tests(_postgresql)?\.|tst_|[a-z]+_fuzz_replay$)'
