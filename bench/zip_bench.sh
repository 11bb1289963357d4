#!/usr/bin/env bash
# Archive benchmark: Info-ZIP "zip -r -6" and "zip -r -1" against TZipWriter
# (through bench/zip_bench_driver) on the same ~300 MB mixed corpus, in one
# run. The two programs take turns, level by level, for RUNS rounds (3 by
# default), each round printed with the load average; the best time of each
# gives the ratio ours/zip. Every archive of ours is tested with unzip -t.
# 7-Zip's zip writer on every core ("7zz a -tzip -mx=5 -mmt", -mx=1 for
# level 1) is timed in the same rounds, and so is the rate of the machine
# itself: the corpus as one tar stream through libdeflate-gzip on one core,
# times the number of cores, of which the writer should reach nine tenths
# (ours_x below, target >= 0.90).
# The same archive of ours with AES-256 (a password) is timed in the same
# rounds: the best times give the ratio aes/ours (target <= 1.10); every AES
# archive is tested with 7-Zip and the password. Measure on a quiet machine.
#   bench/zip_bench.sh [BUILD_DIR] [THREADS]
# THREADS: 0 = every core (default), 1 = single-threaded.
# RUNS=N in the environment sets the number of rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
THREADS=${2:-0}
RUNS=${RUNS:-3}
DRIVER="$BUILD_DIR/bench/zip_bench_driver"
bench_setup "$BUILD_DIR" zip_bench_driver "$DRIVER" zip unzip 7zz libdeflate-gzip tar
PASSWORD=bench-password
CORPUS="$WORK/corpus"
make_corpus "$CORPUS"
FILES=$(find "$CORPUS" -type f | wc -l)
echo "== $(date -u '+%F %T') UTC, $(nproc) cores, load: $(load_average)"
echo "corpus: $(du -sb "$CORPUS" | cut -f1) bytes in $FILES files"
# Warm the page cache so both programs read from memory.
find "$CORPUS" -type f -exec cat {} + > /dev/null 2>&1 || true
# The same bytes as one stream, for libdeflate's rate.
(cd "$WORK" && tar cf corpus.tar corpus)
CORES=$(nproc)

run_zip() { # level -> "seconds bytes"
  rm -f "$WORK/zip.zip"
  local t0 t1
  t0=$(seconds); (cd "$WORK" && zip -q -r "-$1" zip.zip corpus); t1=$(seconds)
  echo "$(echo "$t1 - $t0" | bc) $(stat -c %s "$WORK/zip.zip")"
}
run_ours() { # level -> "seconds bytes"
  rm -f "$WORK/ours.zip"
  local t0 t1
  t0=$(seconds); "$DRIVER" "$1" "$THREADS" "$WORK/ours.zip" "$CORPUS" >/dev/null; t1=$(seconds)
  unzip -tq "$WORK/ours.zip" >/dev/null || echo "unzip -t FAILED for level $1" >&2
  echo "$(echo "$t1 - $t0" | bc) $(stat -c %s "$WORK/ours.zip")"
}
run_7zz() { # level -> "seconds bytes"
  rm -f "$WORK/7zz.zip"
  local t0 t1 mx=$([ "$1" = 1 ] && echo 1 || echo 5)
  t0=$(seconds); (cd "$WORK" && 7zz a -tzip "-mx=$mx" -mmt 7zz.zip corpus >/dev/null); t1=$(seconds)
  echo "$(echo "$t1 - $t0" | bc) $(stat -c %s "$WORK/7zz.zip")"
}
run_libdeflate() { # level -> "seconds bytes" of one core deflating the tar stream
  local t0 t1
  t0=$(seconds); libdeflate-gzip "-$1" -c "$WORK/corpus.tar" >"$WORK/corpus.tar.gz"; t1=$(seconds)
  echo "$(echo "$t1 - $t0" | bc) $(stat -c %s "$WORK/corpus.tar.gz")"
}
run_aes() { # level -> "seconds bytes"
  rm -f "$WORK/aes.zip"
  local t0 t1
  t0=$(seconds); "$DRIVER" "$1" "$THREADS" "$WORK/aes.zip" "$CORPUS" "$PASSWORD" >/dev/null; t1=$(seconds)
  7zz t -p"$PASSWORD" "$WORK/aes.zip" >/dev/null || echo "7zz t FAILED for level $1" >&2
  echo "$(echo "$t1 - $t0" | bc) $(stat -c %s "$WORK/aes.zip")"
}

