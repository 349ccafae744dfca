#!/usr/bin/env bash
# Fuzzes with libFuzzer for SECONDS seconds (default 600) one of two targets: paradox (the
# default), the take-over of Paradox tables (table reader and folder import), with seeds
# in fuzz/corpus and findings in fuzz/failures; or plan, the reader of a grower's CSV
# plan, with seeds in fuzz/plan/corpus and findings in fuzz/plan/failures. Builds the
# instrumented program with clang in build-fuzz/ (KELVADORN_FUZZ_JOBS compilers at once,
# default all cores) and keeps every input that crashes, hangs, trips a sanitizer or
# breaks the target's promise among the findings, which the test suite replays.
# Usage: scripts/fuzz.sh [SECONDS] [paradox|plan] [extra libFuzzer options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
target=paradox
if [[ $# -gt 0 && ( $1 == paradox || $1 == plan ) ]]; then
  target=$1
  shift
fi
case $target in
  paradox) seeds=$root/fuzz/corpus findings=$root/fuzz/failures ;;
  plan) seeds=$root/fuzz/plan/corpus findings=$root/fuzz/plan/failures ;;
esac
build=${KELVADORN_FUZZ_BUILD_DIR:-$root/build-fuzz}
extra=()
if command -v ccache >/dev/null; then
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKELVADORN_FUZZ=ON -DWITH_WERROR=OFF -DBUILD_BENCHMARKS=OFF \
  "${extra[@]}" >/dev/null
cmake --build "$build" -j"${KELVADORN_FUZZ_JOBS:-$(nproc)}" --target "kelvadorn-fuzz-$target"

# New inputs that widen the coverage collect in the build folder; the seeds stay as written.
work=$build/fuzz-corpus
[[ $target == paradox ]] || work=$build/fuzz-corpus-$target
mkdir -p "$work"
cd "$build"
exec "$build/bin/kelvadorn-fuzz-$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$work" "$seeds" "$findings"
