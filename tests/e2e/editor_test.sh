#!/usr/bin/env bash
# The record editor through the real program in tmux at 80 x 25: a check is
# inserted and filled in field by field, a search template finds it, and
# the register file written at Q holds the record byte for byte.
# Usage: editor_test.sh <path-to-tal> <source-dir>
set -u
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"
. "$(dirname "$0")/lib.sh"
tal=$(realpath "$1")
dir="$E2E_TMP/work"
mkdir -p "$dir"

wait_for() { e2e_wait t "$1" || e2e_fail "screen never showed: $1" t; }

# Two records: a deposit and check 204; every empty position a "~".
printf '%s\r\n' \
  'DEP~~3~1~Salary~~~~~~~~~~~~~~~~~~~~~SAL2500.00~~~~~~~~~~~~~~~~~~~~~' \
  '204~~3~2~Rent~~~~~~~~~~~~~~~~~~~~~~~RNT950.00~~~~~~~~~~~~~~~~~~~~~~' \
  >"$dir/CHECKS.26"
[ "$(wc -c <"$dir/CHECKS.26")" -eq 138 ] || e2e_fail "test register is not two records"

# The pane starts one row taller and is brought to 80 x 25 once the program
# is running, so the program also sees the size change as a resize.
e2e_start_sized t 80 26 "$dir" TAL_SETTINGS="$dir/TAL.PAR" TAL_SOUND=off \
  TAL_PRINTER="$dir/tal.prn" -- faketime '2026-03-07 12:00:00' "$tal" CHECKS.26 ||
  e2e_fail "tmux did not start"
wait_for "MAIN MENU"
e2e_resize t 80 25
e2e_send t End
# INSERT a blank record after the last one and fill it in.
e2e_send t IC
wait_for "EDITING"
e2e_send t Tab                        # Number: next sequential number 205
e2e_send t c c                        # Month and Day from the date
e2e_type t "Electric Co"
e2e_send t Enter
e2e_type t "utl"
e2e_send t Enter
# Help paging in the Amount field of a check.
e2e_send t PageDown
wait_for "ENTER to next field of this record"
e2e_send t PageDown
wait_for "to specify the check amount"
e2e_type t "45.2"
e2e_send t Enter
e2e_type t "March"
wait_for "Memo March"
e2e_capture t | grep -qF "Payee  Electric Co" || e2e_fail "payee label and text not shown" t
e2e_capture t | grep -qF "EDITING" || e2e_fail "no editing title" t
e2e_escape t
wait_for "MAIN MENU"

# A new search for a Payee beginning "elec" goes to the new record.
e2e_send t Home
e2e_send t s
wait_for "SEARCHING"
e2e_send t Enter Enter Enter
e2e_type t "elec"
e2e_escape t
wait_for "Number 205"

e2e_type t q
[ "$(e2e_wait_exit t)" = "0" ] || e2e_fail "tal did not end with status 0" t

expected="$dir/expected"
printf '%s\r\n' \
  'DEP~~3~1~Salary~~~~~~~~~~~~~~~~~~~~~SAL2500.00~~~~~~~~~~~~~~~~~~~~~' \
  '204~~3~2~Rent~~~~~~~~~~~~~~~~~~~~~~~RNT950.00~~~~~~~~~~~~~~~~~~~~~~' \
  '205~~3~7~Electric Co~~~~~~~~~~~~~~~~utl45.20~~~~~March~~~~~~~~~~~~~' \
  >"$expected"
cmp "$dir/CHECKS.26" "$expected" || {
  od -c "$dir/CHECKS.26" | tail -8 >&2
  e2e_fail "register file differs"
}
echo "PASS"
