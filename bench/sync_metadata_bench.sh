#!/usr/bin/env bash
# Linux metadata of sync copies: norvane-backup-cli against rsync -aHAXS on
# the same trees, in one run, three alternating rounds per case, the best
# time of each giving the ratio ours/peer.
#   bench/sync_metadata_bench.sh [BUILD_DIR]     (run as root for owners and trusted attributes)
# Cases: first sync of 20,000 small files with hard links, attributes and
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

wall() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $((end - start))
}

alternate() {
  local peer=0 ours=0 t o round
  for round in 1 2 3; do
    eval "$1"; sync
    t=$(eval "wall $2")
    if [ "$peer" -eq 0 ] || [ "$t" -lt "$peer" ]; then peer=$t; fi
    eval "$3"; sync
    o=$(eval "wall $4")
    if [ "$ours" -eq 0 ] || [ "$o" -lt "$ours" ]; then ours=$o; fi
    awk -v r="$round" -v p="$t" -v o="$o" -v l="$(load_average)" \
      'BEGIN { printf "   round %d: peer %.3f s, ours %.3f s, load %s\n", r, p / 1e9, o / 1e9, l }'
  done
  T_PEER=$peer
  T_OURS=$ours
}

report() { # name peer_ns ours_ns target
  awk -v n="$1" -v p="$2" -v o="$3" -v t="$4" \
    'BEGIN { printf "%-40s peer %7.3f s   ours %7.3f s   ratio %.2f (target %s)\n", n, p / 1e9, o / 1e9, o / p, t }'
}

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
alternate 'rm -rf "$WORK/rsync_dst"' 'rsync -aHAXS "$WORK/tree/" "$WORK/rsync_dst/"' \
  'rm -rf "$WORK/our_dst"' '"$CLI" --data-dir "$WORK/data_on" run "$UID_SYNC"'
report "first sync, links/sparse/attributes" "$T_PEER" "$T_OURS" "<= 1.0"
echo "   storage: $(du -sh "$WORK/our_dst" | cut -f1), rsync's: $(du -sh "$WORK/rsync_dst" | cut -f1)," \
  "source: $(du -sh "$WORK/tree" | cut -f1)"

# 2. Analysis with nothing to do, metadata on and off.
alternate : 'rsync -aHAXS -n "$WORK/tree/" "$WORK/our_dst/"' : '"$CLI" --data-dir "$WORK/data_on" analyse "$UID_SYNC"'
report "no-change analysis, metadata on" "$T_PEER" "$T_OURS" "within 10% of off"
RATIO_ON=$(awk -v p="$T_PEER" -v o="$T_OURS" 'BEGIN { print o / p }')
alternate : 'rsync -aHAXS -n "$WORK/tree/" "$WORK/our_dst/"' : '"$CLI" --data-dir "$WORK/data_off" analyse "$UID_SYNC"'
report "no-change analysis, metadata off" "$T_PEER" "$T_OURS" "reference"
RATIO_OFF=$(awk -v p="$T_PEER" -v o="$T_OURS" 'BEGIN { print o / p }')
awk -v a="$RATIO_ON" -v b="$RATIO_OFF" 'BEGIN { printf "ratio on / ratio off: %.3f (target <= 1.10)\n", a / b }'
