#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a fresh, unlocked gnome-keyring, so tests
# of the secret store get a real Secret Service without touching the user's own keyring.
#   tools/with_keyring.sh ctest --test-dir build -R '^SecretStore'
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }

if [ -z "${VORN_KEYRING_SESSION:-}" ]; then
  export VORN_KEYRING_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
unset VORN_KEYRING_SESSION

# The keyring files and the daemon's sockets live in a private folder, removed afterwards.
home=$(mktemp -d -t vorn-keyring.XXXXXX)
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then
    # A test that stalled the daemon may have died before resuming it.
    kill -CONT "$daemon" 2>/dev/null || true
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -m 700 "$home/data" "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"

# A throwaway keyring gets a throwaway password: random per run, kept only in the private
# folder (for tests that lock and unlock the keyring) and removed with it.
password=$(head -c 18 /dev/urandom | base64)
(umask 077 && printf '%s' "$password" >"$home/password")
export VORN_KEYRING_PASSWORD_FILE="$home/password"
printf '%s' "$password" |
  gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/env" 2>"$home/log" &
daemon=$!
# Tests that stall the keyring (SIGSTOP/SIGCONT) find the daemon here.
export VORN_KEYRING_DAEMON_PID=$daemon

ready=""
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"; then
    ready=1
    break
  fi
  kill -0 "$daemon" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "with_keyring: gnome-keyring-daemon did not offer the Secret Service" >&2
  cat "$home/log" >&2
  exit 1
fi

# The daemon may print variables for its clients (GNOME_KEYRING_CONTROL=...); pass them on.
while IFS= read -r line; do
  case "$line" in
    [A-Z_]*=*) export "${line?}" ;;
  esac
done <"$home/env"

set +e
"$@"
status=$?
set -e
exit $status
