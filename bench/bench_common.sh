# Pieces shared by the benchmark scripts; sourced, never run.

# ensure_built BUILD_DIR TARGET BINARY: builds TARGET (without the windows)
# when BINARY is not there yet.
ensure_built() {
  if [ ! -x "$3" ]; then
    cmake -S . -B "$1" -G Ninja -DNORVANE_BUILD_GUI=OFF >/dev/null
    ninja -C "$1" "$2"
  fi
}

# make_corpus DIR: about 300 MB of headers (small text files) and
# documentation (text plus many .gz files), regular files only, in DIR.
make_corpus() {
  mkdir -p "$1"
  cp -r /usr/include "$1/include" 2>/dev/null || true
  cp -r /usr/share/doc "$1/doc" 2>/dev/null || true
  # Links would be stored differently by the programs compared: keep regular files only.
  find "$1" -type l -delete
  local limit=$((300 * 1024 * 1024)) size
  size=$(du -sb "$1" | cut -f1)
  if [ "$size" -gt "$limit" ]; then
    # Trim the largest files until the corpus is about 300 MB.
    find "$1" -type f -printf '%s %p\n' | sort -rn | while read -r s p; do
      [ "$size" -le "$limit" ] && break
      rm -f "$p"; size=$((size - s))
    done
  fi
}

# bench_setup BUILD_DIR TARGET BINARY TOOL...: TARGET built when BINARY is
# missing, each peer TOOL present (else the script ends), and a fresh WORK
# folder that goes when the script ends.
bench_setup() {
  ensure_built "$1" "$2" "$3"
  shift 3
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
  done
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
}

# write_profile SRC DST DATA: a Backup.ini in folder DATA with one sync
# profile (UID $UID_SYNC, deleting for good) from SRC to DST.
write_profile() {
  mkdir -p "$3"
  printf '\xEF\xBB\xBF[SyncList]\r\n%s=Bench\r\n[%s_st]\r\nDelToRecycle=0\r\nSkipHiddenSystem=0\r\nAutoMode=0\r\n[%s]\r\nf1_1=%s/\r\nf2_1=%s/\r\n' \
    "$UID_SYNC" "$UID_SYNC" "$UID_SYNC" "$1" "$2" >"$3/Backup.ini"
}

seconds() { date +%s.%N; }

# isolate_home: HOME and the XDG folders inside $WORK, so no run touches the
# real home folder.
isolate_home() {
  export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
}

# median: the median of the numbers on stdin, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# alternate ROUNDS LABEL_A CMD_A LABEL_B CMD_B: runs the two commands (each
# prints its own wall nanoseconds) in turns, A first in odd rounds and B first
# in even ones, so that a drift of a shared machine's load falls on both
# alike. Prints each time with the load average, the load before and after,
# and the two medians with the ratio A/B.
alternate() {
  local rounds=$1 la=$2 ca=$3 lb=$4 cb=$5 round t which
  : >"$WORK/times_a"
  : >"$WORK/times_b"
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for round in $(seq 1 "$rounds"); do
    for which in $([ $((round % 2)) -eq 1 ] && echo "a b" || echo "b a"); do
      if [ "$which" = a ]; then t=$(eval "$ca"); else t=$(eval "$cb"); fi
      echo "$t" >>"$WORK/times_$which"
      printf 'round %d  %-20s %8.3f s   (load %s)\n' "$round" "$([ "$which" = a ] && echo "$la" || echo "$lb")" \
        "$(echo "$t / 1000000000" | bc -l)" "$(cut -d' ' -f1 /proc/loadavg)"
    done
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  awk -v a="$(median <"$WORK/times_a")" -v b="$(median <"$WORK/times_b")" -v la="$la" -v lb="$lb" 'BEGIN {
    printf "median  %s %.3f s   %s %.3f s   ratio %.3f\n", la, a / 1e9, lb, b / 1e9, a / b }'
}

# The load average over 1, 5 and 15 minutes, printed beside every figure:
# on a shared machine it tells how far the wall times can be trusted.
load_average() { cut -d' ' -f1-3 /proc/loadavg; }
