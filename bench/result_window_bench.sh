#!/usr/bin/env bash
# The sync result window with a 100,000-entry analysis against the same
# analysis without a window and against the command-line tool: processor
# time, the main thread's longest block while rows arrive, peak memory.
#   bench/result_window_bench.sh [BUILD_DIR] [entries]
# The tree lives in memory (/dev/shm) unless BENCH_TMPDIR names another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
tmp=${BENCH_TMPDIR:-/dev/shm}
[ -d "$tmp" ] && [ -w "$tmp" ] || tmp=${TMPDIR:-/tmp}
cmake --build "$BUILD_DIR" --target result_window_bench norvane-backup-cli
echo "tree in $tmp"
TMPDIR=$tmp QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$BUILD_DIR/bench/result_window_bench" "$BUILD_DIR/src/cli/norvane-backup-cli" "${2:-100000}"
