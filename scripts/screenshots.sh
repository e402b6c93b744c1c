#!/usr/bin/env bash
# Pictures of the program in its dark skin for the documentation, taken on a private Xvfb display:
# the main window with a capture, the main window with the settings panel open, the tray menu, the
# text input box and a message box. Once under a window manager (openbox) into docs/images/, once
# without one into docs/images/no-wm/. Builds what it needs first (into build/ or $BUILD_DIR).
# Usage: scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build}

if [ "${1:-}" != --inside ]; then
  BUILD_TARGET=Tovalin bash scripts/build.sh
  cmake --build "$BUILD_DIR" --target e2e_x11shot
  export TOVALIN_PROGRAM=$ROOT/$BUILD_DIR/src/Tovalin/tovalin
  export TOVALIN_X11SHOT=$ROOT/$BUILD_DIR/tests/e2e/e2e_x11shot
  [ -x "$TOVALIN_PROGRAM" ] || TOVALIN_PROGRAM=$(find "$ROOT/$BUILD_DIR" -type f -name tovalin -perm -u+x | head -n1)
  mkdir -p docs/images/no-wm
  bash tests/e2e/run_x11.sh bash "$0" --inside wm "$ROOT/docs/images"
  bash tests/e2e/run_x11.sh bash "$0" --inside none "$ROOT/docs/images/no-wm"
  echo "screenshots: docs/images/*.png, docs/images/no-wm/*.png"
  exit 0
fi

# ---- on the private display -----------------------------------------------------------------------
MODE=$2
OUT=$3
export TOVALIN_E2E_REPORT
TOVALIN_E2E_REPORT=$(mktemp -d)
. "$ROOT/tests/e2e/lib.sh"
e2e_begin
WM=
HELPERS=()
trap '[ -n "$WM" ] && kill "$WM" 2>/dev/null; for p in "${HELPERS[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$TOVALIN_E2E_REPORT"; e2e_cleanup' EXIT
fail() { e2e_fail "$@"; }

# A shown window of the program other than the main window, the overlay and the tray icon (a
# window manager reparents windows, so the tray icon is told by its size).
popup() {
  local w
  for w in $(xdotool search --classname '^Tovalin$' 2>/dev/null); do
    [ "$w" = "$WID" ] && continue
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = ScreenWindow ] && continue
    e2e_mapped "$w" || continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" -gt 64 ] || continue
    echo "$w"
    return 0
  done
  return 1
}

# shot NAME X Y W H: that part of the screen into OUT/NAME.png.
shot() { "$TOVALIN_X11SHOT" "$OUT/$1.png" "$2" "$3" "$4" "$5" || fail "screenshot $1"; }
# shot_window NAME WINDOW: the window, a few pixels of what lies around it included.
shot_window() {
  xdotool windowfocus --sync "$2" 2>/dev/null || true
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$2")"
  shot "$1" $((X - 8)) $((Y - 8)) $((WIDTH + 16)) $((HEIGHT + 16))
}

if [ "$MODE" = wm ]; then
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  openbox --sm-disable >/dev/null 2>&1 &
  WM=$!
  e2e_wait_until 10 wm_running || fail "openbox did not start"
fi

# Something on the screen to capture: a blue desktop with a clock and the X logo.
xsetroot -solid '#35608a'
xclock -geometry 160x160+60+80 -update 1 >/dev/null 2>&1 &
HELPERS+=($!)
xlogo -geometry 160x160+240+80 >/dev/null 2>&1 &
HELPERS+=($!)
sleep 1

cd "$RUN_DIR"
e2e_start_shown 460 150

# ---- the main window with a capture ---------------------------------------------------------------
xdotool key F7
e2e_wait_overlay shown
e2e_drag 40 60 420 260
e2e_wait_overlay gone
e2e_wait_until 10 e2e_mapped "$WID" || fail "the capture did not bring the main window back"
xdotool windowmove "$WID" 460 150
xdotool mousemove 5 795
sleep 1
shot_window main-window "$WID"

# ---- the settings panel and the help message box ----------------------------------------------------
e2e_client_origin
xdotool mousemove $((WX + 727)) $((WY + 43)) click 1
xdotool mousemove 5 795
sleep 0.8
shot_window main-settings "$WID"
# "Help" in the panel, which lies where it was designed, left of the settings button.
xdotool mousemove $((WX + 553 + 96 + 28)) $((WY + 29 + 19 + 10)) click 1
e2e_wait_until 10 popup >/dev/null || fail "Help showed no box"
BOX=$(popup)
sleep 0.8
shot_window message-box "$BOX"
xdotool key Return
box_gone() { ! e2e_mapped "$BOX"; }
e2e_wait_until 10 box_gone || fail "the message box did not close"
sleep 0.3
xdotool mousemove $((WX + 727)) $((WY + 43)) click 1
sleep 0.5

# ---- the text input box -------------------------------------------------------------------------------
e2e_picture_origin
xdotool mousemove $((WX + 174 + 37)) $((WY + 2 + 10)) click 1
sleep 0.3
xdotool mousemove $((PX + 120)) $((PY + 90)) click 1
e2e_wait_until 10 popup >/dev/null || fail "the Text tool showed no input box"
BOX=$(popup)
sleep 0.5
xdotool type --delay 50 "Look here"
sleep 0.5
shot_window input-box "$BOX"
xdotool key Escape
sleep 0.5

# ---- the tray menu ------------------------------------------------------------------------------------
ICON=$(e2e_tray_icon) || fail "no icon in the tray"
xdotool mousemove --window "$ICON" 8 8 click 3
e2e_wait_until 10 popup >/dev/null || fail "a right click opened no menu"
MENU=$(popup)
xdotool mousemove --window "$MENU" 40 8
sleep 0.8
shot_window tray-menu "$MENU"
e2e_exit_from_menu "$MENU" || fail "Exit did not end the program"
