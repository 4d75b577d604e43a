#!/usr/bin/env bash
# Starts the development server in the background and the app against it; the server stops
# when the app exits. Without a display the app runs its demo tour instead and saves a
# screenshot of every screen to $BUILD/screens.
set -euo pipefail
BUILD=${1:-build}
shift || true

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

WS_PORT=${VORN_WS_PORT:-$(free_port)}
HTTP_PORT=${VORN_HTTP_PORT:-$(free_port)}
DATA_DIR=${VORN_RUN_DATA_DIR:-$BUILD/run-data}
# The app's data is the user's only, as the app itself keeps it.
mkdir -p -m 700 "$DATA_DIR"
chmod 700 "$DATA_DIR"
# The app finds the server through the "network" section of its settings file.
python3 - "$DATA_DIR/app.cfg" "$WS_PORT" <<'PY'
import sys, re, os
path, port = sys.argv[1], sys.argv[2]
lines = open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
out, section, done = [], None, False
for line in lines:
    m = re.match(r"^\[(.+)\]$", line.strip())
    if m:
        if section == "network" and not done:
            out.append(f"port={port}"); done = True
        section = m.group(1)
    elif section == "network" and re.match(r"^(port|host|tls)\s*=", line):
        continue
    out.append(line)
if section == "network" and not done:
    out.append(f"port={port}"); done = True
if not done:
    out += ["[network]", f"port={port}"]
fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
os.fchmod(fd, 0o600)
with os.fdopen(fd, "w", encoding="utf-8") as f:
    f.write("\n".join(out) + "\n")
PY

"$BUILD/server/vorn-devserver" --port "$WS_PORT" --http-port "$HTTP_PORT" &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true' EXIT
sleep 0.5

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # A fresh data dir each tour, so it starts at the login screen.
  TOUR_DATA=$(mktemp -d)
  cp "$DATA_DIR/app.cfg" "$TOUR_DATA/app.cfg"
  # A newer version on the site, so the tour shows the update bar.
  curl -s -o /dev/null -H 'Content-Type: application/json' -d '{"version": "99.0"}' \
    "127.0.0.1:$HTTP_PORT/dev/app" || true
  echo "No display: running the demo tour; screenshots go to $BUILD/screens"
  status=0
  QT_QPA_PLATFORM=offscreen "$BUILD/vorn" --data-dir "$TOUR_DATA" --tour "$BUILD/screens" "$@" ||
    status=$?
  rm -rf "$TOUR_DATA"
  exit $status
fi
"$BUILD/vorn" --data-dir "$DATA_DIR" "$@"
