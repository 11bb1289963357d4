#!/usr/bin/env bash
# The later start on a real desktop (Openbox under Xvfb, driven by xdotool):
# the program's window, covered by another program's window, comes to the
# front and is active after the program is started again; started once more
# while in front, it stays (a bare X server has no tray to hide it into).
# Exits 1 when it does not. Run by scripts/screenshots.sh --desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/window-manager.sh
build="${BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
program="$build/src/app/norvane-backup"
[ -x "$program" ] || { echo "build the program first: $program" >&2; exit 2; }

check() {
  set -u
  local program=$1 home
  home=$(mktemp -d)
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb
  local wm
  start_window_manager
  "$program" >/dev/null 2>&1 &
  local app=$!
  for _ in $(seq 150); do xdotool search --name '^Norvane Backup$' >/dev/null 2>&1 && break; sleep 0.2; done
  sleep 1
  # The first start opens the general settings (no settings file yet).
  local settings
  settings=$(xdotool search --name 'General application settings' 2>/dev/null | head -1 || true)
  [ -n "$settings" ] && { xdotool key --window "$settings" Escape 2>/dev/null || true; sleep 1; }
  xmessage -geometry 1900x1000+0+0 "another program" >/dev/null 2>&1 &
  local other=$!
  sleep 1.5
  local before after again status=0
  before=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
  "$program" >/dev/null 2>&1
  sleep 1.5
  after=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
  "$program" >/dev/null 2>&1
  sleep 1.5
  again=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
  echo "active window: covered: '$before'; after a later start: '$after'; after another: '$again'"
  [ "$before" != "Norvane Backup" ] && [ "$after" = "Norvane Backup" ] && [ "$again" = "Norvane Backup" ] || status=1
  kill "$other" "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  rm -rf "$home"
  return $status
}
if [ "${1:-}" = "--inside" ]; then
  check "$program"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inside
fi
