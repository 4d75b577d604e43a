#!/usr/bin/env bash
# Runs tests/a11y/bus_test.py in a private session bus with the accessibility bus started in
# it and a private X server, so the app's accessible tree goes over the real AT-SPI bus.
#   tests/a11y/run_bus_test.sh BUILD_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:-build}" && pwd)
if [[ "${VORN_BUS_INNER:-}" != 1 ]]; then
  exec env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY VORN_BUS_INNER=1 \
    dbus-run-session -- "$0" "$BUILD"
fi
SCRATCH=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
# An X server of its own: the server picks a free display and says which, so tests running
# side by side never share one (and never take each other's keyboard focus).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$SCRATCH/display" 2>/dev/null &
PIDS+=($!)
for _ in $(seq 100); do [[ -s "$SCRATCH/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$SCRATCH/display")"
# The accessibility bus before the app, as a desktop session has it.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
PIDS+=($!)
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done
# The system's Python: pyatspi comes from Debian's python3-pyatspi. libatspi's complaints
# about the signals it refuses are counted, not shown one by one.
status=0
/usr/bin/python3 "$HERE/bus_test.py" "$BUILD" 2>"$SCRATCH/errors" || status=$?
echo "ChildrenChanged signals the client refused (\"invalid signature siis(so)\"):" \
  "$(grep -c 'invalid signature siis(so) for signal ChildrenChanged' "$SCRATCH/errors" || true)"
grep -v -e 'invalid signature' -e '^$' -e 'dbus-daemon' "$SCRATCH/errors" >&2 || true
exit $status
