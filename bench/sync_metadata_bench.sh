#!/usr/bin/env bash
# Linux metadata of sync copies: norvane-backup-cli against rsync -aHAXS on
# the same trees, in one run, three alternating rounds per case, the best
# time of each giving the ratio ours/peer.
#   bench/sync_metadata_bench.sh [BUILD_DIR]     (run as root for owners and trusted attributes)
# Cases (the common alternate: rounds in turns, medians): first sync of 20,000 small files with hard links, attributes and
# 16 sparse files of 1 GiB holding 1 MiB each (rsync -aHAXS; target <= 1.0);
# the analysis with no changes, with the metadata part on and off, each
# against rsync -aHAXS -n (target: the ratio with metadata within 10% of the
# ratio without).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
CLI="$BUILD_DIR/src/cli/norvane-backup-cli"
bench_setup "$BUILD_DIR" norvane-backup-cli "$CLI" rsync setfattr truncate
isolate_home
UID_SYNC=SNK202401010000000002

# $2 small files over $3 folders under $1; every 4th file gets a second name
# in another folder, every 10th a user attribute; plus 16 sparse files.
make_tree() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys
root, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def folder(f):
    return os.path.join(root, "g%03d" % (f // 100), "s%02d" % ((f // 10) % 10), "d%d" % (f % 10))
for f in range(folders):
    os.makedirs(folder(f), exist_ok=True)
for i in range(files):
    path = os.path.join(folder(i % folders), "file%06d.txt" % i)
    with open(path, "wb") as out:
        out.write((b"line %d of a small file\n" % i) * (1 + i % 40))
    if i % 4 == 0:
        os.link(path, os.path.join(folder((i + 7) % folders), "link%06d.txt" % i))
    if i % 10 == 0:
        os.setxattr(path, "user.tag", b"value %d" % i)
os.makedirs(os.path.join(root, "images"), exist_ok=True)
for n in range(16):
    with open(os.path.join(root, "images", "disk%02d.img" % n), "wb") as out:
        out.truncate(1 << 30)
        for k in range(16):
            out.seek(k * (1 << 26) + 4096 * n)
            out.write(os.urandom(1 << 16))
PY
}

# Wall nanoseconds of a command (output discarded).
ns() { local s; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; echo $(($(date +%s%N) - s)); }
# The median ratio ours/peer of the last alternate call (ours is its "a").
last_ratio() { awk -v a="$(median <"$WORK/times_a")" -v b="$(median <"$WORK/times_b")" 'BEGIN { print a / b }'; }

# profile DATA KEEP: the profile over the tree, with KeepMetadata=KEEP.
profile() {
  write_profile "$WORK/tree" "$WORK/our_dst" "$1"
  [ "$2" = 1 ] || perl -0pi -e 's/AutoMode=0\r\n/AutoMode=0\r\nKeepMetadata=0\r\n/' "$1/Backup.ini"
}

echo "== $(date -u '+%F %T') UTC, $(nproc) cores, load: $(load_average), user $(id -un)"
echo "== building the tree in $WORK"
make_tree "$WORK/tree" 20000 4000
profile "$WORK/data_on" 1
profile "$WORK/data_off" 0

# 1. First sync into an empty storage folder.
echo "-- first sync, links/sparse/attributes (target: ratio <= 1.0)"
alternate 3 ours 'rm -rf "$WORK/our_dst"; sync; ns "$CLI" --data-dir "$WORK/data_on" run "$UID_SYNC"' \
  rsync 'rm -rf "$WORK/rsync_dst"; sync; ns rsync -aHAXS "$WORK/tree/" "$WORK/rsync_dst/"'
echo "   storage: $(du -sh "$WORK/our_dst" | cut -f1), rsync's: $(du -sh "$WORK/rsync_dst" | cut -f1)," \
  "source: $(du -sh "$WORK/tree" | cut -f1)"

# 2. Analysis with nothing to do, metadata on and off.
echo "-- no-change analysis, metadata on"
alternate 5 ours 'ns "$CLI" --data-dir "$WORK/data_on" analyse "$UID_SYNC"' \
  rsync 'ns rsync -aHAXS -n "$WORK/tree/" "$WORK/our_dst/"'
RATIO_ON=$(last_ratio)
echo "-- no-change analysis, metadata off (today's reference)"
alternate 5 ours 'ns "$CLI" --data-dir "$WORK/data_off" analyse "$UID_SYNC"' \
  rsync 'ns rsync -aHAXS -n "$WORK/tree/" "$WORK/our_dst/"'
RATIO_OFF=$(last_ratio)
awk -v a="$RATIO_ON" -v b="$RATIO_OFF" 'BEGIN { printf "ratio with metadata / ratio without: %.3f (target <= 1.10)\n", a / b }'
