#!/usr/bin/env bash
# Starts a single-node Ceph cluster (one monitor, one OSD in memory) and its
# S3 gateway on the loopback address, with a test user; all state in a new
# temporary folder. Writes the server's address and keys as shell
# assignments to the file named by $1, which stop-radosgw.sh reads back.
set -euo pipefail

info_file=${1:?usage: start-radosgw.sh INFO_FILE}
here=$(cd "$(dirname "$0")" && pwd)
# A cluster left by a run that was killed goes first.
"$here/stop-radosgw.sh" "$info_file"

# What the start is doing, so that a failure names the step it stopped at.
step() { echo "$1" >"$step_file"; }
# Runs the command every half second until it succeeds or the seconds pass.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.5
  done
}

start_once() {
  state=$(mktemp -d "${TMPDIR:-/tmp}/norvane-radosgw.XXXXXX")
  conf=$state/ceph.conf

  free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
  }
  mon_port=$(free_port)
  rgw_port=$(free_port)
  fsid=$(python3 -c 'import uuid; print(uuid.uuid4())')

  # Written first so that a failed start can still be stopped and cleaned away.
  cat > "$info_file" <<INFO
NORVANE_S3_STATE='$state'
NORVANE_S3_ENDPOINT='http://127.0.0.1:$rgw_port'
NORVANE_S3_REGION='us-east-1'
NORVANE_S3_ACCESS_KEY='NORVANETESTKEY0000001'
NORVANE_S3_SECRET='norvane-test-secret-0000000000000000000001'
INFO

  cat > "$conf" <<CONF
[global]
fsid = $fsid
mon host = v2:127.0.0.1:$mon_port
ms bind msgr1 = false
client mount timeout = 60
run dir = $state/run
admin socket = $state/run/\$name.asok
pid file = $state/run/\$name.pid
log file = $state/log/\$name.log
keyring = $state/keyring
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
mon allow pool size one = true
mon allow pool delete = true
osd crush chooseleaf type = 0
mon warn on pool no redundancy = false
[mon]
mon data = $state/mon/\$name
# The monitor refuses to start (exit 28) on a disk with 5% or less free;
# this throwaway cluster keeps next to nothing there.
mon data avail crit = 0
mon data avail warn = 0
[osd]
osd data = $state/osd/\$name
osd objectstore = memstore
memstore device bytes = ${NORVANE_S3_MEMSTORE_BYTES:-2147483648}
osd journal size = 0
[client]
rgw frontends = beast endpoint=127.0.0.1:$rgw_port
rgw data = $state/rgw
rgw dns name = 127.0.0.1
rgw multipart min part size = 5242880
CONF
  mkdir -p "$state/run" "$state/log" "$state/mon/mon.a" "$state/osd/osd.0" "$state/rgw"

  # One keyring for every daemon and client of this throwaway cluster.
  key() { ceph-authtool "$state/keyring" "$@" >/dev/null; }
  key --create-keyring --gen-key -n mon. --cap mon 'allow *'
  key --gen-key -n client.admin --cap mon 'allow *' --cap osd 'allow *' --cap mgr 'allow *'
  key --gen-key -n osd.0 --cap mon 'allow profile osd' --cap osd 'allow *' --cap mgr 'allow profile osd'
  key --gen-key -n client.rgw.test --cap mon 'allow rw' --cap osd 'allow rwx'
  step "the monitor"
  monmaptool --create --fsid "$fsid" --addv a "[v2:127.0.0.1:$mon_port]" "$state/monmap" >/dev/null
  ceph-mon -c "$conf" -i a --mkfs --monmap "$state/monmap" --keyring "$state/keyring"
  ceph-mon -c "$conf" -i a </dev/null >/dev/null 2>>"$state/log/start.log"

  step "the storage daemon"
  c() { timeout 60 ceph -c "$conf" "$@"; }
  osd_uuid=$(python3 -c 'import uuid; print(uuid.uuid4())')
  osd_id=$(c osd new "$osd_uuid")
  ceph-osd -c "$conf" -i "$osd_id" --mkfs --osd-uuid "$osd_uuid" 2>>"$state/log/mkfs.log"
  ceph-osd -c "$conf" -i "$osd_id" </dev/null >/dev/null 2>>"$state/log/start.log"

  step "the storage daemon to come up"
  wait_for 120 bash -c "timeout 30 ceph -c '$conf' osd stat 2>/dev/null | grep -q '1 up'"

  radosgw -c "$conf" -n client.rgw.test </dev/null >/dev/null 2>>"$state/log/start.log"
  step "the S3 gateway to answer"
  wait_for 180 curl -s -o /dev/null "http://127.0.0.1:$rgw_port/"

  step "the test user"
  timeout 60 radosgw-admin -c "$conf" user create --uid=norvane-test --display-name="Norvane test" \
    --access-key=NORVANETESTKEY0000001 --secret-key=norvane-test-secret-0000000000000000000001 >/dev/null
}

# A start can fail on a loaded machine (a daemon slow to come up, a port
# taken between choosing and binding it); each attempt is a new cluster on
# new ports, and a failed one is shown and cleaned away before the next.
step_file=$(mktemp)
trap 'rm -f "$step_file"' EXIT
for attempt in 1 2 3; do
  step "the cluster's files"
  set +e
  (set -e; start_once)
  status=$?
  set -e
  [ "$status" -eq 0 ] && exit 0
  echo "attempt $attempt: the Ceph S3 gateway did not start; it stopped at $(cat "$step_file") (exit $status)" >&2
  if [ -f "$info_file" ]; then
    . "$info_file"
    for log in "$NORVANE_S3_STATE"/log/*.log; do
      [ -s "$log" ] || continue
      echo "--- last lines of $(basename "$log")" >&2
      tail -n 15 "$log" >&2
    done
  fi
  "$here/stop-radosgw.sh" "$info_file"
done
exit 1
