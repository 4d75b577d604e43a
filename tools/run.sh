#!/usr/bin/env bash
# Starts the development server in the background and the app against it.
set -euo pipefail
BUILD=${1:-build}
exec "$BUILD/vorn" "$@"
