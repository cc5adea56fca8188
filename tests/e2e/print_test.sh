#!/usr/bin/env bash
# SHIFT-P in the real program prints the current check to a file printer
# (TAL_PRINTER=path) byte for byte in the delivered layout, and Q saves the
# check with its Mark "P".
#
# Usage: print_test.sh PATH-TO-TAL SOURCE-DIR
set -u
tal=$(realpath "$1")

dir=$(mktemp -d)
sock="tal-print-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -L "$sock" capture-pane -p 2>/dev/null
  exit 1
}

# Waits up to five seconds for a command to succeed.
wait_for() {
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
screen_has() { tmux -L "$sock" capture-pane -p 2>/dev/null | grep -q "$1"; }
file_size_is() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -eq "$2" ]; }

# One register record in file form: each field padded with "~".
pad() {
  local s=$1
  while [ ${#s} -lt "$2" ]; do s="$s~"; done
  printf '%s' "$s"
}
record="$(pad 101 5)$(pad 9 2)$(pad 25 2)$(pad 'ELECTRIC CO' 27)$(pad UTL 3)$(pad 45.20 10)"
record="$record$(pad 'ACCT 1234' 17)$(pad '' 1)"
printf '%s\r\n' "$record" >"$dir/CHECKS.89"

# The check as the delivered layout places it, the year from the extension.
sp() { printf '%*s' "$1" ''; }
{
  printf '\n\n\n%s101\r' "$(sp 39)"
  printf '\n\n%sSeptember 25th,  89\r' "$(sp 35)"
  printf '\n\n%sELECTRIC CO\r' "$(sp 4)"
  printf '%s45.20\r' "$(sp 44)"
  printf '\n\n%s-- Forty-five & 20/100s --\r' "$(sp 4)"
  printf '\n\n\n\n%sACCT 1234\r' "$(sp 4)"
  printf '\n\n\n\n'
} >"$dir/expected.prn"

tmux -L "$sock" new-session -d -x 80 -y 25 \
  "cd '$dir' && env TAL_SOUND=off TAL_SETTINGS='$dir/TAL.PAR' TAL_PRINTER='$dir/out.prn' \
   '$tal' CHECKS.89; echo \$? >'$dir/status'; sleep 30" ||
  fail "tmux did not start"

wait_for screen_has "MAIN MENU" || fail "no main menu"
tmux -L "$sock" send-keys P
wait_for file_size_is "$dir/out.prn" "$(stat -c %s "$dir/expected.prn")" ||
  fail "the check did not reach the printer file"
wait_for screen_has "Mark P" || fail "the record does not show the Mark P"
cmp "$dir/out.prn" "$dir/expected.prn" || {
  od -c "$dir/out.prn" | head -40
  fail "the printed check differs"
}

tmux -L "$sock" send-keys q
wait_for test -s "$dir/status" || fail "tal did not end after Q"
[ "$(cat "$dir/status")" = 0 ] || fail "exit status $(cat "$dir/status")"
saved=$(head -c 67 "$dir/CHECKS.89" | tail -c 1)
[ "$saved" = P ] || fail "the saved check has Mark '$saved', not P"
cmp -s "$dir/out.prn" "$dir/expected.prn" || fail "more was printed after the check"
echo PASS