for round in $(seq "$RUNS"); do
  for level in 6 1; do
    read -r zt zs < <(run_zip "$level")
    read -r ot os < <(run_ours "$level")
    read -r at as < <(run_aes "$level")
    read -r st ss < <(run_7zz "$level")
    read -r lt ls < <(run_libdeflate "$level")
    echo "$st $ss" >>"$WORK/7zz.$level"
    echo "$lt $ls" >>"$WORK/libdeflate.$level"
    echo "$zt $zs" >>"$WORK/zip.$level"
    echo "$ot $os" >>"$WORK/ours.$level"
    echo "$at $as" >>"$WORK/aes.$level"
    printf '   round %d, level %d: zip %.2f s, ours %.2f s, aes %.2f s, 7zz %.2f s, libdeflate %.2f s, load %s\n' \
      "$round" "$level" "$zt" "$ot" "$at" "$st" "$lt" "$(load_average)"
  done
done

printf '%-6s %10s %10s %8s %14s %14s %8s\n' level zip_s ours_s time_x zip_bytes ours_bytes size_x
for level in 6 1; do
  read -r zt zs < <(sort -n "$WORK/zip.$level" | head -1)
  read -r ot os < <(sort -n "$WORK/ours.$level" | head -1)
  printf '%-6s %10.2f %10.2f %8.3f %14d %14d %8.4f   (targets: time <= 0.35, size <= 1)\n' "-$level" "$zt" "$ot" \
    "$(echo "$ot / $zt" | bc -l)" "$zs" "$os" "$(echo "$os / $zs" | bc -l)"
done
printf '%-6s %10s %10s %8s\n' level ours_s aes_s aes_x
for level in 6 1; do
  read -r ot os < <(sort -n "$WORK/ours.$level" | head -1)
  read -r at as < <(sort -n "$WORK/aes.$level" | head -1)
  printf '%-6s %10.2f %10.2f %8.3f   (target: aes time <= 1.10 x ours)\n' "-$level" "$ot" "$at" "$(echo "$at / $ot" | bc -l)"
done
BYTES=$(du -sb "$CORPUS" | cut -f1)
TAR_BYTES=$(stat -c %s "$WORK/corpus.tar")
printf '%-6s %10s %10s %8s %14s %14s %8s\n' level 7zz_s ours_s time_x 7zz_bytes ours_bytes size_x
for level in 6 1; do
  read -r st ss < <(sort -n "$WORK/7zz.$level" | head -1)
  read -r ot os < <(sort -n "$WORK/ours.$level" | head -1)
  printf '%-6s %10.2f %10.2f %8.3f %14d %14d %8.4f   (7zz a -tzip -mx=%d -mmt)\n' "-$level" "$st" "$ot" \
    "$(echo "$ot / $st" | bc -l)" "$ss" "$os" "$(echo "$os / $ss" | bc -l)" "$([ $level = 1 ] && echo 1 || echo 5)"
done
printf '%-6s %12s %12s %12s %8s\n' level deflate_MB/s cores_MB/s ours_MB/s ours_x
for level in 6 1; do
  read -r lt ls < <(sort -n "$WORK/libdeflate.$level" | head -1)
  read -r ot os < <(sort -n "$WORK/ours.$level" | head -1)
  one=$(echo "$TAR_BYTES / $lt / 1000000" | bc -l)
  ours=$(echo "$BYTES / $ot / 1000000" | bc -l)
  printf '%-6s %12.1f %12.1f %12.1f %8.3f   (libdeflate-gzip on one core x %d cores; target: ours >= 0.90 x cores)\n' \
    "-$level" "$one" "$(echo "$one * $CORES" | bc -l)" "$ours" "$(echo "$ours / ($one * $CORES)" | bc -l)" "$CORES"
done
echo "== load at the end: $(load_average)"
