#!/usr/bin/env bash
# Configures (once) and builds the project with Ninja into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache: paths relative to the checkout, so that another clone (CI) hits the same cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD_DIR=${BUILD_DIR:-build}
# ccache (added by the install script) makes a rebuild of an unchanged tree
# nearly free, which keeps CI on a clean clone short.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Debian's hardening flags (fortify, stack protector, relro, bindnow): the
# package is made from this build. The file-prefix map is left out, as it
# names the checkout and would keep ccache from sharing results between clones.
if [ ! -f "$BUILD_DIR/build.ninja" ] && command -v dpkg-buildflags >/dev/null 2>&1; then
  flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow dpkg-buildflags --get "$1" | sed 's/-ffile-prefix-map=[^ ]*//g'; }
  export CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)"
  export LDFLAGS="$(flags LDFLAGS)"
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
fi
cmake --build "$BUILD_DIR"
