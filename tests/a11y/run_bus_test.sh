#!/usr/bin/env bash
# Runs tests/a11y/bus_test.py in a private session bus with the accessibility bus started in
# it and a private X server, so the app's accessible tree goes over the real AT-SPI bus.
#   tests/a11y/run_bus_test.sh BUILD_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
if [[ "${VORN_BUS_INNER:-}" != 1 ]]; then
  exec env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY VORN_BUS_INNER=1 \
    dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$BUILD"
fi
# The accessibility bus before the app, as a desktop session has it.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
LAUNCHER=$!
trap 'kill "$LAUNCHER" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
# The system's Python: pyatspi comes from Debian's python3-pyatspi. libatspi's complaints
# about the signals it refuses are counted, not shown one by one.
ERRORS=$(mktemp)
status=0
/usr/bin/python3 "$HERE/bus_test.py" "$BUILD" 2>"$ERRORS" || status=$?
echo "ChildrenChanged signals the client refused (\"invalid signature siis(so)\"):" \
  "$(grep -c 'invalid signature siis(so) for signal ChildrenChanged' "$ERRORS" || true)"
grep -v -e 'invalid signature' -e '^$' -e 'dbus-daemon' "$ERRORS" >&2 || true
rm -f "$ERRORS"
exit $status
