#!/usr/bin/env bash
# Every test: the CTest suites, then a short smoke run of each fuzz target.
set -uo pipefail
BUILD=${1:-build}
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 300 || status=1
FUZZ_SECONDS=5 "$(dirname "$0")/fuzz.sh" || status=1
exit $status
