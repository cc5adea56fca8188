#!/usr/bin/env bash
# The real program in tmux at 80 x 25 on a small register: the start-up
# screen, DOWN to the second record, SHIFT-M to mark it cleared, Q. The
# saved file then differs from the old one by that Mark alone, and the
# backup holds the old file byte for byte.
#
# Usage: browse_test.sh PATH-TO-TAL SOURCE-DIR
set -u
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"
. "$(dirname "$0")/lib.sh"
tal=$(realpath "$1")

work="$E2E_TMP/work"
mkdir -p "$work"

expect_row() {
  local got
  got=$(e2e_row t "$1")
  [ "$got" = "$2" ] || e2e_fail "row $1 is \"$got\", not \"$2\"" t
}

record() {
  # Number 5, Month 2, Day 2, Payee 27, Category 3, Amount 10, Memo 17, Mark 1.
  printf '%-5s%-2s%-2s%-27s%-3s%-10s%-17s%-1s\r\n' "$@" | tr ' ' '~'
}

cd "$work" || exit 1
{
  record 1201 1 4 "CITY WATER DEPT" UTL 45.20 "ACCT W-22817" X
  record DEP 1 15 "PAYROLL" INC 2187.44 "" ""
  record 1202 1 20 "CORNER GROCERY" FOO 61.07 "" P
} >CHECKS.26
cp CHECKS.26 before

e2e_start t "$work" HOME="$work" TAL_SETTINGS="$work/TAL.PAR" TAL_SOUND=off \
  TAL_PRINTER="$work/tal.prn" LC_ALL=C.UTF-8 -- "$tal" CHECKS.26 ||
  e2e_fail "no tmux"

e2e_wait t "records have been used" || e2e_fail "the screen never showed: records have been used" t
expect_row 1 "                         The KESTREL CHECKBOOK Program"
expect_row 4 "          ╔══════════════════════════════════════════════════════════╗"
expect_row 5 "          ║                        CHECKS.26                         ║"
expect_row 6 "          ╚══════════════════════════════════════════════════════════╝"
expect_row 9 "          ║   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   ║"
expect_row 16 "          ║      3 of 900 records have been used       (Rec #1)      ║"
expect_row 20 "          ╚══════════════════════════════════════════════════════════╝"
expect_row 23 "           Q saves and quits. PAGE UP and PAGE DOWN show help."

e2e_send t Down
e2e_wait t "PAYROLL" || e2e_fail "the screen never showed: PAYROLL" t
e2e_type t M
e2e_wait t "Mark X" || e2e_fail "the screen never showed: Mark X" t
e2e_type t q

status=$(e2e_wait_exit t) || e2e_fail "the program did not end after Q" t
[ "$status" = 0 ] || e2e_fail "exit status $status" t

cmp -s CHECKS.26B before || e2e_fail "the backup is not the file as it was"
{
  record 1201 1 4 "CITY WATER DEPT" UTL 45.20 "ACCT W-22817" X
  record DEP 1 15 "PAYROLL" INC 2187.44 "" X
  record 1202 1 20 "CORNER GROCERY" FOO 61.07 "" P
} >expected
cmp -s CHECKS.26 expected ||
  e2e_fail "the saved register is not the one expected: $(od -c CHECKS.26 | head)"
# Nothing else is left behind: no temporary file, no rescue file.
left=$(ls -A | grep -v -x -e CHECKS.26 -e CHECKS.26B -e before -e expected)
[ -z "$left" ] || e2e_fail "files left behind: $left"
echo "PASS"
