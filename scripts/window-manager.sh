# Sourced by the desktop checks: start_window_manager starts Openbox on the
# current X display, sets wm to its process id and returns once it has claimed
# the screen (at most ten seconds).
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  echo "the window manager did not start" >&2
  return 1
}
