#!/usr/bin/env bash
# The X server goes away under the running program: the program ends by itself, soon, with a
# non-zero status and a message on its error output, not by a signal and without a core file.
# It runs on an X server of its own, so the shared display of the other scenarios stays up.
set -euo pipefail
: "${TOVALIN_PROGRAM:?the program path}"
. "$(dirname "$0")/lib.sh"
e2e_begin

XVFB_PID=
stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=
}
trap 'stop_xvfb; e2e_cleanup' EXIT

exec 3>"$RUN_DIR/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$RUN_DIR/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
e2e_wait_until 10 test -s "$RUN_DIR/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$RUN_DIR/display")
echo "private display $DISPLAY"
# The server answers before the program starts (another server starting beside it must not matter).
e2e_wait_until 10 xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer" >&2; cat "$RUN_DIR/xvfb.log" >&2; exit 1; }

mkdir "$RUN_DIR/work"
cd "$RUN_DIR/work"
ulimit -c unlimited 2>/dev/null || true
"$TOVALIN_PROGRAM" >"$RUN_DIR/out.log" 2>&1 &
PID=$!
if ! e2e_main_window >/dev/null; then
  echo "no window titled Tovalin appeared" >&2
  cat "$RUN_DIR/out.log" >&2 || true
  exit 1
fi
sleep 0.5
kill -0 "$PID"

stop_xvfb
program_gone() { ! kill -0 "$PID" 2>/dev/null; }
if ! e2e_wait_until 10 program_gone; then
  echo "the program still runs 10 s after the X server went away" >&2
  exit 1
fi
rc=0
wait "$PID" || rc=$?
PID=
echo "status $rc"
cat "$RUN_DIR/out.log"
if [ "$rc" = 0 ] || [ "$rc" -ge 128 ]; then
  echo "expected a non-zero exit status that is not a signal, got $rc" >&2
  exit 1
fi
if ! grep -qi 'X11\|X server\|display' "$RUN_DIR/out.log"; then
  echo "no message about the lost X server" >&2
  exit 1
fi
if ls "$RUN_DIR/work" | grep -q '^core'; then
  echo "a core file was left" >&2
  exit 1
fi
echo ok
