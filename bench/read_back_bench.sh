#!/usr/bin/env bash
# Cost of reading the archive back: the same archive backup profile (level 6,
# the archive benchmark's ~300 MB corpus) run by norvane-backup-cli with the
# read-back on and off, alternating in one run, so that both see the same
# machine. Prints every time, the medians and the ratio on/off; the target is
# a ratio of at most 1.25. The machine may be shared: the load averages are
# printed with the times.
#   bench/read_back_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
ROUNDS=${2:-5}
CLI="$BUILD_DIR/src/cli/norvane-backup-cli"
bench_setup "$BUILD_DIR" norvane-backup-cli "$CLI" unzip
isolate_home
UID_ZIP=ZIP202401010000000001

CORPUS="$WORK/corpus"
make_corpus "$CORPUS"
echo "corpus: $(du -sb "$CORPUS" | cut -f1) bytes in $(find "$CORPUS" -type f | wc -l) files"
cat $(find "$CORPUS" -type f) > /dev/null 2>&1 || true

# zip_profile VERIFY: a Backup.ini in $WORK/data_VERIFY with one archive backup
# of the corpus at level 6 into $WORK/out_VERIFY/, the read-back on (1) or off (0).
zip_profile() {
  mkdir -p "$WORK/data_$1" "$WORK/out_$1"
  printf '\xEF\xBB\xBF[ZipList]\r\n%s=Bench\r\n[%s_st]\r\nFilename=bench.zip\r\nFolder=%s/\r\nCompression=6\r\nVerifyArchive=%s\r\n[%s]\r\nf_1=%s/\r\ni_1=1\r\n' \
    "$UID_ZIP" "$UID_ZIP" "$WORK/out_$1" "$1" "$UID_ZIP" "$CORPUS" >"$WORK/data_$1/Backup.ini"
}
zip_profile 1
zip_profile 0

run_ns() { # VERIFY -> wall nanoseconds of one run
  local start end
  start=$(date +%s%N)
  "$CLI" --data-dir "$WORK/data_$1" run "$UID_ZIP" >"$WORK/last_run.txt" 2>&1 || { cat "$WORK/last_run.txt" >&2; exit 1; }
  end=$(date +%s%N)
  echo $((end - start))
}

run_ns 0 >/dev/null # warm-up: caches, the first archive in place
run_ns 1 >/dev/null
alternate "$ROUNDS" "read-back on" "run_ns 1" "read-back off" "run_ns 0"
unzip -tq "$WORK/out_1/bench.zip" >/dev/null && echo "the archive written with the read-back passes unzip -t"
echo "target: ratio on/off <= 1.25"
