#!/usr/bin/env bash
# Finding a file across the versions of an archive backup: 20 versions of
# 100,000 entries each (made with Python's zipfile, stored, a few entries
# changing from version to version), searched by norvane-backup-cli find for
# one name, against listing every version's central directory with unzip -Z1
# and grep in the same run. Best of ROUNDS; the target is a find under 2 s.
# The machine may be shared: the load averages are printed with the times.
#   bench/restore_search_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
ROUNDS=${2:-3}
CLI="$BUILD_DIR/src/cli/norvane-backup-cli"
bench_setup "$BUILD_DIR" norvane-backup-cli "$CLI" unzip
isolate_home
UID_ZIP=ZIP202401010000000002
VERSIONS=20
ENTRIES=100000

mkdir -p "$WORK/data" "$WORK/out"
python3 - "$WORK/out" "$VERSIONS" "$ENTRIES" <<'PY'
import sys, zipfile
out, versions, entries = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for v in range(versions):
    with zipfile.ZipFile(f"{out}/v{v:02d}.zip", "w", zipfile.ZIP_STORED) as z:
        for i in range(entries):
            # One entry in a thousand changes in every version.
            data = f"{v}" if i % 1000 == 0 else ""
            z.writestr(zipfile.ZipInfo(f"dir{i // 1000:03d}/file{i:06d}.txt", (2024, 1, 1 + v, 0, 0, 0)), data)
PY
{
  printf '\xEF\xBB\xBF[ZipList]\r\n%s=Bench\r\n[%s_st]\r\nFilename=v.zip\r\nFolder=%s/\r\nFVType=1\r\nFVValue=99\r\n[%s]\r\nf_1=%s/\r\ni_1=1\r\n[%s_Fv]\r\n' \
    "$UID_ZIP" "$UID_ZIP" "$WORK/out" "$UID_ZIP" "$WORK/src" "$UID_ZIP"
  for ((v = 0; v < VERSIONS; v++)); do
    printf 'Name_%d=%s/v%02d.zip\r\nDateTime_%d=202401%02d000000\r\n' "$v" "$WORK/out" "$v" "$v" $((v + 1))
  done
} >"$WORK/data/Backup.ini"

best_ns() { # command... -> the best wall nanoseconds of ROUNDS runs
  local best=0 start end i
  for ((i = 0; i < ROUNDS; i++)); do
    start=$(date +%s%N)
    "$@" >"$WORK/last.txt" 2>&1 || { cat "$WORK/last.txt" >&2; exit 1; }
    end=$(date +%s%N)
    if ((best == 0 || end - start < best)); then best=$((end - start)); fi
  done
  echo "$best"
}
peer() { for f in "$WORK"/out/v*.zip; do unzip -Z1 "$f"; done | grep -c 'file054321' >/dev/null; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
find_ns=$(best_ns "$CLI" --data-dir "$WORK/data" find "$UID_ZIP" 'file054321.txt')
grep -c $'^\t' "$WORK/last.txt" | xargs echo "versions holding the file:"
peer_ns=$(best_ns peer)
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v f="$find_ns" -v p="$peer_ns" 'BEGIN {
  printf "find across 20 x 100,000 entries: %.3f s (target < 2 s)\n", f / 1e9
  printf "unzip -Z1 of every version + grep: %.3f s\n", p / 1e9
  printf "ratio find / unzip: %.2f\n", f / p }'
