#!/usr/bin/env bash
# The icon on a StatusNotifierItem host: with a status-notifier watcher of our own on the session
# bus, the program registers an item whose tooltip says "Tovalin" and which carries the program
# icon's picture; activating the item shows the main window from the tray, its context-menu request
# opens the tray menu, and "Exit" ends the program with status 0.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
. "$(dirname "$0")/lib.sh"
e2e_begin tray-sni

SVC=
trap '[ -n "$SVC" ] && kill "$SVC" 2>/dev/null; e2e_cleanup' EXIT

fail() {
  echo "FAIL: $*" >&2
  cat "$RUN_DIR/out.log" >&2 2>/dev/null || true
  cat "$RUN_DIR/services.jsonl" >&2 2>/dev/null || true
  exit 1
}

registered() { grep -q '"item-registered"' "$RUN_DIR/services.jsonl"; }

/usr/bin/python3 "$(dirname "$0")/tray_services.py" --log "$RUN_DIR/services.jsonl" --notifications --watcher &
SVC=$!
e2e_wait_until 10 grep -q '"ready"' "$RUN_DIR/services.jsonl" 2>/dev/null || fail "the watcher did not start"

cd "$RUN_DIR"
"$TOVALIN_PROGRAM" >"$RUN_DIR/out.log" 2>&1 &
PID=$!
WID=$(e2e_main_window) || fail "no main window appeared"
e2e_wait_until 20 registered || fail "no status-notifier item registered"
ITEM=$(grep '"item-registered"' "$RUN_DIR/services.jsonl" | head -n1)
SERVICE=$(sed -E 's/.*"service": "([^"]*)".*/\1/' <<<"$ITEM")
ITEM_PATH=$(sed -E 's/.*"path": "([^"]*)".*/\1/' <<<"$ITEM")
echo "item $SERVICE $ITEM_PATH"

prop() {
  gdbus call --session --dest "$SERVICE" --object-path "$ITEM_PATH" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
item() {
  gdbus call --session --dest "$SERVICE" --object-path "$ITEM_PATH" --method "org.kde.StatusNotifierItem.$1" 0 0 \
    >/dev/null
}

TIP=$(prop ToolTip)
grep -q "Tovalin" <<<"$TIP" || fail "the item's tooltip is not Tovalin: $TIP"
# Qt hands the host the picture scaled to the small sizes a panel shows (22 x 22 among them).
PIX=$(prop IconPixmap)
grep -q "(22, 22, \[byte" <<<"$PIX" || fail "the item has no 22 x 22 picture: ${PIX:0:200}"
echo "tooltip and picture ok"

e2e_wait_until 10 e2e_unmapped "$WID" || fail "the main window did not go into the tray"
item Activate
e2e_wait_until 10 e2e_mapped "$WID" || fail "activating the item did not show the window"

item ContextMenu
e2e_wait_until 10 e2e_popup_window "$WID" >/dev/null || fail "the item's context menu request opened no menu"
MENU=$(e2e_popup_window "$WID")
sleep 0.2
e2e_exit_from_menu "$MENU" || fail "Exit from the tray menu"
echo "ok"
