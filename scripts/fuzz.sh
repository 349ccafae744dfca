#!/usr/bin/env bash
# Fuzzes the take-over of Paradox tables (table reader and folder import) with libFuzzer
# for SECONDS seconds (default 600): builds the instrumented program with clang in
# build-fuzz/, starts from the seed corpus in fuzz/corpus and keeps every input that
# crashes, hangs or trips a sanitizer in fuzz/failures/, which the test suite replays.
# Usage: scripts/fuzz.sh [SECONDS] [extra libFuzzer options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
build=${KELVADORN_FUZZ_BUILD_DIR:-$root/build-fuzz}
extra=()
if command -v ccache >/dev/null; then
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKELVADORN_FUZZ=ON -DWITH_WERROR=OFF -DBUILD_BENCHMARKS=OFF \
  "${extra[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kelvadorn-fuzz-paradox

# New inputs that widen the coverage collect in the build folder; the seeds stay as written.
work=$build/fuzz-corpus
mkdir -p "$work"
cd "$build"
exec "$build/bin/kelvadorn-fuzz-paradox" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
  -print_final_stats=1 -artifact_prefix="$root/fuzz/failures/" "$@" "$work" "$root/fuzz/corpus" \
  "$root/fuzz/failures"
