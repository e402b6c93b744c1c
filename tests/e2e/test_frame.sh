#!/usr/bin/env bash
# The main window's own title bar under a window manager (openbox): the window asks for no
# decorations, a drag on the title bar moves it (the window manager runs the move), the minimise
# button sends it to the tray and the close button closes it to the tray. With the window manager
# gone, a drag on the title bar still moves the window (the program moves it itself).
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
. "$(dirname "$0")/lib.sh"
e2e_begin frame
cd "$RUN_DIR"

WM=
trap '[ -n "$WM" ] && kill "$WM" 2>/dev/null; e2e_cleanup' EXIT
fail() { e2e_fail "$@"; }
command -v openbox >/dev/null || fail "openbox is not installed (scripts/setup.sh installs it)"

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# Where the window is: OX, OY.
where() {
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  OX=$X
  OY=$Y
}
# moved_to X Y: the window's corner is there (give or take a pixel).
moved_to() {
  where
  [ $((OX - $1)) -ge -1 ] && [ $((OX - $1)) -le 1 ] && [ $((OY - $2)) -ge -1 ] && [ $((OY - $2)) -le 1 ]
}

openbox --sm-disable >"$RUN_DIR/openbox.log" 2>&1 &
WM=$!
e2e_wait_until 10 wm_running || fail "openbox did not start"

e2e_start_shown 100 100
e2e_client_origin
echo "main window at $X,$Y ${WIDTH}x${HEIGHT}, frame $FL/$FT"
[ "$FL" -gt 0 ] && [ "$FT" -gt "$FL" ] || fail "the window has no frame of its own"
# No decorations from the window manager: the third field of the hints (decorations) is 0.
HINTS=$(xprop -id "$WID" _MOTIF_WM_HINTS)
echo "$HINTS"
[ "$(echo "$HINTS" | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')" = 0x0 ] || fail "the window asks for decorations"
e2e_shot frame-start

# Title bar buttons, centred in the band between the top border and the client area, right to
# left: close, maximise, minimise; 26 pixels wide side by side in the skin (6-pixel borders),
# 16 pixels wide 2 apart in the classic frame.
BY=$(((FL + FT) / 2))
if [ "$FL" = 6 ]; then BW=26 GAP=0; else BW=16 GAP=2; fi
CLOSE_X=$((WIDTH - FL - GAP - BW / 2))
MIN_X=$((CLOSE_X - 2 * (BW + GAP)))

# back_from_tray WHAT: the program still runs after WHAT sent the window to the tray, and the tray
# icon brings it back.
back_from_tray() {
  kill -0 "$PID" || fail "the program ended on $1"
  e2e_show_from_tray "$WID" || fail "the tray icon did not bring the window back after $1"
  sleep 0.5
}

# drag X1 Y1 X2 Y2: press, move there in small steps (as a hand would), release.
drag() {
  local i
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
}

# ---- a drag on the title bar: the window manager moves the window ------------------------------
where
drag $((OX + 200)) $((OY + BY)) $((OX + 200 + 150)) $((OY + BY + 80))
e2e_wait_until 5 moved_to $((OX + 150)) $((OY + 80)) || fail "the title bar drag did not move the window (now at $OX,$OY)"
echo "moved to $OX,$OY"
e2e_shot frame-moved
kill -0 "$PID" || fail "the program ended"

# A click in the client area after the move still reaches the controls: the settings toggle.
e2e_client_origin
xdotool mousemove $((WX + 727)) $((WY + 43)) click 1
sleep 0.5
e2e_shot frame-settings

# ---- minimise: to the tray, and back from the icon ---------------------------------------------
where
xdotool mousemove $((OX + MIN_X)) $((OY + BY))
sleep 0.3
e2e_shot frame-min-hot
xdotool click 1
e2e_wait_until 10 e2e_unmapped "$WID" || fail "the minimise button did not take the window away"
back_from_tray minimise

# ---- close: "Close to tray" is checked, so the window goes to the tray --------------------------
where
xdotool mousemove $((OX + CLOSE_X)) $((OY + BY)) click 1
e2e_wait_until 10 e2e_unmapped "$WID" || fail "the close button did not close the window"
back_from_tray close

# ---- without a window manager the window moves itself ------------------------------------------
kill "$WM"
wait "$WM" 2>/dev/null || true
WM=
e2e_wait_until 5 e2e_mapped "$WID" || fail "the window went with the window manager"
sleep 0.5
where
drag $((OX + 200)) $((OY + BY)) $((OX + 200 - 60)) $((OY + BY + 40))
e2e_wait_until 5 moved_to $((OX - 60)) $((OY + 40)) || fail "without a window manager the drag did not move the window (now at $OX,$OY)"
e2e_shot frame-moved-alone

e2e_stop || fail "the program ended before the end"
echo "ok"
