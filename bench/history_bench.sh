#!/usr/bin/env bash
# The run history's cost: a 100,000-file sync with the history kept against
# the same run without it (target: at most 3 % more), and the History window
# opening 10,000 runs (target: under 0.3 s). Run it on a quiet machine.
#   bench/history_bench.sh [BUILD_DIR] [files] [runs]
# The trees live in memory (/dev/shm) unless BENCH_TMPDIR names another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
tmp=${BENCH_TMPDIR:-/dev/shm}
[ -d "$tmp" ] && [ -w "$tmp" ] || tmp=${TMPDIR:-/tmp}
cmake --build "$BUILD_DIR" --target history_bench
echo "trees in $tmp"
TMPDIR=$tmp QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$BUILD_DIR/bench/history_bench" "${2:-100000}" "${3:-10000}"
