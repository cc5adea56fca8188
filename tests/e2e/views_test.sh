#!/usr/bin/env bash
# The function keys' screens on the real program in tmux at 80 x 25: the
# key list (F1), the register list (F2), reconcile (F3) and undo (F4), and
# the notice of row 23 in the main menu and the editor; after Q the
# file holds exactly the marks the reconcile kept.
# Usage: views_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

six_records >"$DIR/CHECKS.26"
cp "$DIR/CHECKS.26" "$DIR/original"
main_menu='          ║   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   ║'

tal_start -- CHECKS.26
wait_for "records have been used"
notice='           F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit'
expect_row 23 "$notice"
expect_row 24 ''

# The editor names its own keys on row 23, and the main menu's come back after it.
keys e
wait_row 23 '           ENTER next field  ESCAPE ends  PAGE UP and PAGE DOWN show help'
expect_row 24 ''
e2e_escape tal
wait_row 23 "$notice"
keys s
wait_row 23 '           ENTER next field  ESCAPE searches  PAGE UP and PAGE DOWN show help'
expect_row 24 ''
e2e_escape tal
wait_row 23 "$notice"
expect_row 24 ''
keys Home  # the empty template found the first unmarked record
wait_row 14 '          ║   Number DEP                          Month 1  Day 1     ║'

# F1: the key list on two pages; any other key returns to the screen as it was.
before=$(pane_text)
keys F1
wait_for "KEYS  page 1 of 2"
screen_has "F10 quit without saving" || fail "the key list lacks the function keys"
keys PgDn
wait_for "KEYS  page 2 of 2"
screen_has " COMMAND LINE" || fail "the key list lacks the command line"
keys x
wait_gone "KEYS  page 2 of 2"
screen_is() { [ "$(pane_text)" = "$1" ]; }
poll screen_is "$before" || fail "F1 did not leave the screen as it was"

# F2: the list with the running balance; ENTER makes the highlighted record current.
keys F2
wait_for " REGISTER LIST ── CHECKS.26"
expect_row 2 ' DEP    1/1  Salary                      SAL     2500.00 X              2500.00'
expect_row 3 ' 101    1/3  Rent                        RNT     -950.00 X              1550.00'
expect_row 7 ' CM     1/15 Refund                      FOO       10.00                1448.73'
keys Down Down
wait_for "record 3 of 6"
keys Enter
wait_row 9 "$main_menu"
wait_row 14 '          ║   Number 102                          Month 1  Day 5     ║'

# F3: reconcile to the statement's 1483.93 by clearing 102 and the fee.
keys F3
wait_for "Closing balance of the bank statement:"
type_text "1483.93"
keys Enter
wait_for " Statement 1483.93   Cleared (B) 1550.00   Difference -66.07"
expect_row 4 ' 102    1/5  Grocer                      FOO      -61.07'
keys Space Down Space
wait_for " Statement 1483.93   Cleared (B) 1483.93   Difference 0.00"
expect_row 2 ' THE REGISTER IS RECONCILED'
keys Enter
wait_row 9 "$main_menu"
wait_row 18 '          ║   Amount 61.07        Memo                     Mark X    ║'

# F4: the reconcile's marks go back in one step; nothing else is left.
keys F4
wait_row 18 '          ║   Amount 61.07        Memo                     Mark      ║'

# Reconcile once more and keep it; Q saves the marks.
keys F3
wait_for "Closing balance of the bank statement:"
type_text "1483.93"
keys Enter
wait_for "Difference -66.07"
keys Space Down Space
wait_for "Difference 0.00"
keys Enter
wait_row 9 "$main_menu"
keys q
wait_exit 0
{
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00 Jan X
  record 102 1 5 Grocer FOO 61.07 "" X
  record DM 1 9 "Bank fee" FEE 5.00 "" X
  record 103 1 12 "Electric Co" UTL 45.20 "" P
  record CM 1 15 Refund FOO 10.00
} >"$DIR/expected"
same_file "$DIR/CHECKS.26" "$DIR/expected" "the saved register is not the one expected"
same_file "$DIR/CHECKS.26B" "$DIR/original" "the backup is not the register as it was"
echo PASS
