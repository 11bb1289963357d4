#!/usr/bin/env bash
# Photographs every window in both languages under a virtual X server.
# The pictures land in build/screenshots/ (or $BUILD_DIR/screenshots/);
# extra arguments go to the tool, e.g. --only main_window.
#
# --desktop: the windows a person meets first on a real desktop instead, with
# a window manager (Openbox) framing them, into build/screenshots/desktop/:
# the popup stack, every page of the profile editor, a message box, the main window and the
# later windows (results, scheduler, script editor) with their frames, the
# same under a dark palette, the main window at 200 % scale on a 1280x900
# screen (the whole screen), the profile editor's pages at 200 %, and the
# built program's own windows opened by their menus and keys (program/, the
# whole screen).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
# An absolute build folder as well as one inside the checkout.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
export BUILD_DIR="$build"
cmake --build "$build" --target norvane-screenshots norvane-backup
tool="$build/tests/norvane-screenshots"

if [ "${1:-}" != "--desktop" ]; then
  out="$build/screenshots"
  mkdir -p "$out"
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    env QT_QPA_PLATFORM=xcb "$tool" --out "$out" "$@"
  exit 0
fi
shift

out="$build/screenshots/desktop"
mkdir -p "$out"
# Runs the tool under Openbox on a fresh virtual screen of the given size.
under_openbox() {
  local screen=$1
  shift
  xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
    set -u
    . scripts/window-manager.sh
    start_window_manager
    status=0
    env QT_QPA_PLATFORM=xcb "$@" || status=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit $status
  ' under_openbox "$@"
}
shots='popup_stack$,profile_,general_settings$,message_box$,yes_no_question$,dialog_ask_text$,main_window$,main_window_status_links$'
# The windows that came later: the result windows, the file operation window,
# the scheduler, the script editor and the update popups.
shots+=',sync_result_analysis$,folderzip_result$,file_operation$,scheduler_daily$,script_editor$,update_notices$'
under_openbox 1920x1080 "$tool" --out "$out" --frames --only "$shots" "$@"
under_openbox 1920x1080 "$tool" --out "$out" --frames --dark --only "$shots" "$@"
mkdir -p "$out/scale200"
under_openbox 1280x900 env QT_SCALE_FACTOR=2 "$tool" --out "$out/scale200" --screen --only 'main_window$' "$@"
# Every page of the profile editor at 200 %, framed: longer texts and the
# scale must keep every field in view.
under_openbox 1920x1080 env QT_SCALE_FACTOR=2 "$tool" --out "$out/scale200" --frames --only 'profile_,general_settings$' "$@"
# And the later start, checked on the same kind of desktop with xdotool.
scripts/desktop-later-start.sh
# The built program itself, each window opened by its menu or key, photographed
# with each open (the result windows among them), in both languages.
for language in Eng Rus; do
  bash tests/desktop/program_windows.sh "$build/src/app/norvane-backup" --language "$language" --shots "$out/program"
done
