#!/usr/bin/env bash
# The hot key while one of the program's modal windows is open, on a real X server over the
# position pattern. With the text tool's input box open, F7 and a drag grab the region: no error
# box appears and the input box still answers. With the save dialog open, the same: the overlay
# takes the drag, and the dialog then saves the new picture.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_X11SHOT:?the screenshot helper path}"
: "${TOVALIN_X11PATTERN:?the pattern helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin modal-capture

fail() {
  e2e_shot failure
  e2e_fail "$@"
}

capture_region() {  # x1 y1 x2 y2
  xdotool key F7
  e2e_wait_overlay shown
  sleep 0.3
  e2e_drag "$@"
  e2e_wait_overlay gone
}

# Windows titled "Tovalin" other than the main window: a message box or the error box.
boxes() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Tovalin$' 2>/dev/null); do
    [ "$w" != "$WID" ] && e2e_top_level "$w" && echo "$w"
  done
  true
}

# Visible top-level windows other than the main window, the overlay and the input box.
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$w" = "$WID" ] && continue
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in ScreenWindow | "Input text") continue ;; esac
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" -gt 100 ] && [ "${HEIGHT:-0}" -gt 40 ] && echo "$w"
  done
}

"$TOVALIN_X11PATTERN" root || fail "cannot put the pattern on the root window"
cd "$RUN_DIR"
mkdir saved
# Bottom left, away from the regions grabbed and from the dialogs in the middle of the screen.
e2e_start_shown 0 340
capture_region 300 40 500 190
e2e_picture_origin
echo "main window at $WX,$WY, picture at $PX,$PY"

# ---- the text tool's input box is open: F7, a drag -------------------------------------------
e2e_click_at $((WX + 174 + 37)) $((WY + 2 + 10))  # "Text"
e2e_click_at $((PX + 50)) $((PY + 50))
INPUT=$(timeout 10 xdotool search --sync --onlyvisible --name '^Input text$' | head -n1) || true
[ -n "$INPUT" ] || fail "no input box titled \"Input text\" appeared"
e2e_shot input-box
capture_region 20 20 180 120
[ -z "$(boxes)" ] || fail "an error box appeared: $(xdotool getwindowname "$(boxes | head -n1)")"
xdotool search --onlyvisible --name '^Input text$' | grep -q "^$INPUT\$" || fail "the input box is gone"
xdotool mousemove 1270 10
e2e_shot_until under-input-box check "$PX" "$PY" 160 100 20 20 || fail "the region grabbed under the input box is not in the main window"
# The box still answers.
xdotool windowactivate --sync "$INPUT" 2>/dev/null || xdotool windowfocus --sync "$INPUT" 2>/dev/null || true
sleep 0.3
xdotool type --delay 50 "Hi"
xdotool key Return
for _ in $(seq 1 100); do
  [ -z "$(xdotool search --onlyvisible --name '^Input text$' 2>/dev/null)" ] && break
  sleep 0.05
done
[ -z "$(xdotool search --onlyvisible --name '^Input text$' 2>/dev/null)" ] || fail "the input box does not answer"
[ -z "$(boxes)" ] || fail "an error box appeared after the input box closed"
# The stamp belonged to the picture the capture replaced: the new one stays clean.
e2e_shot_until after-input-box check "$PX" "$PY" 160 100 20 20 || fail "the new picture was changed"

# ---- the save dialog is open: F7, a drag, then the dialog saves ------------------------------
e2e_click_at $((WX + 500 + 37)) $((WY + 2 + 10))  # "Save Image"
DIALOG=
for _ in $(seq 1 100); do
  DIALOG=$(other_windows | head -n1)
  [ -n "$DIALOG" ] && break
  sleep 0.05
done
[ -n "$DIALOG" ] || fail "no save dialog appeared"
echo "save dialog: $(xdotool getwindowname "$DIALOG")"
sleep 0.5
capture_region 700 20 800 90
[ -z "$(boxes)" ] || fail "an error box appeared under the save dialog"
other_windows | grep -q "^$DIALOG\$" || fail "the save dialog is gone"
xdotool mousemove 1270 10
e2e_shot_until under-save-dialog check "$PX" "$PY" 100 70 700 20 || fail "the region grabbed under the save dialog is not in the main window"
xdotool windowactivate --sync "$DIALOG" 2>/dev/null || xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
sleep 0.5
e2e_answer_save_dialog "$RUN_DIR/saved/after"
e2e_wait_until 5 test -s "$RUN_DIR/saved/after.jpg" || fail "the save dialog does not answer: after.jpg was not written"
# Decoded to a file first: reading only the head of djpeg's output could end it by SIGPIPE.
djpeg -pnm "$RUN_DIR/saved/after.jpg" >"$RUN_DIR/after.ppm" || fail "djpeg cannot decode after.jpg"
[ "$(head -c 20 "$RUN_DIR/after.ppm" | tr '\n' ' ' | cut -d' ' -f1-3)" = "P6 100 70" ] ||
  fail "the saved picture is not the 100 x 70 capture"
[ -z "$(boxes)" ] || fail "an error box appeared after saving"

kill -0 "$PID" || fail "the program ended"
echo "ok"
