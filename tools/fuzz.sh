#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS from its seed corpus.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${FUZZ_SECONDS:-60}
BUILD="$ROOT/build-fuzz"
cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
status=0
for target in "$BUILD"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$ROOT/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if ! "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=0 -artifact_prefix="$BUILD/$name-" "$work" >"$BUILD/$name.log" 2>&1; then
    echo "fuzz: $name FAILED, see $BUILD/$name.log"; tail -40 "$BUILD/$name.log"; status=1
  else
    echo "fuzz: $name clean ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$BUILD/$name.log" | tail -1; grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$BUILD/$name.log" | tail -1))"
  fi
  rm -rf "$work"
done
exit $status
