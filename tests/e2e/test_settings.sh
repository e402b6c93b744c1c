#!/usr/bin/env bash
# Settings across a restart, on a real X server with the tray: "F8" chosen in the hot-key list is
# in Settings.ini after closing to the tray and "Exit"; started again, F8 shows the overlay and F7
# does not. The autostart entry is written at start, goes at once when "Autorun" is unchecked and
# comes back with the program's path when it is checked, and desktop-file-validate accepts it.
# Flipping the language switch makes the tray menu and the help box Russian (both grow wider).
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_X11CLOSE:?the close helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin settings
cd "$RUN_DIR"

SVC=
trap '[ -n "$SVC" ] && kill "$SVC" 2>/dev/null; e2e_cleanup' EXIT

# The program in a folder with a blank in its name: the entry's Exec must quote the path.
mkdir -p "$RUN_DIR/my programs"
ln "$TOVALIN_PROGRAM" "$RUN_DIR/my programs/Tovalin" 2>/dev/null || cp "$TOVALIN_PROGRAM" "$RUN_DIR/my programs/Tovalin"
TOVALIN_PROGRAM="$RUN_DIR/my programs/Tovalin"
SETTINGS="$(dirname "$TOVALIN_PROGRAM")/Settings.ini"
ENTRY="$XDG_CONFIG_HOME/autostart/Tovalin.desktop"

overlay_visible() { [ -n "$(xdotool search --onlyvisible --name '^ScreenWindow$' 2>/dev/null | head -n1)" ]; }
overlay_gone() { ! overlay_visible; }
entry_gone() { [ ! -e "$ENTRY" ]; }
width_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "$WIDTH"; }

# Clicks at (x, y) in the main window's client area (FL, FT: its frame, from e2e_client_origin).
at() {
  xdotool mousemove --window "$WID" $(($1 + FL)) $(($2 + FT)) click 1
  sleep 0.3
}

# e2e_start_shown reports through fail.
fail() { e2e_fail "$@"; }
start_program() {
  e2e_start_shown 100 100
  e2e_client_origin
}

# The settings panel: right of it the tool bar with its button (714, 29), 28 x 29.
open_settings() { at 727 43; }
# Inside the panel, where it was designed, left of that tool bar (FormResize moves it only when the
# window's size changes).
PANEL_X=553
PANEL_Y=29
in_panel() { at $((PANEL_X + $1)) $((PANEL_Y + $2)); }

# Opens the tray menu with a right click on the icon and prints the menu window.
open_tray_menu() {
  local icon _
  icon=$(e2e_tray_icon) || e2e_fail "no icon in the tray"
  for _ in 1 2 3; do
    xdotool mousemove --window "$icon" 8 8 click 3
    e2e_wait_until 3 e2e_popup_window "$WID" >/dev/null && break
  done
  e2e_popup_window "$WID" || e2e_fail "a right click opened no menu"
}

exit_from_tray() {
  local menu
  menu=$(open_tray_menu)
  sleep 0.2
  e2e_exit_from_menu "$menu" || e2e_fail "Exit from the tray menu"
}

# Width of the tray menu, closed again with Escape.
menu_width() {
  local menu w
  menu=$(open_tray_menu)
  w=$(width_of "$menu")
  xdotool windowfocus --sync "$menu" 2>/dev/null || true
  xdotool key Escape
  e2e_wait_until 10 e2e_unmapped "$menu" || e2e_fail "the menu stayed open"
  echo "$w"
}

# Width of the help box, answered with Return.
help_width() {
  local box w
  in_panel $((96 + 28)) $((19 + 10))
  e2e_wait_until 10 e2e_popup_window "$WID" >/dev/null || e2e_fail "Help showed no box"
  box=$(e2e_popup_window "$WID")
  sleep 0.2
  w=$(width_of "$box")
  e2e_shot "help-$1"
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  e2e_wait_until 10 e2e_unmapped "$box" || e2e_fail "the help box stayed open"
  echo "$w"
}

validate_entry() {
  [ -f "$ENTRY" ] || e2e_fail "no autostart entry at $ENTRY"
  grep -qxF "Exec=\"$TOVALIN_PROGRAM\"" "$ENTRY" ||
    e2e_fail "the entry does not run $TOVALIN_PROGRAM: $(cat "$ENTRY")"
  desktop-file-validate "$ENTRY" || e2e_fail "desktop-file-validate refused the entry"
}

# ---- first run: defaults, the autostart entry, choose F8 ---------------------------------------
start_program
[ ! -e "$SETTINGS" ] || e2e_fail "a settings file before any was saved"
validate_entry
open_settings
e2e_shot panel
in_panel $((56 + 17)) $((19 + 10))   # the hot-key list drops down, F7 highlighted
sleep 0.3
xdotool key Down Return
sleep 0.3
e2e_shot f8-chosen

# Closing sends the window to the tray and saves; Exit saves again and ends the program.
"$TOVALIN_X11CLOSE" "$WID"
e2e_wait_until 10 e2e_unmapped "$WID" || e2e_fail "closing did not hide the window"
kill -0 "$PID" || e2e_fail "closing ended the program"
saved() { grep -qx 'Hotkey=4' "$SETTINGS" && grep -qx 'Autorun=1' "$SETTINGS"; }
e2e_wait_until 10 saved 2>/dev/null || e2e_fail "closing did not save F8: $(cat "$SETTINGS" 2>/dev/null)"
exit_from_tray
grep -qx 'Hotkey=4' "$SETTINGS" || e2e_fail "Settings.ini does not hold Hotkey=4: $(cat "$SETTINGS")"
echo "saved: $(tr '\n' ' ' <"$SETTINGS")"

# ---- second run: F8 is the hot key -------------------------------------------------------------
start_program
xdotool key F7
sleep 1
overlay_visible && e2e_fail "F7 showed the overlay"
xdotool key F8
e2e_wait_until 10 overlay_visible || e2e_fail "F8 did not show the overlay"
e2e_shot overlay-f8
xdotool key F8   # the second press captures the whole screen and brings the window back
e2e_wait_until 10 overlay_gone || e2e_fail "the second F8 did not end the overlay"
e2e_wait_until 10 e2e_mapped "$WID" || e2e_fail "the capture did not show the window"
sleep 0.3

# ---- autorun follows the check box at once -----------------------------------------------------
open_settings
in_panel $((114 + 10)) $((103 + 9))
e2e_wait_until 5 entry_gone || e2e_fail "unchecking Autorun left the entry"
in_panel $((114 + 10)) $((103 + 9))
e2e_wait_until 5 test -f "$ENTRY" || e2e_fail "checking Autorun did not write the entry"
validate_entry

# ---- the language switch ---------------------------------------------------------------------
english_help=$(help_width en)
english_menu=$(menu_width)
in_panel $((96 + 14)) $((48 + 10))   # a click on the thumb slides it to "RU"
sleep 0.5
e2e_shot russian
russian_help=$(help_width ru)
russian_menu=$(menu_width)
echo "help box $english_help -> $russian_help, tray menu $english_menu -> $russian_menu"
[ "$russian_help" -gt "$english_help" ] || e2e_fail "the help box did not turn Russian"
[ "$russian_menu" -gt "$english_menu" ] || e2e_fail "the tray menu did not turn Russian"
exit_from_tray
grep -qx 'Language=0' "$SETTINGS" || e2e_fail "the language was not saved: $(cat "$SETTINGS")"
echo "ok"
