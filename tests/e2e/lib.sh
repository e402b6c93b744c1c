# Shared by the end-to-end scenarios: source it after `set -euo pipefail`, then call
# e2e_begin REPORT_SUBDIR. It makes REPORT (the screenshot folder) and RUN_DIR (the program's
# working directory), and stops the program started into PID when the scenario ends.

# The folder of these scripts, for their Python helpers (ppm.py).
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export E2E_DIR

# Each run gets a program folder and a configuration folder of its own, so the settings file and
# the autostart entry the program writes neither come from nor go to the build or the user:
# TOVALIN_PROGRAM becomes a link in RUN_DIR/program, XDG_CONFIG_HOME is RUN_DIR/config.
e2e_begin() {
  REPORT=${TOVALIN_E2E_REPORT:-${TOVALIN_BUILD_DIR:-.}/e2e-report}${1:+/$1}
  mkdir -p "$REPORT"
  RUN_DIR=$(mktemp -d)
  PID=
  trap e2e_cleanup EXIT
  export XDG_CONFIG_HOME="$RUN_DIR/config"
  mkdir -p "$XDG_CONFIG_HOME"
  if [ -n "${TOVALIN_PROGRAM:-}" ]; then
    mkdir -p "$RUN_DIR/program"
    ln "$TOVALIN_PROGRAM" "$RUN_DIR/program/Tovalin" 2>/dev/null || cp "$TOVALIN_PROGRAM" "$RUN_DIR/program/Tovalin"
    TOVALIN_PROGRAM="$RUN_DIR/program/Tovalin"
  fi
}

# Ends the scenario as failed, with the reason and the program's output (RUN_DIR/out.log).
e2e_fail() {
  echo "FAIL: $*" >&2
  cat "$RUN_DIR/out.log" >&2 2>/dev/null || true
  exit 1
}

# A screenshot of the display into REPORT/NAME.png; a failed one is only noted.
e2e_shot() { [ -z "${TOVALIN_X11SHOT:-}" ] || "$TOVALIN_X11SHOT" "$REPORT/$1.png" || echo "screenshot $1 failed" >&2; }

e2e_cleanup() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    kill "$PID" 2>/dev/null || true
    sleep 0.5
    kill -9 "$PID" 2>/dev/null || true
  fi
  rm -rf "$RUN_DIR"
}

# The main window's client area is 741 x 419; its window adds the frame the program draws itself:
# borders of FL pixels left, right and below, FT pixels above (title bar included).
E2E_CLIENT_W=741
E2E_CLIENT_H=419

# Whether WIDTH x HEIGHT is the main window's client area inside a frame of its own.
e2e_main_size() {
  local fl=$(((${WIDTH:-0} - E2E_CLIENT_W) / 2))
  [ "$fl" -ge 0 ] && [ "$fl" -le 20 ] && [ $((WIDTH - 2 * fl)) = "$E2E_CLIENT_W" ] &&
    [ $((HEIGHT - E2E_CLIENT_H - fl)) -ge "$fl" ] && [ $((HEIGHT - E2E_CLIENT_H - fl)) -le 60 ]
}

