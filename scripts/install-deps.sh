#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the test oracles
# need. Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev zlib1g-dev libdeflate-dev libzip-dev libgtest-dev libssl-dev
  unzip zip 7zip rsync python3 openssl xvfb xauth imagemagick openbox xdotool x11-utils
  libtsan2 ccache
  lintian desktop-file-utils appstream dpkg-dev bash-completion
)
# The archive bench's measure of two cores' deflate rate (libdeflate-gzip).
packages+=(libdeflate-tools)
# A private session bus for the tests of "Show in Explorer" (the file manager's D-Bus interface).
packages+=(dbus-daemon)
# The run history (SQLite) and the program the tests open it with.
packages+=(libsqlite3-dev sqlite3)
# Archive passwords in the system keyring; its tests run gnome-keyring-daemon on a private bus.
packages+=(qtkeychain-qt6-dev gnome-keyring)
# Linux metadata of sync copies: ACLs (libacl) and the tools that make and read
# owners, attributes, ACLs and capabilities in its tests; a FAT image for a
# storage that holds none of them.
packages+=(libacl1-dev attr acl libcap2-bin dosfstools)
# S3 storage through libcurl; its tests run Ceph's S3 gateway on a one-node
# cluster of their own.
packages+=(libcurl4-openssl-dev curl radosgw ceph-mon ceph-osd ceph-common)
# SFTP off-site copies (libssh) and the OpenSSH server their tests start on the loopback address.
packages+=(libssh-dev openssh-server openssh-client)
# The upload benchmark's peer for S3 (bench/remote_upload_bench.sh).
packages+=(s3cmd)
# --windows adds the cross compiler, zlib and GoogleTest sources for Windows
# and Wine to run the result (scripts/test-windows.sh).
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64)
fi
# --fuzz adds clang with its sanitizer and libFuzzer runtimes (scripts/fuzz.sh).
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
