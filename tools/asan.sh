#!/usr/bin/env bash
# The sanitizer run: the app's libraries, the development server and the test suites labelled
# "sanitize" built with AddressSanitizer and UndefinedBehaviorSanitizer in their own build
# directory, then those suites run. Any report (a use-after-free, an overflow, a float cast out
# of range) stops the test that made it and fails the run.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-asan}
JOBS=${JOBS:-$(nproc)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_SANITIZE=address,undefined,float-cast-overflow -DVORN_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null || exit 1
cmake --build "$BUILD" -j "$JOBS" --target sanitize_suites || exit 1
export QT_QPA_PLATFORM=offscreen
# Qt itself is not instrumented and keeps caches until exit: leaks are not what this run is for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" -L sanitize --output-on-failure -j "$JOBS" --timeout 600
