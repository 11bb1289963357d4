#!/usr/bin/env bash
# Runs one libFuzzer harness of fuzz/ for a while, on demand (never in CI):
#   scripts/fuzz.sh NAME SECONDS [libFuzzer options...]
# NAME is the harness file fuzz/NAME_fuzz.cpp (import, instance_record, ...).
# Everything is built with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/ (or $FUZZ_BUILD_DIR); the corpus grows in build-fuzz/corpus/NAME/,
# seeded from fuzz/seeds/NAME/. A crash, a hang or a sanitizer report ends the
# run with a non-zero status and leaves the input beside the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: scripts/fuzz.sh NAME SECONDS [libFuzzer options...]}
seconds=${2:?usage: scripts/fuzz.sh NAME SECONDS [libFuzzer options...]}
shift 2
[ -f "fuzz/${name}_fuzz.cpp" ] || { echo "no harness fuzz/${name}_fuzz.cpp" >&2; exit 2; }
scripts/install-deps.sh --fuzz
build="${FUZZ_BUILD_DIR:-build-fuzz}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVANE_FUZZ=ON \
    -DNORVANE_BUILD_TESTS=OFF -DNORVANE_BUILD_GUI=OFF "${launcher[@]}"
fi
cmake --build "$build" --target "fuzz_$name" -- -j "${FUZZ_JOBS:-2}"
corpus="$build/corpus/$name"
artifacts="$build/artifacts/$name/"
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts" "$@" "$corpus" "${seeds[@]}"
