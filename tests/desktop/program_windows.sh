#!/usr/bin/env bash
# The built desktop program as a person meets it: started on a virtual screen
# with a window manager (Openbox under Xvfb) over a small settings file with a
# sync and a folder archiving profile, each of its windows opened through its
# menu or key with xdotool and found by its title. Fails when one does not
# appear (a command that answers "not available yet" opens no window).
#
#   program_windows.sh PROGRAM [--language Eng|Rus] [--shots DIR]
#
# --shots DIR also photographs the whole screen with each window open.
set -euo pipefail

program=${1:?the desktop program}
shift
language=Eng
shots=
while [ $# -gt 0 ]; do
  case $1 in
    --language) language=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --inside) inside=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no program at $program" >&2; exit 2; }
for tool in xvfb-run openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

if [ -z "${inside:-}" ]; then
  args=("$program" --language "$language")
  [ -n "$shots" ] && args+=(--shots "$(mkdir -p "$shots" && cd "$shots" && pwd)")
  # A display number of its own from a wide range: other suites start their
  # own virtual screens at the same time, and xvfb-run -a can race them.
  exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x900x24" bash "$0" "${args[@]}" --inside
fi

# Texts of the windows and commands in the language of the settings.
if [ "$language" = Rus ]; then
  editTitle='^Изменение профиля Documents$'
  scriptTitle='^Редактор скрипта профиля Documents$'
  generalTitle='^Общие настройки приложения$'
  schedulerTitle='^Планировщик$'
  newTitle='^Новый профиль - '
else
  editTitle='^Edit profile Documents$'
  scriptTitle='^Script editor for profile Documents$'
  generalTitle='^General application settings$'
  schedulerTitle='^Scheduler$'
  newTitle='^Add new profile - '
fi

home=$(mktemp -d)
app=
wm=
finish() {
  local status=$?
  set +e
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  rm -rf "$home"
  exit $status
}
trap finish EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR

# The fixture: a few files, and the settings that name them.
data=$home/data
for file in Docs/report.pdf Docs/notes.txt Docs/2023/summary.csv Projects/alpha/plan.txt Projects/beta/list.txt; do
  mkdir -p "$(dirname "$data/$file")"
  echo "$file" >"$data/$file"
done
mkdir -p "$home/backup/Docs" "$home/backup/Projects"
echo "only in the storage" >"$home/backup/Docs/old.txt"
settings="$XDG_CONFIG_HOME/Norvane Backup"
mkdir -p "$settings"
cat >"$settings/Backup.ini" <<EOF
[Main]
Language=$language
LanguageLocal=1
ShowTrayIcon=0
AutoUpdateCheck=0
DelayedStart=0
[SyncList]
SNK202401051200001111=Documents
[SNK202401051200001111_st]
DelToRecycle=0
[SNK202401051200001111]
f1_1=$data/Docs/
f2_1=$home/backup/Docs/
[ZipFolderList]
FZP202401091200005555=Projects
[FZP202401091200005555_st]
SaveTo=$home/backup/Projects/
FolderZip=$data/Projects/
EOF

fail() {
  echo "FAILED: $*" >&2
  [ -n "$shots" ] && import -window root "$shots/$language-failure.png"
  echo "windows shown:" >&2
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $(xdotool getwindowname "$id" 2>/dev/null)" >&2
  done
  exit 1
}

# The id of the first shown window whose title matches, waiting up to ten seconds.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to ten seconds until no shown window's title matches.
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# The title as the window manager reads it from the window (xprop).
title_of() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

shot() {
  [ -n "$shots" ] || return 0
  sleep 0.3 # the last paint
  import -window root "$shots/$language-$1.png"
}

# Opens a window by running the step (a function that does what a person
# does), checks by its title that it opened, photographs it and closes it
# (Escape for a dialog, the window manager's Alt+F4 for a window). A step
# whose window does not come is tried once more, as a person would.
open_window() {
  local pattern=$1 name=$2 close=$3 step=$4 id=
  for _ in 1 2; do
    "$step" && id=$(wait_window "$pattern") && break
    id=
  done
  [ -n "$id" ] || fail "$name: no window titled $pattern"
  echo "opened $name: $(title_of "$id")"
  shot "$name"
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  xdotool key --clearmodifiers "$close"
  wait_gone "$pattern" || fail "$name: did not close"
}

. "$(dirname "$0")/../../scripts/window-manager.sh"
start_window_manager

"$program" >"$home/program.log" 2>&1 &
app=$!
main=$(wait_window '^Norvane Backup$') || fail "the main window did not open: $(cat "$home/program.log")"
focus_main() { xdotool windowactivate --sync "$main" 2>/dev/null || true; }
focus_main
# The program's shown windows, popup menus among them.
shown_count() { xdotool search --onlyvisible --classname '^norvane-backup$' 2>/dev/null | wc -l; }
# Waits up to five seconds for a popup menu beyond the given count of windows.
wait_menu() {
  for _ in $(seq 50); do
    [ "$(shown_count)" -gt "$1" ] && return 0
    sleep 0.1
  done
  echo "no menu opened" >&2
  return 1
}
# Rows are 80 pixels high: the first profile's row, then the second's.
row_y() { echo $((40 + 80 * $1)); }
select_row() {
  focus_main
  xdotool mousemove --window "$main" 300 "$(row_y "$1")" click 1
}
# The row's menu, opened with the right button, and the item so many Down
# keys below its top; the arrow keys pass over disabled items.
row_menu() {
  focus_main
  local before
  before=$(shown_count)
  xdotool mousemove --window "$main" 300 "$(row_y "$1")" click 3
  wait_menu "$before" || return 1
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
}
# The menu of a link of the status bar, clicked this many pixels left of the
# window's right edge (30 is on "Settings", 110 on "New profile", in either
# language), and the item so many Down keys below its top.
link_menu() {
  local width height before
  eval "$(xdotool getwindowgeometry --shell "$main")"
  width=$WIDTH height=$HEIGHT
  focus_main
  before=$(shown_count)
  xdotool mousemove --window "$main" $((width - $1)) $((height - 11)) click 1
  wait_menu "$before" || return 1
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
}

# An analysis of each profile from its row's menu first, so that the result
# windows have rows to show.
row_menu 0 2 || row_menu 0 2 || fail "the analysis of the sync profile"
row_menu 1 2 || row_menu 1 2 || fail "the analysis of the folder archiving profile"
sleep 1
# The sync profile's result window by its key, the folder archiving one's
# from its row's menu ("Show result": Stop is disabled while idle, Run while
# running, so three steps down either way).
step_sync_result() { select_row 0 && xdotool key F3; }
open_window '^Documents$' sync_result alt+F4 step_sync_result
step_folderzip_result() { row_menu 1 3; }
open_window '^Projects$' folderzip_result alt+F4 step_folderzip_result
# The profile editor and the script editor by their keys.
step_edit() { select_row 0 && xdotool key F2; }
open_window "$editTitle" profile_editor Escape step_edit
step_script() { select_row 0 && xdotool key F4; }
open_window "$scriptTitle" script_editor Escape step_script
# The "New profile" link's menu: a new sync profile in the editor.
step_new() { link_menu 110 1; }
open_window "$newTitle" new_profile Escape step_new
# The "Settings" link's menu: general settings, then the scheduler.
step_general() { link_menu 30 1; }
open_window "$generalTitle" general_settings Escape step_general
step_scheduler() { link_menu 30 2; }
open_window "$schedulerTitle" scheduler Escape step_scheduler
echo "every window opened from its menu or key"
