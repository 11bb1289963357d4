#!/usr/bin/env bash
# Folder archiving benchmark: the corpus of bench/zip_bench.sh (~300 MB of
# headers and documentation) split into 200 subfolders of about 1.5 MB, then,
# in one run:
#   - Info-ZIP "zip -r -6" run once per subfolder (the peer),
#   - a folder archiving run of the command-line tool at level 6 over the
#     same source (every subfolder is new, so every one is archived),
#   - a second run of the tool with nothing changed.
# The three take turns for RUNS rounds (3 by default, RUNS=N in the
# environment), each round printed with the load average; the best time of
# each gives the ratios ours/zip.
#   bench/folderzip_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
RUNS=${RUNS:-3}
CLI="$BUILD_DIR/src/cli/norvane-backup-cli"
bench_setup "$BUILD_DIR" norvane-backup-cli "$CLI" zip python3
CORPUS="$WORK/corpus"
SOURCE="$WORK/source"
mkdir -p "$SOURCE" "$WORK/data"
make_corpus "$CORPUS"

# 200 subfolders of about equal size: each file, largest first, goes to the
# subfolder that holds least so far, keeping its path below it.
python3 - "$CORPUS" "$SOURCE" <<'PY'
import heapq, os, sys
corpus, source = sys.argv[1], sys.argv[2]
files = []
for root, _, names in os.walk(corpus):
    for name in names:
        path = os.path.join(root, name)
        files.append((os.path.getsize(path), os.path.relpath(path, corpus)))
files.sort(reverse=True)
heap = [(0, i) for i in range(200)]
for size, rel in files:
    filled, folder = heapq.heappop(heap)
    target = os.path.join(source, "folder%03d" % folder, rel)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    os.rename(os.path.join(corpus, rel), target)
    heapq.heappush(heap, (filled + size, folder))
PY
FOLDERS=$(find "$SOURCE" -mindepth 1 -maxdepth 1 -type d | wc -l)
echo "source: $(du -sb "$SOURCE" | cut -f1) bytes in $(find "$SOURCE" -type f | wc -l) files, $FOLDERS subfolders"
# Warm the page cache so both programs read from memory.
find "$SOURCE" -type f -exec cat {} + > /dev/null 2>&1 || true

UID_FZ=FZP202401010000001234
# A profile that has archived nothing yet, so that its run archives every subfolder.
fresh_profile() {
  rm -rf "$WORK/ours_out" && mkdir -p "$WORK/ours_out"
  printf '\xEF\xBB\xBF[ZipFolderList]\r\n%s=Bench\r\n[%s_st]\r\nFolderZip=%s/\r\nSaveTo=%s/\r\nCompression=6\r\n' \
    "$UID_FZ" "$UID_FZ" "$SOURCE" "$WORK/ours_out" > "$WORK/data/Backup.ini"
}
timed() { # command... -> seconds
  local t0 t1
  t0=$(seconds); "$@" > /dev/null; t1=$(seconds)
  echo "$t1 - $t0" | bc
}
zip_each() {
  rm -rf "$WORK/zip_out" && mkdir -p "$WORK/zip_out"
  for dir in "$SOURCE"/*/; do
    name=$(basename "$dir")
    (cd "$SOURCE" && zip -q -r -6 "$WORK/zip_out/$name.zip" "$name")
  done
}

echo "== $(date -u '+%F %T') UTC, $(nproc) cores, load: $(load_average)"
for round in $(seq "$RUNS"); do
  z=$(timed zip_each)
  fresh_profile
  o=$(timed "$CLI" --data-dir "$WORK/data" run "$UID_FZ")
  a=$(timed "$CLI" --data-dir "$WORK/data" run "$UID_FZ")
  echo "$z" >>"$WORK/zip.s"; echo "$o" >>"$WORK/ours.s"; echo "$a" >>"$WORK/again.s"
  printf '   round %d: zip %.2f s, ours %.2f s, nothing changed %.2f s, load %s\n' "$round" "$z" "$o" "$a" "$(load_average)"
done
zip_s=$(sort -n "$WORK/zip.s" | head -1)
ours_s=$(sort -n "$WORK/ours.s" | head -1)
again_s=$(sort -n "$WORK/again.s" | head -1)

archives=$(find "$WORK/ours_out" -name '*.zip' | wc -l)
[ "$archives" -eq "$FOLDERS" ] || echo "only $archives archives for $FOLDERS subfolders"
for f in "$WORK"/ours_out/*.zip; do unzip -tq "$f" >/dev/null || echo "unzip -t FAILED for $f"; done
zip_bytes=$(du -cb "$WORK"/zip_out/*.zip | tail -1 | cut -f1)
ours_bytes=$(du -cb "$WORK"/ours_out/*.zip | tail -1 | cut -f1)

printf '%-28s %10s %10s\n' step seconds ratio
printf '%-28s %10.2f %10s\n' "zip -r -6 per subfolder" "$zip_s" "1.000"
printf '%-28s %10.2f %10.3f\n' "run, every subfolder" "$ours_s" "$(echo "$ours_s / $zip_s" | bc -l)"
printf '%-28s %10.2f %10.3f\n' "run, nothing changed" "$again_s" "$(echo "$again_s / $zip_s" | bc -l)"
printf 'archive bytes: zip %d, ours %d, ratio %.4f\n' "$zip_bytes" "$ours_bytes" "$(echo "$ours_bytes / $zip_bytes" | bc -l)"
echo "== load at the end: $(load_average)"
