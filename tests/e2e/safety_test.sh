#!/usr/bin/env bash
# The ways back and the terminal size, on the real program in tmux:
#   - an 80 x 24 terminal shows the screen from its top row, rows 0 to 23,
#     the notice of row 23 on its last row; the register list and the key
#     list fit it; Q with nothing changed writes nothing, no backup either;
#   - F4 takes a deletion back and F5 takes it forward again; Q saves that;
#   - F10 asks on the status row; N goes back, Y ends with status 0 and
#     leaves the register, the backup and the settings file as they were.
# Usage: safety_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

two_records() {
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00
}
notice="           F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit"

# --- 80 x 24 -------------------------------------------------------------
two_records >"$DIR/CHECKS.26"
tal_start -s 80x24 -- CHECKS.26
wait_for "2 of 900 records have been used"
expect_row 1 "                         The KESTREL CHECKBOOK Program"
expect_row 5 "          ║                        CHECKS.26                         ║"
expect_row 23 "$notice"
[ "$(pane_flag pane_height)" = 24 ] || fail "the pane is not 24 rows high"
screen_has "tal needs" && fail "an 80 x 24 terminal was refused"
# The register list and both pages of the key list show whole.
keys F2
wait_for "Rent"
keys Escape
wait_for "2 of 900 records have been used"
keys F1
wait_for "F4  undo"
keys PageDown
wait_for "UNDO (F4) AND REDO (F5)"
keys Escape
wait_row 23 "$notice"
keys Down
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" <(two_records) "the register changed"
[ -e "$DIR/CHECKS.26B" ] && fail "Q with nothing changed made a backup"
only_files CHECKS.26 TAL.PAR

# --- F4 and F5 ------------------------------------------------------------
tal_start -- CHECKS.26
wait_for "2 of 900 records have been used"
keys DC
wait_for "CONFIRM DELETION OF RECORD (Y/N)"
keys y
wait_for "Rent"
keys F4
wait_for "Salary"
keys F5
wait_for "Rent"
screen_has "Salary" && fail "F5 did not take the deletion forward again"
keys F
wait_for "1 of 900 records have been used"
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" <(record 101 1 3 Rent RNT 950.00) "F5 did not reach the file"
same_file "$DIR/CHECKS.26B" <(two_records) "the backup is not the register before the run"

# --- F10 ------------------------------------------------------------------
two_records >"$DIR/CHECKS.26"
record 101 1 3 Rent RNT 950.00 >"$DIR/CHECKS.26B"
rm -f "$DIR/TAL.PAR"
tal_start -- CHECKS.26 /VN:5
wait_for "2 of 900 records have been used"
keys DC
wait_for "CONFIRM DELETION OF RECORD (Y/N)"
keys y
wait_for "Rent"
keys F10
wait_for "QUIT WITHOUT SAVING (Y/N)?"
row 16 | grep -q "QUIT WITHOUT SAVING (Y/N)?" || fail "the question is not on the status row"
keys n
wait_gone "QUIT WITHOUT SAVING (Y/N)?"
wait_for "Rent"
keys F10
wait_for "QUIT WITHOUT SAVING (Y/N)?"
keys y
wait_exit 0
same_file "$DIR/CHECKS.26" <(two_records) "F10 and Y changed the register"
same_file "$DIR/CHECKS.26B" <(record 101 1 3 Rent RNT 950.00) "F10 and Y changed the backup"
[ -e "$DIR/TAL.PAR" ] && fail "F10 and Y wrote the settings file"
[ -s "$DIR/stderr" ] && fail "F10 and Y told: $(cat "$DIR/stderr")"
only_files CHECKS.26 CHECKS.26B
echo PASS
