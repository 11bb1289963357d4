#!/usr/bin/env bash
# Restore extraction: the whole version of an archive backup (the archive
# benchmark's ~300 MB corpus, level 6, written by bench/zip_bench_driver)
# restored by norvane-backup-cli into an empty folder, against "unzip -q" and
# "7zz x" extracting the same archive, in one run. A fourth step measures the
# machine's own ceiling: every entry inflated with libdeflate on two threads
# from memory, nothing written (bench/inflate_rate_driver). The programs take
# turns for ROUNDS rounds (the order rotated each round), each time printed
# with the load average; the medians give the ratios. Targets: restore time at
# most unzip's and 7zz's (ratio <= 1.0); restore rate at least 0.90 of the
# two-thread inflate rate. The machine may be shared: read the loads.
#   bench/restore_extract_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
ROUNDS=${2:-3}
CLI="$BUILD_DIR/src/cli/norvane-backup-cli"
DRIVER="$BUILD_DIR/bench/zip_bench_driver"
RATE="$BUILD_DIR/bench/inflate_rate_driver"
ensure_built "$BUILD_DIR" zip_bench_driver "$DRIVER"
ensure_built "$BUILD_DIR" inflate_rate_driver "$RATE"
bench_setup "$BUILD_DIR" norvane-backup-cli "$CLI" unzip 7zz
isolate_home
UID_ZIP=ZIP202401010000000003

CORPUS="$WORK/corpus"
make_corpus "$CORPUS"
mkdir -p "$WORK/out" "$WORK/data"
"$DRIVER" 6 0 "$WORK/out/v.zip" "$CORPUS" >/dev/null
rm -rf "$CORPUS"
ARCHIVE="$WORK/out/v.zip"
{
  printf '\xEF\xBB\xBF[ZipList]\r\n%s=Bench\r\n[%s_st]\r\nFilename=v.zip\r\nFolder=%s/\r\nFVType=1\r\nFVValue=99\r\n[%s]\r\nf_1=%s/\r\ni_1=1\r\n[%s_Fv]\r\n' \
    "$UID_ZIP" "$UID_ZIP" "$WORK/out" "$UID_ZIP" "$WORK/src" "$UID_ZIP"
  printf 'Name_0=%s\r\nDateTime_0=20240101000000\r\n' "$ARCHIVE"
} >"$WORK/data/Backup.ini"
cat "$ARCHIVE" >/dev/null
BYTES=$(unzip -Zt "$ARCHIVE" | awk '{ print $3 }')
echo "== $(date -u '+%F %T') UTC, $(nproc) cores, load: $(load_average)"
echo "archive: $(stat -c %s "$ARCHIVE") bytes, $(unzip -Z1 "$ARCHIVE" | wc -l) entries, $BYTES bytes uncompressed"

timed() { # command... -> wall nanoseconds; the target folder emptied first (not timed)
  rm -rf "$WORK/to"
  mkdir -p "$WORK/to"
  sync -f "$WORK/to" 2>/dev/null || true
  local start end
  start=$(date +%s%N)
  "$@" >"$WORK/last.txt" 2>&1 || { cat "$WORK/last.txt" >&2; exit 1; }
  end=$(date +%s%N)
  echo $((end - start))
}
run_ours() { timed "$CLI" --data-dir "$WORK/data" restore "$UID_ZIP" --to "$WORK/to"; }
run_unzip() { timed unzip -q "$ARCHIVE" -d "$WORK/to"; }
run_7zz() { timed 7zz x -y "-o$WORK/to" "$ARCHIVE"; }
run_inflate() { # nanoseconds of the inflating alone
  "$RATE" 2 "$ARCHIVE" | awk '{ printf "%d\n", $1 * 1e9 }'
}

# One restore checked against the archive before anything is timed.
run_ours >/dev/null
diff -r <(cd "$WORK/to" && find . -type f | sort) <(unzip -Z1 "$ARCHIVE" | grep -v '/$' | sed 's|^|./|' | sort) >/dev/null ||
  { echo "the restore does not hold the archive's files"; exit 1; }
mkdir -p "$WORK/check" && unzip -q "$ARCHIVE" -d "$WORK/check" && diff -r "$WORK/check" "$WORK/to" >/dev/null ||
  { echo "the restore differs from unzip's extraction"; exit 1; }
rm -rf "$WORK/check"
echo "the restore matches unzip's extraction (diff -r)"

STEPS=(ours unzip 7zz inflate)
for round in $(seq "$ROUNDS"); do
  line="round $round:"
  for ((i = 0; i < ${#STEPS[@]}; i++)); do
    step=${STEPS[$(((i + round - 1) % ${#STEPS[@]}))]}
    t=$("run_$step")
    echo "$t" >>"$WORK/times_$step"
    line+=$(printf ' %s %.3f s (load %s);' "$step" "$(echo "$t / 1000000000" | bc -l)" "$(cut -d' ' -f1 /proc/loadavg)")
  done
  echo "$line"
done
awk -v o="$(median <"$WORK/times_ours")" -v u="$(median <"$WORK/times_unzip")" -v s="$(median <"$WORK/times_7zz")" \
  -v i="$(median <"$WORK/times_inflate")" -v b="$BYTES" 'BEGIN {
  printf "median  restore %.3f s (%.1f MB/s)   unzip -q %.3f s   7zz x %.3f s   libdeflate 2 threads %.3f s (%.1f MB/s)\n",
    o / 1e9, b / o * 1e3, u / 1e9, s / 1e9, i / 1e9, b / i * 1e3
  printf "restore / unzip -q: %.3f   (target <= 1.0)\n", o / u
  printf "restore / 7zz x:    %.3f   (target <= 1.0)\n", o / s
  printf "restore rate / two-thread inflate rate: %.3f   (target >= 0.90)\n", i / o }'
echo "== load at the end: $(load_average)"
