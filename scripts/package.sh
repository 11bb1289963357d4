#!/usr/bin/env bash
# Makes the Debian package from the build folder and checks it: lintian
# reports no errors, the menu entry and the AppStream metadata validate, the
# package holds every file it must; then installs it with apt-get (so its
# dependencies are resolved), runs both programs from the PATH and removes it.
# --no-install stops after the checks of the package file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
install_it=1
[ "${1:-}" = "--no-install" ] && install_it=0

# The build must carry Debian's hardening flags (scripts/build.sh sets them
# when it configures a build folder).
grep -q '^CMAKE_CXX_FLAGS:.*-D_FORTIFY_SOURCE' "$build/CMakeCache.txt" &&
  grep -q '^CMAKE_EXE_LINKER_FLAGS:.*-z,now' "$build/CMakeCache.txt" ||
  { echo "$build was configured without Debian's hardening flags: remove it and run scripts/build.sh"; exit 1; }
cmake --build "$build"
rm -f "$build"/norvane-backup_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/norvane-backup_*.deb)
echo "package: $deb"

desktop-file-validate desktop/norvane-backup.desktop
appstreamcli validate --no-net desktop/norvane-backup.metainfo.xml

# The texts that carry the version by hand say the package's version.
version=$(dpkg-deb -f "$deb" Version)
for page in desktop/norvane-backup.1 desktop/norvane-backup-cli.1; do
  grep -q "^\.TH .* \"Norvane Backup $version\"" "$page" || { echo "$page does not name version $version"; exit 1; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done
grep -q "<release version=\"$version\"" desktop/norvane-backup.metainfo.xml ||
  { echo "the metainfo has no release $version"; exit 1; }
head -n1 desktop/changelog | grep -qF "norvane-backup ($version)" ||
  { echo "the changelog does not start with $version"; exit 1; }
# A description line indented twice would be shown verbatim by apt.
if dpkg-deb -f "$deb" Description | tail -n +2 | grep -q '^  '; then
  echo "the package description has lines indented twice"; exit 1
fi

# Everything the package must hold.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
missing=0
for path in \
  /usr/bin/norvane-backup /usr/bin/norvane-backup-cli \
  /usr/lib/norvane-backup/norvane-backup /usr/lib/norvane-backup/norvane-backup-cli \
  /usr/lib/norvane-backup/Lang/ \
  /usr/share/applications/norvane-backup.desktop \
  /usr/share/icons/hicolor/scalable/apps/norvane-backup.svg \
  /usr/share/man/man1/norvane-backup.1.gz /usr/share/man/man1/norvane-backup-cli.1.gz \
  /usr/share/bash-completion/completions/norvane-backup-cli \
  /usr/lib/systemd/user/norvane-backup.service \
  /usr/share/metainfo/org.norvane.Backup.metainfo.xml \
  /usr/share/doc/norvane-backup/copyright /usr/share/doc/norvane-backup/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || { echo "package lacks $path"; missing=1; }
done
[ $missing = 0 ] || exit 1
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
grep -q libqt6widgets6 <<<"$depends" || { echo "the dependencies do not name Qt's widgets library"; exit 1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/user/norvane-backup.service \
  | grep -qx 'ExecStart=/usr/bin/norvane-backup-cli serve' || { echo "the unit does not start /usr/bin/norvane-backup-cli"; exit 1; }

# Errors fail; warnings and notes are shown, and so is every informational
# tag, of which those about missing hardening fail too.
report=$(lintian --tag-display-limit 0 --display-info --fail-on error "$deb") || { echo "$report"; exit 1; }
echo "$report"
if grep -q 'hardening-' <<<"$report"; then
  echo "the programs lack hardening flags"; exit 1
fi

[ $install_it = 1 ] || exit 0
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
trap '$SUDO apt-get remove -y -qq norvane-backup >/dev/null' EXIT
(cd / && norvane-backup-cli --version && env -u DISPLAY -u WAYLAND_DISPLAY norvane-backup --version)
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/norvane-backup.desktop)
program=${exec_line%% *}
command -v "$program" >/dev/null || { echo "the menu entry's program $program is not on the PATH"; exit 1; }
echo "package checks passed"
