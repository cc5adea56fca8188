#!/usr/bin/env bash
# SHIFT-P in the real program prints the current check to a file printer
# (TAL_PRINTER=path) byte for byte in the delivered layout, and Q saves the
# check with its Mark "P".
#
# Usage: print_test.sh PATH-TO-TAL SOURCE-DIR
set -u
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"
. "$(dirname "$0")/lib.sh"
tal=$(realpath "$1")

dir="$E2E_TMP/work"
mkdir -p "$dir"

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

e2e_start t "$dir" TAL_SOUND=off TAL_SETTINGS="$dir/TAL.PAR" TAL_PRINTER="$dir/out.prn" \
  -- "$tal" CHECKS.89 || e2e_fail "tmux did not start"

e2e_wait t "MAIN MENU" || e2e_fail "no main menu" t
e2e_type t P
e2e_until file_size_is "$dir/out.prn" "$(stat -c %s "$dir/expected.prn")" ||
  e2e_fail "the check did not reach the printer file" t
e2e_wait t "Mark P" || e2e_fail "the record does not show the Mark P" t
cmp "$dir/out.prn" "$dir/expected.prn" || {
  od -c "$dir/out.prn" | head -40
  e2e_fail "the printed check differs" t
}

e2e_type t q
status=$(e2e_wait_exit t) || e2e_fail "tal did not end after Q" t
[ "$status" = 0 ] || e2e_fail "exit status $status" t
saved=$(head -c 67 "$dir/CHECKS.89" | tail -c 1)
[ "$saved" = P ] || e2e_fail "the saved check has Mark '$saved', not P"
cmp -s "$dir/out.prn" "$dir/expected.prn" || e2e_fail "more was printed after the check"
echo PASS
