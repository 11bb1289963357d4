#!/usr/bin/env bash
# Stops the cluster that start-radosgw.sh started and removes its state.
set -uo pipefail
info_file=${1:?usage: stop-radosgw.sh INFO_FILE}
[ -f "$info_file" ] || exit 0
# shellcheck disable=SC1090
. "$info_file"
state=${NORVANE_S3_STATE:?}
case $state in */norvane-radosgw.*) ;; *) echo "refusing to clean $state" >&2; exit 1 ;; esac
pids=()
for f in "$state"/run/*.pid; do
  [ -f "$f" ] && pids+=("$(cat "$f")")
done
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
for pid in "${pids[@]}"; do
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -9 "$pid" 2>/dev/null
done
rm -rf "$state" "$info_file"
