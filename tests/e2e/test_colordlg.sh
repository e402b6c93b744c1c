#!/usr/bin/env bash
# The colour dialog on a real X server. The colour button opens the dialog "Color"; a click on the
# main palette's blue cell and OK make the button blue, and a line drawn then is blue in the JPEG
# saved through the file dialog. Then, with the position pattern on the desktop, the screen picker
# of a new dialog takes the colour of a desktop pixel into the preview.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_X11SHOT:?the screenshot helper path}"
: "${TOVALIN_X11PATTERN:?the pattern helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin colordlg

fail() {
  e2e_shot failure
  e2e_fail "$@"
}

# Waits for the colour dialog and sets DLG, DX, DY (its client origin: inside the frame the program
# draws around every window, as wide as the main window's, FL and FT from e2e_client_origin).
open_dialog() {
  e2e_click_at $((WX + 299 + 11)) $((WY + 2 + 10))  # the colour button
  DLG=$(timeout 10 xdotool search --sync --onlyvisible --name '^Color$' | head -n1) || true
  [ -n "$DLG" ] || fail "no window titled \"Color\" appeared"
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  DX=$((X + FL))
  DY=$((Y + FT))
  echo "dialog $DLG at $DX,$DY ${WIDTH}x${HEIGHT}"
  [ "$WIDTH" -ge 530 ] || fail "the dialog does not open at full width"
  sleep 0.5
}

wait_dialog_gone() {
  for _ in $(seq 1 100); do
    [ -z "$(xdotool search --onlyvisible --name '^Color$' 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "the colour dialog did not close"
}

cd "$RUN_DIR"
mkdir saved
e2e_start_shown 20 20

# ---- a capture of the plain desktop to draw on ---------------------------------------------------
xdotool key F7
e2e_wait_overlay shown
sleep 0.3
e2e_drag 100 100 400 300
e2e_wait_overlay gone
e2e_picture_origin

# ---- pick the main palette's blue cell ("0000FF", row 2, column 1) and OK -------------------------
open_dialog
e2e_shot dialog
e2e_click_at $((DX + 1 + 6 + 10)) $((DY + 21 + 33 + 10))
e2e_shot blue-picked
e2e_click_at $((DX + 7 + 34)) $((DY + 352 + 12))  # OK
wait_dialog_gone
xdotool mousemove 10 790
sleep 0.4
e2e_shot button-blue

# ---- a line with the new colour, saved as JPEG -----------------------------------------------------
e2e_click_at $((WX + 91 + 37)) $((WY + 2 + 10))  # "Line"
e2e_drag $((PX + 20)) $((PY + 30)) $((PX + 200)) $((PY + 120))
xdotool mousemove 10 790
sleep 0.3
e2e_click_at $((WX + 500 + 37)) $((WY + 2 + 10))  # "Save Image"
SAVE=
for _ in $(seq 1 100); do
  SAVE=$(e2e_popup_window "$WID") && break
  sleep 0.05
done
[ -n "$SAVE" ] || fail "no save dialog appeared"
xdotool windowactivate --sync "$SAVE" 2>/dev/null || xdotool windowfocus --sync "$SAVE" 2>/dev/null || true
sleep 0.5
e2e_shot save-dialog
e2e_answer_save_dialog "$RUN_DIR/saved/line"
e2e_wait_until 5 test -s "$RUN_DIR/saved/line.jpg" || fail "line.jpg was not written"
sleep 0.3
cp "$RUN_DIR/saved/line.jpg" "$REPORT/line.jpg"
djpeg -pnm "$RUN_DIR/saved/line.jpg" >"$RUN_DIR/line.ppm" || fail "djpeg cannot decode line.jpg"
python3 - "$RUN_DIR/line.ppm" <<'EOF' || fail "the saved picture does not show a blue line"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from ppm import load
w, h, px = load(sys.argv[1])
def blue(p):
    return p[2] > 190 and p[0] < 70 and p[1] < 70
assert (w, h) == (300, 200), (w, h)
# The line from (20,30) to (200,120): y = 30 + (x - 20) / 2.
for x in range(40, 200, 20):
    y = 30 + (x - 20) // 2
    assert any(blue(px(x, y + d)) for d in (-1, 0, 1)), ("no blue at", x, y, px(x, y))
for x, y in ((20, 120), (200, 30), (280, 190)):
    assert not blue(px(x, y)), ("blue off the line at", x, y, px(x, y))
print("the blue line is there")
EOF

# ---- the screen picker takes a desktop pixel ---------------------------------------------------
"$TOVALIN_X11PATTERN" root || fail "cannot put the pattern on the root window"
sleep 0.3
open_dialog
e2e_click_at $((DX + 20 + 18)) $((DY + 308 + 16))  # the picker button
PICK=
for _ in $(seq 1 100); do
  for w in $(xdotool search --onlyvisible --classname '^Tovalin$' 2>/dev/null); do
    [ "$w" = "$WID" ] || [ "$w" = "$DLG" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" = 1280 ] && [ "${HEIGHT:-0}" = 800 ] && PICK=$w
  done
  [ -n "$PICK" ] && break
  sleep 0.05
done
[ -n "$PICK" ] || fail "the picker window did not cover the screen"
sleep 0.5
# A desktop pixel away from the program's windows: the pattern there is (1200 mod 256, 700 mod
# 256, 4 + 16 * 2).
xdotool mousemove 1190 690
sleep 0.2
xdotool mousemove 1200 700
sleep 0.3
e2e_shot picker
xdotool click 1
for _ in $(seq 1 100); do
  xdotool getwindowname "$PICK" >/dev/null 2>&1 && e2e_mapped "$PICK" || break
  sleep 0.05
done
e2e_mapped "$PICK" && fail "the picker window did not close"
xdotool mousemove 10 790
# The preview inside its frame shows the pattern's pixel at (1200, 700).
e2e_shot_until picked check $((DX + 234 + 60)) $((DY + 276 + 30)) 1 1 1200 700 ||
  fail "the preview does not show the desktop pixel"
e2e_click_at $((DX + 77 + 34)) $((DY + 352 + 12))  # Cancel
wait_dialog_gone

kill -0 "$PID" || fail "the program ended"
echo "ok"
