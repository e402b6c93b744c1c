#!/usr/bin/env bash
# The program in the notification area, on a real X server with the trayer tray and a D-Bus
# session: the main window shows at start and about half a second later goes into the tray (not
# mapped, out of the task bar and the pager); a click on the icon shows it again; closing the
# window sends it back to the tray and the process keeps running; a right click opens the tray
# menu, whose "Exit" ends the process with status 0. When the tray goes away and a new one comes,
# the icon shows in the new one.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_X11CLOSE:?the close helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin tray

SVC=
TRAYER=
trap '[ -n "$SVC" ] && kill "$SVC" 2>/dev/null; [ -n "$TRAYER" ] && kill "$TRAYER" 2>/dev/null; e2e_cleanup' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null || true; }
out_of_taskbar() { wm_state "$1" | grep -q _NET_WM_STATE_SKIP_TASKBAR && wm_state "$1" | grep -q _NET_WM_STATE_SKIP_PAGER; }

# A desktop notification service of our own on the session bus (balloons go there).
/usr/bin/python3 "$(dirname "$0")/tray_services.py" --log "$RUN_DIR/services.jsonl" --notifications &
SVC=$!
e2e_wait_until 10 grep -q '"ready"' "$RUN_DIR/services.jsonl" 2>/dev/null || e2e_fail "the notification service did not start"

cd "$RUN_DIR"
"$TOVALIN_PROGRAM" >"$RUN_DIR/out.log" 2>&1 &
PID=$!
WID=$(e2e_main_window) || e2e_fail "no main window appeared"

# ---- shown, then in the tray ------------------------------------------------------------------
e2e_wait_until 20 e2e_mapped "$WID" || e2e_fail "the main window never showed"
shown=$(now_ms)
e2e_wait_until 10 e2e_unmapped "$WID" || e2e_fail "the main window did not go into the tray"
hidden=$(now_ms)
echo "main window $WID shown for about $((hidden - shown)) ms"
[ $((hidden - shown)) -le 3000 ] || e2e_fail "the window stayed $((hidden - shown)) ms before going into the tray"
# The listing changes when the hiding ends, after the update check that hiding runs.
e2e_wait_until 5 out_of_taskbar "$WID" || e2e_fail "the window in the tray is still listed: $(wm_state "$WID")"
kill -0 "$PID" || e2e_fail "the program ended"

ICON=
e2e_wait_until 10 e2e_tray_icon >/dev/null || e2e_fail "no icon in the tray"
ICON=$(e2e_tray_icon)
echo "icon $ICON in the tray: $(xwininfo -id "$ICON" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"
e2e_shot tray

# ---- a click on the icon shows the window -------------------------------------------------------
xdotool mousemove --window "$ICON" 8 8 click 1
e2e_wait_until 10 e2e_mapped "$WID" || e2e_fail "a click on the icon did not show the window"
out_of_taskbar "$WID" && e2e_fail "the shown window is not in the task bar: $(wm_state "$WID")"
e2e_shot shown-again

# ---- closing the window sends it to the tray ------------------------------------------------------
"$TOVALIN_X11CLOSE" "$WID"
e2e_wait_until 10 e2e_unmapped "$WID" || e2e_fail "closing did not hide the window"
e2e_wait_until 5 out_of_taskbar "$WID" || e2e_fail "the closed window is still listed: $(wm_state "$WID")"
sleep 0.3
kill -0 "$PID" || e2e_fail "closing ended the program"

# ---- the tray goes away and comes back: the icon is there again ------------------------------------
if [ -n "${TOVALIN_TRAYER_PID:-}" ]; then
  kill "$TOVALIN_TRAYER_PID"
  gone() { ! e2e_tray_icon >/dev/null; }
  e2e_wait_until 10 gone || e2e_fail "the icon stayed after the tray went away"
  sleep 1.5
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
    >/dev/null 2>&1 &
  TRAYER=$!
  e2e_wait_until 10 e2e_tray_icon >/dev/null || e2e_fail "the icon did not come back with the tray"
  ICON=$(e2e_tray_icon)
  echo "icon $ICON back in the new tray"
  kill -0 "$PID" || e2e_fail "the program ended with the tray"
fi

# ---- a right click opens the menu; "Exit" ends the program ------------------------------------------
xdotool mousemove --window "$ICON" 8 8 click 3
e2e_wait_until 10 e2e_popup_window "$WID" >/dev/null || e2e_fail "a right click opened no menu"
MENU=$(e2e_popup_window "$WID")
sleep 0.2
e2e_shot menu
e2e_exit_from_menu "$MENU" || e2e_fail "Exit from the tray menu"
echo "ok"
