#!/usr/bin/env bash
# Every test: the CTest suites, the sanitizer run of the suites labelled "sanitize", then a
# short smoke run of each fuzz target.
set -uo pipefail
BUILD=${1:-build}
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 300 -E 'SecretStore' || status=1
# The secret store twice: on a machine without a session bus (the settings-file path), and in a
# private session with a fresh keyring (the Secret Service path).
env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR -u DISPLAY \
  ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -R 'SecretStore' || status=1
VORN_EXPECT_KEYRING=1 "$(dirname "$0")/with_keyring.sh" \
  ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -R 'SecretStore' || status=1
# The app's suite once more, with the real Secret Service (the first run had none). One at
# a time, so no keyring answer is slowed past the store's start-up timeout.
VORN_EXPECT_KEYRING=1 "$(dirname "$0")/with_keyring.sh" \
  ctest --test-dir "$BUILD" --output-on-failure --timeout 300 -R '^shell_tests\.' || status=1
# The long user paths and the hostile-input tables again, under the sanitizers.
"$(dirname "$0")/asan.sh" || status=1
FUZZ_SECONDS=5 "$(dirname "$0")/fuzz.sh" || status=1
exit $status
