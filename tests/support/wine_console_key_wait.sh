#!/usr/bin/env bash
# The key wait of the Windows build as a person meets it under Wine: through a
# pseudo-terminal, which Wine turns into the program's console, the tool shows
# its usage text, then the command processor's "PAUSE" prompt, keeps waiting
# while no key comes, and ends with status 0 after one key (no Enter).
# Usage: wine_console_key_wait.sh WINE TOOL.exe PRINT_CONSOLE_TEXT.exe
# (the last prints the expected banner and usage text).
set -euo pipefail
wine=$1
tool=$2
text_printer=$3

work=$(mktemp -d)
script_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$script_pid" ] && kill -0 "$script_pid" 2>/dev/null; then
    kill "$script_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# Wine's console draws on the terminal with cursor controls and moves the
# cursor over each blank: turn that back into plain lines.
screen() {
  perl -pe 's/\e\[\?25[lh]//g; s/\e\[K//g; s/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\r//g' shown.raw
}

fail() {
  echo "FAILED: $1"
  echo "--- the terminal showed:"
  screen
  exit 1
}

mkfifo keys
# script(1) gives the tool a terminal; -e returns the tool's exit status.
script -qfec "\"$wine\" \"$tool\"" /dev/null <keys >shown.raw &
script_pid=$!
exec 3>keys # held open: no key, no end of input

for _ in $(seq 300); do
  grep -q 'Press any key' <(screen) && break
  kill -0 "$script_pid" 2>/dev/null || fail "the tool ended before the prompt"
  sleep 0.1
done
grep -q 'Press any key' <(screen) || fail "no prompt within 30 seconds"

sleep 1
kill -0 "$script_pid" 2>/dev/null || fail "the tool did not wait for a key"

printf 'x' >&3
status=
for _ in $(seq 200); do
  if ! kill -0 "$script_pid" 2>/dev/null; then
    set +e
    wait "$script_pid"
    status=$?
    set -e
    break
  fi
  sleep 0.1
done
[ -n "$status" ] || fail "the tool still waits 20 seconds after a key"
[ "$status" -eq 0 ] || fail "exit status $status after the key, not 0"

# The x keeps the text's closing blank line, which $(...) would drop.
expected=$("$wine" "$text_printer" </dev/null; echo x)
expected=${expected%x}
shown=$(screen)
before_prompt=${shown%%Press any key*}
[ "$before_prompt" = "$expected" ] || fail "the text before the prompt differs from the usage text"
echo "usage text, then the PAUSE prompt; waited; one key ended the run with status 0"
