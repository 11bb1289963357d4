#!/usr/bin/env bash
# Upload speed of the off-site stores: a 1 GiB incompressible file sent to
# OpenSSH's sshd and to Ceph's S3 gateway on the loopback address, by our
# stores and by OpenSSH's sftp (put) and s3cmd (put), alternating in one run.
# Prints every time, the medians and the ratios ours/theirs; the target is a
# ratio of at most 1.0 for both. The file is made once and kept in
# BUILD_DIR/bench-data. The machine may be shared: the load averages are
# printed with the times.
#   bench/remote_upload_bench.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/bench_common.sh
BUILD_DIR=${1:-build}
ROUNDS=${2:-1}
DRIVER="$BUILD_DIR/bench/remote_upload_bench"
bench_setup "$BUILD_DIR" remote_upload_bench "$DRIVER" sftp sshd s3cmd radosgw
INFO="$WORK/radosgw.info"
trap 'tests/remote_s3/stop-radosgw.sh "$INFO" || true; rm -rf "$WORK"' EXIT
isolate_home

DATA="$BUILD_DIR/bench-data"
FILE="$DATA/upload-1GiB.bin"
if [ ! -f "$FILE" ] || [ "$(stat -c %s "$FILE")" -ne $((1024 * 1024 * 1024)) ]; then
  mkdir -p "$DATA"
  head -c 1G /dev/urandom >"$FILE.part" && mv "$FILE.part" "$FILE"
fi
cat "$FILE" >/dev/null # both sides read it from the page cache

# Room in the gateway's in-memory store for two copies at once and the
# objects it has not collected yet.
NORVANE_S3_MEMSTORE_BYTES=$((6 * 1024 * 1024 * 1024)) tests/remote_s3/start-radosgw.sh "$INFO"
echo "load before: $(load_average)"
NORVANE_S3_INFO="$INFO" "$DRIVER" "$FILE" "$ROUNDS"
echo "load after: $(load_average)"
echo "target: ratio ours/sftp <= 1.0 and ours/s3cmd <= 1.0"
