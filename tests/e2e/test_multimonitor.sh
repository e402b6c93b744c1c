#!/usr/bin/env bash
# Two monitors side by side with the primary one not at the desktop's origin: "left" 400 x 800 at
# (0,0) and the primary "right" 880 x 800 at (400,0). F7 lays the overlay over the primary monitor
# only; a drag there grabs the pattern under the drag; F7 twice grabs the whole primary monitor.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_X11SHOT:?the screenshot helper path}"
: "${TOVALIN_X11PATTERN:?the pattern helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin multimonitor

fail() {
  e2e_shot failure
  e2e_fail "$@"
}

command -v xrandr >/dev/null || fail "xrandr is missing"
xrandr --setmonitor left 400/100x800/200+0+0 none
xrandr --setmonitor '*right' 880/200x800/200+400+0 none
xrandr --listmonitors

"$TOVALIN_X11PATTERN" root || fail "cannot put the pattern on the root window"

cd "$RUN_DIR"
"$TOVALIN_PROGRAM" >"$RUN_DIR/out.log" 2>&1 &
PID=$!
WID=$(e2e_main_window) || true
[ -n "$WID" ] || fail "no window titled Tovalin appeared"
e2e_show_after_startup "$WID" || fail "the main window did not go into the tray and come back"
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$WID")"
echo "main window first at $X,$Y"
[ "$X" -ge 400 ] || fail "the main window was not centred on the primary monitor"
xdotool windowmove "$WID" 450 360
sleep 0.5

# ---- F7: the overlay covers the primary monitor only -------------------------------------------
xdotool key F7
e2e_wait_overlay shown
eval "$(xdotool getwindowgeometry --shell "$OVERLAY")"
echo "overlay at $X,$Y ${WIDTH}x${HEIGHT}"
[ "$X" = 400 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 880 ] && [ "$HEIGHT" = 800 ] ||
  fail "the overlay does not cover exactly the primary monitor"
e2e_shot_until overlay blended 420 40 300 300 150 c0c0c0 || fail "the overlay is not silver over the primary monitor"
"$TOVALIN_X11PATTERN" check "$REPORT/overlay.png" 0 0 400 800 0 0 || fail "the overlay covers the left monitor"

# ---- a drag from (500,100) to (700,250) on the desktop -----------------------------------------
e2e_drag 500 100 700 250
e2e_wait_overlay gone
xdotool mousemove 10 10
e2e_picture_origin
e2e_shot_until capture-drag check "$PX" "$PY" 200 150 500 100 || fail "the dragged region is not what lay under the drag"

# ---- F7 twice: the whole primary monitor -------------------------------------------------------
xdotool key F7
e2e_wait_overlay shown
sleep 0.3
xdotool key F7
e2e_wait_overlay gone
xdotool mousemove 10 10
e2e_picture_origin
e2e_shot_until capture-full check "$PX" "$PY" 300 300 400 0 || fail "the full-screen picture does not start at the primary monitor's corner"

kill -0 "$PID" || fail "the program ended"
echo "ok"
