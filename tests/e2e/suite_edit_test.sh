#!/usr/bin/env bash
# A new register from nothing, as a person makes one in the real program in
# tmux at 80 x 25: the create question answered n (nothing is created) and
# then y; three records typed in through the editor with its help paging,
# one changed with E; a search and its continuation, a search by the
# beginning of a Payee; a resize while it runs; Q, after which the file holds
# the records byte for byte.
# Usage: suite_edit_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

menu_is() { wait_row 9 "          ║$1║"; }
status_is() { wait_row 16 "          ║$1║"; }
editing='    EDITING ── Use PAGE UP and PAGE DOWN keys for HELP    '
main_menu='   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   '

# --- The create question answered n: nothing is created -------------------
tal_start -t -- new.26
wait_row 1 "CREATE NEW CHECK REGISTER FILE (Y/N):"
keys n
wait_exit 1
expect_row 1 "CREATE NEW CHECK REGISTER FILE (Y/N): n"
expect_row 2 "RESTART WITH CORRECT FILE SPECIFICATION"
expect_row 3 "tal exited 1"
ls -A "$DIR" | grep -Eiq '^(new|\.new|TAL\.PAR)' && fail "the answer n left files: $(ls -A "$DIR")"

# --- Answered y: an empty register, filled in through the editor ----------
# The pane starts one row taller and is brought to 80 x 25 once the program
# is running, so the program also sees the size change as a resize.
tal_start -t -s 80x26 -w "faketime 2026-03-07" -- new.26
wait_row 1 "CREATE NEW CHECK REGISTER FILE (Y/N):"
keys y
status_is '             0 of 900 records have been used              '
tm resize-window -t tal -x 80 -y 25

# A check: Number typed, Month and Day from the computer's date.
keys IC
menu_is "$editing"
wait_row 14 '          ║   Number                              Month    Day       ║'
type_text 1001
keys Enter
wait_row 16 '          ║   Payee                                  Category        ║'
keys c c
type_text "Electric Co"
keys Enter
type_text utl
keys Enter
# Help paging in the Amount field of a check.
keys PageDown
menu_is '            ENTER to next field of this record            '
keys PageDown
menu_is '       DIGITS─and─POINT to specify the check amount       '
keys PageUp
menu_is '            ENTER to next field of this record            '
type_text 45.2
keys Enter
wait_row 18 '          ║   Amount 45.20        Memo                     Mark      ║'
menu_is "$editing"
type_text March
wait_row 18 '          ║   Amount 45.20        Memo March               Mark      ║'
keys Escape
menu_is "$main_menu"
wait_row 14 '          ║   Number 1001                         Month 3  Day 7     ║'
expect_row 16 '          ║   Payee  Electric Co                     Category utl    ║'

# A deposit after it: «D» for DEP, TAB copies the Month, the Day typed.
keys IC
menu_is "$editing"
keys d
wait_row 16 '          ║   Note                                   Category        ║'
keys Tab
wait_row 14 '          ║   Number DEP                          Month 3  Day       ║'
type_text 9
keys Enter
type_text Salary
keys Enter
type_text sal
keys Enter
type_text 2500
keys Escape
menu_is "$main_menu"
wait_row 18 '          ║   Amount 2500.00      Memo                     Mark      ║'

# A check numbered by TAB from the check before, an amount below one.
keys IC
menu_is "$editing"
keys Tab
wait_row 14 '          ║   Number 1002                         Month    Day       ║'
keys c c
type_text Grocer
keys Enter
type_text foo
keys Enter
type_text .5
keys Enter
wait_row 18 '          ║   Amount .50          Memo                     Mark      ║'
keys Escape
menu_is "$main_menu"
keys f
status_is '      3 of 900 records have been used       (Rec #3)      '

# E changes its Payee: BACKSPACE over the old text, the new one typed.
keys e
menu_is "$editing"
keys Enter Enter Enter
# (The editor shows each field when it reaches it.)
wait_row 16 '          ║   Payee  Grocer                          Category        ║'
keys BSpace BSpace BSpace BSpace BSpace BSpace
wait_row 16 '          ║   Payee                                  Category        ║'
type_text "Market"
keys Escape
menu_is "$main_menu"
wait_row 16 '          ║   Payee  Market                          Category foo    ║'

# S: a template with Month 3 finds the first record; SHIFT-S the next ones,
# and after the last one nothing more: the last match stays current.
keys s
menu_is '   SEARCHING ── Use PAGE UP and PAGE DOWN keys for HELP   '
keys Enter
type_text 3
wait_row 14 '          ║   Number                              Month 3  Day       ║'
keys Escape
menu_is "$main_menu"
wait_row 14 '          ║   Number 1001                         Month 3  Day 7     ║'
keys S
wait_row 14 '          ║   Number DEP                          Month 3  Day 9     ║'
keys S
wait_row 14 '          ║   Number 1002                         Month 3  Day 7     ║'
keys S f
status_is '      3 of 900 records have been used       (Rec #3)      '

# A new search for a Payee beginning "mark", in other letters' case, goes
# past the two records before it to the third.
keys Home
wait_row 14 '          ║   Number 1001                         Month 3  Day 7     ║'
keys s
menu_is '   SEARCHING ── Use PAGE UP and PAGE DOWN keys for HELP   '
keys Enter Enter Enter
type_text mark
keys Escape
menu_is "$main_menu"
wait_row 16 '          ║   Payee  Market                          Category foo    ║'
expect_row 14 '          ║   Number 1002                         Month 3  Day 7     ║'

keys q
wait_exit 0
{
  record 1001 3 7 "Electric Co" utl 45.20 March
  record DEP 3 9 Salary sal 2500.00
  record 1002 3 7 Market foo .50
} >"$DIR/expected"
same_file "$DIR/new.26" "$DIR/expected" "the saved register is not the one typed in"
# The file was new: there was nothing to keep as a backup.
[ -e "$DIR/new.26B" ] && fail "a backup was made of a register that did not exist"
ls -A "$DIR" | grep -q '^\.new' && fail "a temporary file was left: $(ls -A "$DIR")"
echo PASS