# Prints the main window (titled Tovalin, of the main window's size, shown or in the tray) once
# it exists.
e2e_main_window() {
  local w _
  for _ in $(seq 1 200); do
    for w in $(xdotool search --name '^Tovalin$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
      if e2e_main_size; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# The main window WID's outer corner (X, Y), its frame (FL, FT) and its client area's corner
# (WX, WY) on the screen.
e2e_client_origin() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  FL=$(((WIDTH - E2E_CLIENT_W) / 2))
  FT=$((HEIGHT - E2E_CLIENT_H - FL))
  WX=$((X + FL))
  WY=$((Y + FT))
}

# Stops the program started into PID with SIGTERM and waits for it; fails when it had ended.
e2e_stop() {
  local _
  kill -0 "$PID" 2>/dev/null || return 1
  kill -TERM "$PID"
  for _ in $(seq 1 50); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  wait "$PID" 2>/dev/null || true
  PID=
}

# Whether the window is mapped, and whether it is a top-level window (not an icon in the tray).
e2e_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
e2e_unmapped() { ! e2e_mapped "$1"; }
e2e_top_level() { xwininfo -children -id "$1" 2>/dev/null | grep -q 'Parent window id: .*(the root window)'; }

# The program's icon: a small mapped window of the program docked in the tray.
e2e_tray_icon() {
  local w
  for w in $(xdotool search --classname '^Tovalin$' 2>/dev/null); do
    e2e_top_level "$w" && continue
    e2e_mapped "$w" || continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    if [ "${WIDTH:-0}" -le 64 ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# Clicks the tray icon until the main window $1 is shown again. The tray may still be docking the
# icon when the window has just gone (the icon window is then replaced), so a click that brings
# nothing back is tried again on the icon as it is then, each try past the double-click time of
# the one before.
e2e_show_from_tray() {
  local icon _
  for _ in 1 2 3 4 5; do
    e2e_wait_until 10 e2e_tray_icon >/dev/null || return 1
    icon=$(e2e_tray_icon) || continue
    xdotool mousemove --window "$icon" 8 8 click 1 || continue
    e2e_wait_until 2 e2e_mapped "$1" && return 0
  done
  return 1
}

# Waits until the start-up routine has put the main window WID into the tray, then shows it again
# with a click on the tray icon, as a user would before working with it.
e2e_show_after_startup() {
  e2e_wait_until 5 e2e_unmapped "$1" || return 1
  e2e_show_from_tray "$1"
}

# e2e_wait_until SECONDS COMMAND...: runs the command every 20 ms until it succeeds.
e2e_wait_until() {
  local limit=$(($1 * 50)) _
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.02
  done
  return 1
}

# Answers the focused save dialog with the name $1. The field starts with the last name selected,
# so typing replaces it; slowly, for the field's completer, which pops up while the folder's
# entries load.
e2e_answer_save_dialog() {
  xdotool key ctrl+a
  sleep 0.1
  xdotool type --delay 120 "$1"
  sleep 0.8
  xdotool key Return
}

# A mapped top-level window of the program other than the main window $1 and the overlay.
e2e_popup_window() {
  local w
  for w in $(xdotool search --classname '^Tovalin$' 2>/dev/null); do
    [ "$w" = "$1" ] && continue
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = ScreenWindow ] && continue
    e2e_top_level "$w" && e2e_mapped "$w" || continue
    echo "$w"
    return 0
  done
  return 1
}

# Picks "Exit", the second of the tray menu's two items, in the open menu window $1; then the
# program started into PID must end with status 0 (prints why not and fails otherwise).
e2e_exit_from_menu() {
  local rc _
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "menu $1 at $X,$Y ${WIDTH}x${HEIGHT}"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 4))
  sleep 0.1
  xdotool click 1
  for _ in $(seq 1 100); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$PID" 2>/dev/null; then
    echo "Exit did not end the program" >&2
    return 1
  fi
  set +e
  wait "$PID"
  rc=$?
  set -e
  PID=
  [ "$rc" = 0 ] || echo "the program ended with status $rc" >&2
  [ "$rc" = 0 ]
}

# e2e_start_shown X Y [ARGS...]: starts the program with ARGS into PID (output in
# $RUN_DIR/out.log), waits for its main window WID to go into the tray at start-up, shows it again
# from the icon and moves it to (X, Y). Needs the scenario's fail.
e2e_start_shown() {
  local x=$1 y=$2
  shift 2
  "$TOVALIN_PROGRAM" "$@" >"$RUN_DIR/out.log" 2>&1 &
  PID=$!
  WID=$(e2e_main_window) || true
  [ -n "$WID" ] || fail "no window titled Tovalin appeared"
  # The window can exist before it is first mapped; its trip to the tray starts after that.
  e2e_wait_until 20 e2e_mapped "$WID" || fail "the main window never showed"
  e2e_show_after_startup "$WID" || fail "the main window did not go into the tray and come back"
  sleep 0.3
  xdotool windowmove "$WID" "$x" "$y"
  sleep 0.5
}

# ---- capture helpers: the overlay, the main window's picture, the position pattern -----------

# The visible overlay window, or nothing.
e2e_overlay() { xdotool search --onlyvisible --name '^ScreenWindow$' 2>/dev/null | head -n1; }

# e2e_wait_overlay shown|gone: waits up to five seconds (after "gone", half a second more for the
# main window to repaint); sets OVERLAY. Needs the scenario's fail.
e2e_wait_overlay() {
  local _
  for _ in $(seq 1 100); do
    OVERLAY=$(e2e_overlay) || true
    if [ "$1" = shown ]; then
      [ -n "$OVERLAY" ] && return 0
    elif [ -z "$OVERLAY" ]; then
      sleep 0.5
      return 0
    fi
    sleep 0.05
  done
  fail "the overlay is not $1"
}

# e2e_drag X1 Y1 X2 Y2: press, move through the midpoint, release.
e2e_drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2))
  sleep 0.1
  xdotool mousemove "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
}

# e2e_click_at X Y: a left click there, with time for the program to answer.
e2e_click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool click 1
  sleep 0.3
}

# The main window WID's client corner (WX, WY) and its picture's (PX, PY): Image1 at the scroll
# panel's top-left inside its 2-pixel border, below the 29-pixel tool bar.
e2e_picture_origin() {
  e2e_client_origin
  PX=$((WX + 2))
  PY=$((WY + 29 + 2))
}

# e2e_shot_until NAME MODE ARGS...: screenshots until the pattern helper's check (MODE check or
# blended, see x11pattern.cpp) passes, at most for about five seconds; the program may still paint.
e2e_shot_until() {
  local name=$1 mode=$2 _
  shift 2
  for _ in $(seq 1 20); do
    "$TOVALIN_X11SHOT" "$REPORT/$name.png" || fail "screenshot $name"
    "$TOVALIN_X11PATTERN" "$mode" "$REPORT/$name.png" "$@" 2>"$RUN_DIR/check.err" && return 0
    sleep 0.25
  done
  cat "$RUN_DIR/check.err" >&2
  return 1
}
