#!/usr/bin/env bash
# The main menu as a person uses it, on the real program in tmux at 80 x 25:
# moving through the register, help paging and ENTER on a help entry, the
# record display, the balances, the capacity status, the category totals,
# SHIFT-M, DELETE with its confirmation, and Q, after which the file holds
# exactly the changes, the backup the file as it was, nothing else is left
# behind, and the terminal is the shell's again.
# Usage: suite_browse_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

six_records >"$DIR/CHECKS.26"
cp "$DIR/CHECKS.26" "$DIR/original"

# The record form's three text rows for a record.
form_is() {
  wait_row 14 "$1"
  expect_row 16 "$2"
  expect_row 18 "$3"
}
status_is() { wait_row 16 "          ║$1║"; }
menu_is() { wait_row 9 "          ║$1║"; }
main_menu='   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   '

tal_start -- CHECKS.26
# The start-up screen, with the capacity status before the first key.
status_is '      6 of 900 records have been used       (Rec #1)      '
expect_row 1 '                         The KESTREL CHECKBOOK Program'
expect_row 4 '          ╔══════════════════════════════════════════════════════════╗'
expect_row 5 '          ║                        CHECKS.26                         ║'
expect_row 6 '          ╚══════════════════════════════════════════════════════════╝'
expect_row 9 "          ║$main_menu║"
expect_row 20 '          ╚══════════════════════════════════════════════════════════╝'
expect_row 23 '           F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit'
[ "$(pane_flag alternate_on)" = 1 ] || fail "tal does not use the terminal's own screen"

# Help paging at the first record skips UP─ARROW and HOME; ENTER carries out
# the entry shown.
keys PageDown
menu_is '                 DOWN─ARROW to next record                '
keys PageDown
menu_is '                    END to last record                    '
keys PageUp PageUp
menu_is '              «Q» to quit and return to DOS               '
keys PageUp
menu_is '            DELETE to delete the current record           '
keys PageDown PageDown
menu_is '                 DOWN─ARROW to next record                '
keys Enter
form_is '          ║   Number 101                          Month 1  Day 3     ║' \
  '          ║   Payee  Rent                            Category RNT    ║' \
  '          ║   Amount 950.00       Memo Jan                 Mark X    ║'
expect_row 9 "          ║$main_menu║"

# Balances and capacity on the second record; D shows it again.
keys c
status_is '     Your checkbook balance at this record is 1550.00     '
keys b
status_is '     The last bank statement balance should be 1550.00    '
keys f
status_is '      6 of 900 records have been used       (Rec #2)      '
# After a display, help paging leaves the status where it is.
keys PageDown
menu_is '                UP─ARROW to previous record               '
expect_row 16 '          ║      6 of 900 records have been used       (Rec #2)      ║'
keys d
form_is '          ║   Number 101                          Month 1  Day 3     ║' \
  '          ║   Payee  Rent                            Category RNT    ║' \
  '          ║   Amount 950.00       Memo Jan                 Mark X    ║'

# END, UP, HOME, DOWN.
keys End
form_is '          ║   Number CM                           Month 1  Day 15    ║' \
  '          ║   Note   Refund                          Category FOO    ║' \
  '          ║   Amount 10.00        Memo                     Mark      ║'
keys c
status_is '         Your closing checkbook balance is 1448.73        '
keys Up
form_is '          ║   Number 103                          Month 1  Day 12    ║' \
  '          ║   Payee  Electric Co                     Category UTL    ║' \
  '          ║   Amount 45.20        Memo                     Mark P    ║'
keys Home
form_is '          ║   Number DEP                          Month 1  Day 1     ║' \
  '          ║   Note   Salary                          Category SAL    ║' \
  '          ║   Amount 2500.00      Memo                     Mark X    ║'
# UP and HOME are refused on the first record: the next DOWN goes to the second.
keys Up Home Down
form_is '          ║   Number 101                          Month 1  Day 3     ║' \
  '          ║   Payee  Rent                            Category RNT    ║' \
  '          ║   Amount 950.00       Memo Jan                 Mark X    ║'

# The category totals, one a key, ENTER repeating T, to the end of the list.
keys t
status_is '                       FEE  5.00                          '
for total in 'FOO  71.07                         ' 'RNT  950.00                        ' \
  'SAL  2500.00                       ' 'UTL  45.20                         '; do
  keys Enter
  status_is "                       $total"
done
keys Enter
status_is '                LAST CATEGORY TOTAL LISTED                '
menu_is "$main_menu"

# SHIFT-M marks the third record cleared.
keys Down
wait_row 14 '          ║   Number 102                          Month 1  Day 5     ║'
keys M
wait_row 18 '          ║   Amount 61.07        Memo                     Mark X    ║'

# DELETE asks; other keys only ask again; N keeps the record.
keys Down
wait_row 16 '          ║   Note   Bank fee                        Category FEE    ║'
keys Delete
menu_is '             CONFIRM DELETION OF RECORD (Y/N)             '
keys x Escape
sleep 0.5  # ESCAPE alone, not the start of an Alt key with the N
expect_row 9 '          ║             CONFIRM DELETION OF RECORD (Y/N)             ║'
keys n
menu_is "$main_menu"
expect_row 16 '          ║   Note   Bank fee                        Category FEE    ║'
keys f
status_is '      6 of 900 records have been used       (Rec #4)      '
# Y deletes it; the record after it becomes current.
keys Delete
menu_is '             CONFIRM DELETION OF RECORD (Y/N)             '
keys Y
form_is '          ║   Number 103                          Month 1  Day 12    ║' \
  '          ║   Payee  Electric Co                     Category UTL    ║' \
  '          ║   Amount 45.20        Memo                     Mark P    ║'
keys f
status_is '      5 of 900 records have been used       (Rec #4)      '

# Q: the register holds the changes, the backup the file as it was.
keys q
wait_exit 0
{
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00 Jan X
  record 102 1 5 Grocer FOO 61.07 "" X
  record 103 1 12 "Electric Co" UTL 45.20 "" P
  record CM 1 15 Refund FOO 10.00
} >"$DIR/expected"
same_file "$DIR/CHECKS.26" "$DIR/expected" "the saved register is not the one expected"
same_file "$DIR/CHECKS.26B" "$DIR/original" "the backup is not the register as it was"
# Nothing else is left behind: no temporary file, no rescue file.
only_files CHECKS.26 CHECKS.26B original expected
[ -e "$DIR/TAL.PAR" ] && fail "a run without a settings change wrote the settings file"
[ -s "$DIR/stderr" ] && fail "tal wrote to standard error"

# The terminal is the shell's again: its screen, modes and cursor.
wait_for "tal exited 0"
expect_row 0 "$SHELL_MARK"
screen_has "MAIN MENU" && fail "tal's screen is still shown after Q"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the terminal is still on tal's screen"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is still hidden after Q"
[ "$(pane_flag keypad_cursor_flag)" = 0 ] || fail "the cursor keys are still in keypad mode"
same_file "$DIR/stty.before" "$DIR/stty.after" "the terminal modes differ after Q"
echo PASS
