#!/usr/bin/env bash
# The desktop's notification service goes away and comes back while the program runs in the tray.
# Each hiding of the main window runs the update check, which fails here (nothing listens at the
# service address) and shows its "Error" balloon: first through the notification service, then,
# with the service gone, as the program's own balloon at the tray icon (a click dismisses it), and
# through the service again once a new one has started; a service replaced between two balloons
# is never asked to close a notification of its predecessor. The program never ends on the way; at
# the end "Exit" from the tray menu ends it with status 0.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_X11CLOSE:?the close helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin notification-service

SVC=
trap '[ -n "$SVC" ] && kill "$SVC" 2>/dev/null; e2e_cleanup' EXIT

error_balloons() { grep -c '"summary": "Error"' "$1" 2>/dev/null || true; }
more_error_balloons() { [ "$(error_balloons "$1")" -gt "$2" ]; }

start_notifications() {
  /usr/bin/python3 "$(dirname "$0")/tray_services.py" --log "$1" --notifications &
  SVC=$!
  e2e_wait_until 10 grep -q '"ready"' "$1" 2>/dev/null || e2e_fail "the notification service did not start"
}

# Shows the main window from the tray and closes it again, which runs an update check.
show_and_hide() {
  local icon
  echo "show and hide: $1"
  e2e_wait_until 10 e2e_tray_icon >/dev/null || e2e_fail "no icon in the tray"
  icon=$(e2e_tray_icon)
  # Two clicks on the icon within the double-click time would make a double click.
  sleep 0.6
  xdotool mousemove --window "$icon" 8 8 click 1
  e2e_wait_until 10 e2e_mapped "$WID" || e2e_fail "a click on the icon did not show the window"
  "$TOVALIN_X11CLOSE" "$WID"
  e2e_wait_until 10 e2e_unmapped "$WID" || e2e_fail "closing did not hide the window"
}

FIRST="$RUN_DIR/first.jsonl"
SECOND="$RUN_DIR/second.jsonl"
start_notifications "$FIRST"

# Nothing listens on port 1: every update check fails at once.
export TOVALIN_SERVICE_URL=http://127.0.0.1:1
cd "$RUN_DIR"
"$TOVALIN_PROGRAM" >"$RUN_DIR/out.log" 2>&1 &
PID=$!
WID=$(e2e_main_window) || e2e_fail "no main window appeared"
e2e_wait_until 20 e2e_mapped "$WID" || e2e_fail "the main window never showed"
e2e_wait_until 10 e2e_unmapped "$WID" || e2e_fail "the main window did not go into the tray"

# ---- with the service: the start-up check's balloon goes there ---------------------------------
e2e_wait_until 10 more_error_balloons "$FIRST" 0 ||
  e2e_fail "the start-up check's balloon did not reach the notification service: $(cat "$FIRST")"
grep '"summary": "Error"' "$FIRST" | grep -q 'Error while checking updates.' || e2e_fail "not the check's balloon"
echo "balloon through the notification service"

# ---- the service goes away: the program's own balloon ------------------------------------------
kill "$SVC"
wait "$SVC" 2>/dev/null || true
SVC=
sent=$(error_balloons "$FIRST")
show_and_hide "without a service"
e2e_wait_until 10 e2e_popup_window "$WID" >/dev/null ||
  e2e_fail "no balloon of the program's own showed with the notification service gone"
TIP=$(e2e_popup_window "$WID")
e2e_shot own-balloon
echo "own balloon $TIP: $(xwininfo -id "$TIP" | grep -E 'Width|Height' | tr -s ' ' | tr '\n' ' ')"
[ "$(error_balloons "$FIRST")" = "$sent" ] || e2e_fail "a balloon went to the stopped service"
kill -0 "$PID" || e2e_fail "the program ended with the notification service"
xdotool mousemove --window "$TIP" 10 10 click 1
e2e_wait_until 10 e2e_unmapped "$TIP" || e2e_fail "a click did not dismiss the program's own balloon"

# ---- a new service comes: balloons go there again ----------------------------------------------
start_notifications "$SECOND"
show_and_hide "with a new service"
e2e_wait_until 10 more_error_balloons "$SECOND" 0 ||
  e2e_fail "the balloon did not reach the new notification service: $(cat "$SECOND")"
if e2e_popup_window "$WID" >/dev/null; then e2e_fail "the program's own balloon showed beside the service's"; fi
echo "balloon through the new notification service"
kill -0 "$PID" || e2e_fail "the program ended"

# ---- the service is replaced between two balloons: the new one is asked only about its own ------
THIRD="$RUN_DIR/third.jsonl"
kill "$SVC"
wait "$SVC" 2>/dev/null || true
start_notifications "$THIRD"
show_and_hide "with a replacing service"
e2e_wait_until 10 more_error_balloons "$THIRD" 0 ||
  e2e_fail "the balloon did not reach the replacing notification service: $(cat "$THIRD")"
if grep -q '"close-request"' "$THIRD"; then
  e2e_fail "the replacing service was asked to close a notification it never showed: $(cat "$THIRD")"
fi
echo "balloon through the replacing notification service"

# ---- "Exit" from the tray menu ends the program with status 0 -----------------------------------
ICON=$(e2e_tray_icon) || e2e_fail "no icon in the tray"
xdotool mousemove --window "$ICON" 8 8 click 3
e2e_wait_until 10 e2e_popup_window "$WID" >/dev/null || e2e_fail "a right click opened no menu"
MENU=$(e2e_popup_window "$WID")
sleep 0.2
e2e_exit_from_menu "$MENU" || e2e_fail "Exit from the tray menu"
echo "ok"
