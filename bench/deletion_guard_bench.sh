#!/usr/bin/env bash
# Cost of the mass-deletion guard on a sync run: 20,000 small files in 4,000
# folders, the storage folder in step but for 2,000 stray files (under the
# guard's share) that each run deletes; the same profile with the guard on
# (the default) and off (MassDeletePercent=0), alternating in one run. Prints
# every time, the medians and the ratio on/off, with the load averages, as the
# machine may be shared. The guard should cost nothing measurable: a ratio
# within the spread of the times.
#   bench/deletion_guard_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
ROUNDS=${2:-7}
CLI="$BUILD_DIR/src/cli/norvane-backup-cli"
bench_setup "$BUILD_DIR" norvane-backup-cli "$CLI" python3
isolate_home
UID_SYNC=SNK202401010000000001

python3 - "$WORK/src" "$WORK/strays" <<'PY'
import os, sys
src, strays = sys.argv[1], sys.argv[2]
for root, count, name in ((src, 20000, "f%05d.txt"), (strays, 2000, "stray%05d.txt")):
    for i in range(count):
        d = os.path.join(root, "g%02d" % (i % 40), "d%03d" % (i % 4000))
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, name % i), "wb") as out:
            out.write(b"line of a small file\n" * (1 + i % 20))
PY

# guard_profile SHARE: in $WORK/data_SHARE the sync profile of $WORK/src into
# $WORK/dst_SHARE, deleting for good, with the guard's share SHARE (0: off).
guard_profile() {
  mkdir -p "$WORK/data_$1"
  printf '\xEF\xBB\xBF[SyncList]\r\n%s=Bench\r\n[%s_st]\r\nDelToRecycle=0\r\nSkipHiddenSystem=0\r\nAutoMode=0\r\nMassDeletePercent=%s\r\n[%s]\r\nf1_1=%s/\r\nf2_1=%s/\r\n' \
    "$UID_SYNC" "$UID_SYNC" "$1" "$UID_SYNC" "$WORK/src" "$WORK/dst_$1" >"$WORK/data_$1/Backup.ini"
}
guard_profile 50
guard_profile 0

run_ns() { # SHARE -> wall nanoseconds of one run; the strays are put back first, untimed
  cp -r "$WORK/strays/." "$WORK/dst_$1/"
  sync
  local start end
  start=$(date +%s%N)
  "$CLI" --data-dir "$WORK/data_$1" run "$UID_SYNC" >"$WORK/last_run.txt" 2>&1 || { cat "$WORK/last_run.txt" >&2; exit 1; }
  end=$(date +%s%N)
  echo $((end - start))
}

"$CLI" --data-dir "$WORK/data_50" run "$UID_SYNC" >/dev/null
"$CLI" --data-dir "$WORK/data_0" run "$UID_SYNC" >/dev/null
alternate "$ROUNDS" "guard on" "run_ns 50" "guard off" "run_ns 0"
diff -r -x .norvane-backup-storage "$WORK/src" "$WORK/dst_50" >/dev/null && echo "guarded run: storage equals source (diff -r)"
