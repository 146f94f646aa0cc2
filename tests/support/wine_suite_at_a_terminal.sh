#!/usr/bin/env bash
# Runs Windows test cases that need a console under Wine through a
# pseudo-terminal, which Wine turns into the program's console, and passes
# only when every selected case ran and passed: a skip counts as a failure.
# Usage: wine_suite_at_a_terminal.sh WINE TESTS.exe GTEST_FILTER
set -euo pipefail
wine=$1
tests=$2
filter=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/input"
# Input stays open and empty for the whole run: keys come from the test.
timeout 100 script -qfec "\"$wine\" \"$tests\" --gtest_color=no --gtest_filter=$filter" /dev/null \
  <"$work/input" >"$work/shown" &
run=$!
exec 3>"$work/input"
set +e
wait "$run"
status=$?
set -e
exec 3>&-
plain=$(perl -pe 's/\e\[\?25[lh]//g; s/\e\[K//g; s/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\r//g' "$work/shown")
echo "$plain"
[ "$status" -eq 0 ] || { echo "FAILED: exit status $status"; exit 1; }
if grep -q '^\[  SKIPPED \]' <<<"$plain"; then
  echo "FAILED: a case was skipped although it had a console"
  exit 1
fi
grep -q '^\[  PASSED  \] [1-9]' <<<"$plain" || { echo "FAILED: no case passed"; exit 1; }
