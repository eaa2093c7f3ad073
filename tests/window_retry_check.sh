#!/bin/bash
# The real-window tests try the game's start again when it ends before its
# window appears (a transient X connection failure on a loaded machine), and
# say so: the launcher's window test with a first start that fails at once.
#
#   window_retry_check.sh BUILD_DIR SOURCE_DIR
set -u

SRC=$(cd "${2:?source directory}" && pwd) || exit 1
out=$(bash "$SRC/tests/launcher_window.sh" "${1:?build directory}" "$SRC" --first-start-fails 2>&1)
rc=$?
printf '%s\n' "$out"
grep -q '^the game ended with status 255 before its window appeared (start 1 of 5)$' <<<"$out" ||
    { echo "FAIL: the failed first start was not reported"; exit 1; }
grep -q '^starting it again' <<<"$out" || { echo "FAIL: the start was not tried again"; exit 1; }
[ "$rc" -eq 0 ] && [ "$(printf '%s\n' "$out" | tail -n1)" = PASS ] ||
    { echo "FAIL: the window test did not pass after the second start ($rc)"; exit 1; }
echo "retried: PASS"
