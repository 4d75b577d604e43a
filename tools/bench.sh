#!/usr/bin/env bash
# Runs every benchmark executable of a Release build; each ends with its summary lines.
set -euo pipefail
BUILD=${1:-build-release}
export QT_QPA_PLATFORM=offscreen
for bench in "$BUILD"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue  # skips the automoc folders
  echo "== $(basename "$bench")"
  "$bench"
done
