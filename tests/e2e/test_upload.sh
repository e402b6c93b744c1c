#!/usr/bin/env bash
# "Send Image" on a real X server against the real web service on loopback: a region is
# captured and sent; the clipboard then holds the picture page's address, the main window has
# gone to the tray, the "Success!" balloon has reached the notification service, the service
# holds the picture, and curl of the address returns the page that shows it.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
: "${TOVALIN_SERVICE_PROGRAM:?the service path}"
: "${TOVALIN_X11SHOT:?the screenshot helper path}"
. "$(dirname "$0")/lib.sh"
e2e_begin upload

SERVICE_PID=
NOTIFY_PID=
stop_service() {
  for p in "$SERVICE_PID" "$NOTIFY_PID"; do
    if [ -n "$p" ]; then
      kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
  e2e_cleanup
}
trap stop_service EXIT

fail() {
  echo "FAIL: $*" >&2
  "$TOVALIN_X11SHOT" "$REPORT/failure.png" 2>/dev/null || true
  cat "$RUN_DIR/out.log" "$RUN_DIR/service.log" >&2 2>/dev/null || true
  exit 1
}


cd "$RUN_DIR"
mkdir data
"$TOVALIN_SERVICE_PROGRAM" --listen 127.0.0.1:0 --data "$RUN_DIR/data" >"$RUN_DIR/service.out" 2>"$RUN_DIR/service.log" &
SERVICE_PID=$!
for _ in $(seq 1 100); do
  [ -s "$RUN_DIR/service.out" ] && break
  sleep 0.05
done
BASE=$(sed -n 's/^tovalin-service listening on //p' "$RUN_DIR/service.out")
[ -n "$BASE" ] || fail "the service did not start"
echo "service at $BASE"

# Balloons go to a notification service of our own.
/usr/bin/python3 "$(dirname "$0")/tray_services.py" --log "$RUN_DIR/services.jsonl" --notifications &
NOTIFY_PID=$!
e2e_wait_until 10 grep -q '"ready"' "$RUN_DIR/services.jsonl" 2>/dev/null || fail "the notification service did not start"

e2e_start_shown 520 360 --service "$BASE"

# Capture a 300 x 200 region.
xdotool key F7
sleep 0.8
xdotool mousemove 100 100 mousedown 1
sleep 0.1
xdotool mousemove 250 200
sleep 0.1
xdotool mousemove 400 300 mouseup 1
sleep 1
e2e_wait_until 10 e2e_mapped "$WID" || fail "the main window did not come back with the capture"
e2e_client_origin

# "Send Image": the tool button left of "Save Image".
xdotool mousemove $((WX + 426 + 37)) $((WY + 2 + 10))
sleep 0.2
xdotool click 1

ADDRESS=
for _ in $(seq 1 100); do
  ADDRESS=$(xclip -o -selection clipboard 2>/dev/null || true)
  case "$ADDRESS" in "$BASE/index2.html?file="*) break ;; esac
  sleep 0.1
done
echo "clipboard: $ADDRESS"
case "$ADDRESS" in "$BASE/index2.html?file="*"&path="*) ;; *) fail "the clipboard holds no picture address" ;; esac
"$TOVALIN_X11SHOT" "$REPORT/sent.png" || true

e2e_wait_until 5 e2e_unmapped "$WID" || fail "the main window is still showing"
e2e_wait_until 5 grep -q '"summary": "Success!"' "$RUN_DIR/services.jsonl" ||
  fail "no \"Success!\" balloon reached the notification service: $(cat "$RUN_DIR/services.jsonl")"
grep '"summary": "Success!"' "$RUN_DIR/services.jsonl" | grep -q 'Url to your image has been copied to clipboard' ||
  fail "the balloon's text is not the upload's"

NAME=${ADDRESS#"$BASE/index2.html?file="}
NAME=${NAME%%&path=*}
STORED=$(find "$RUN_DIR/data" -type f -name "$NAME")
[ -n "$STORED" ] || fail "the service holds no $NAME: $(find "$RUN_DIR/data" -type f)"
head -c 3 "$STORED" | od -An -tx1 | grep -q 'ff d8 ff' || fail "$NAME is no JPEG"

PAGE=$(curl -sf -g "$ADDRESS") || fail "curl of the address failed"
echo "$PAGE" | grep -q "<img src=\"/picture?file=$NAME" || fail "the page does not show the picture: $PAGE"
IMG=$(echo "$PAGE" | sed -n 's/.*<img src="\([^"]*\)".*/\1/p' | sed 's/&amp;/\&/g')
curl -sf "$BASE$IMG" -o "$RUN_DIR/fetched.jpg" || fail "the picture cannot be fetched"
cmp -s "$RUN_DIR/fetched.jpg" "$STORED" || fail "the fetched picture differs from the stored one"
[ -z "$(ls "$RUN_DIR" | grep -E '\.jpg$' | grep -v fetched.jpg)" ] || fail "working files left: $(ls "$RUN_DIR")"
echo "uploaded $NAME"
