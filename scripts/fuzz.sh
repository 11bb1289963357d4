#!/usr/bin/env bash
# Runs one libFuzzer harness of fuzz/ for a while: scripts/fuzz.sh TARGET SECONDS
# (TARGET as in fuzz/TARGET_fuzz.cpp, e.g. archive_reader; 600 seconds by default).
# Built with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/. The corpus starts from fuzz/corpus/TARGET/ (the inputs kept as
# regression fixtures) and the test fixtures; new inputs it finds go to
# build-fuzz/corpus/TARGET/, crashes to build-fuzz/findings/TARGET/. Keep a
# finding by copying it to fuzz/corpus/TARGET/ once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-600}
harness=fuzz/${target}_fuzz.cpp
[ -f "$harness" ] || { echo "no harness $harness" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "clang++ is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNORVANE_FUZZ=ON -DNORVANE_BUILD_TESTS=OFF -DNORVANE_BUILD_GUI=OFF -DNORVANE_WITH_LIBDEFLATE=OFF
fi
cmake --build build-fuzz --target "${target}_fuzz" -j "${FUZZ_JOBS:-2}"
corpus=build-fuzz/corpus/$target
findings=build-fuzz/findings/$target
mkdir -p "$corpus" "$findings" "fuzz/corpus/$target"
seeds=("fuzz/corpus/$target")
# The archive reader also starts from archives the tests make.
if [ "$target" = archive_reader ] && command -v python3 >/dev/null; then
  mkdir -p build-fuzz/seeds/archive_reader
  python3 tests/restore/make_hostile_archives.py build-fuzz/seeds/archive_reader
  seeds+=(build-fuzz/seeds/archive_reader)
fi
echo "fuzzing $target for $seconds s" >&2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seeds[@]}"
