#!/usr/bin/env bash
# Installs the Debian packages given as arguments when any is missing. Fast when all are there.
set -euo pipefail
missing=()
for pkg in "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another install (a fresh machine's own updates, a second terminal) may hold the package
# locks. apt-get waits for the dpkg lock by itself (DPkg::Lock::Timeout) but not for the lists
# lock of "update", so both are waited for here first, up to LOCK_WAIT_SEC, and it says so.
LOCK_WAIT_SEC=${LOCK_WAIT_SEC:-900}
locks_free() {
  $SUDO python3 - <<'PY'
import fcntl, os, sys
for path in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock", "/var/lib/apt/lists/lock"):
    try:
        fd = os.open(path, os.O_RDWR)
    except OSError:
        continue
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        sys.exit(1)
    finally:
        os.close(fd)
PY
}
wait_for_locks() {
  local waited=0
  until locks_free; do
    [ "$waited" -eq 0 ] &&
      echo "setup: another package install holds the apt lock; waiting (at most ${LOCK_WAIT_SEC} s)"
    if [ "$waited" -ge "$LOCK_WAIT_SEC" ]; then
      echo "setup: the apt lock was not released within ${LOCK_WAIT_SEC} s" >&2
      exit 1
    fi
    sleep 2
    waited=$((waited + 2))
  done
}
WAIT=(-o "DPkg::Lock::Timeout=$LOCK_WAIT_SEC")
wait_for_locks
$SUDO apt-get "${WAIT[@]}" update -q
wait_for_locks
$SUDO apt-get "${WAIT[@]}" install -y -q --no-install-recommends "${missing[@]}"
