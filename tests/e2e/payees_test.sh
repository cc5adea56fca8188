#!/usr/bin/env bash
# Records that fill themselves in, on the real program in tmux at 80 x 25:
# TAB in Payee/Note completing a payee used before, F7 repeating a check a
# month later, and the register list's find (/, N) and sort by date (S);
# after Q the file holds what they made.
# Usage: payees_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

{
  record 1201 1 31 "Riverside Mortgage Co" MTG 1245.67 "" X
  record DM 1 6 Starbucks FUD 4.50
} >"$DIR/CHECKS.26"

tal_start -- CHECKS.26
wait_for "records have been used"

# F7 on the mortgage check: check 1202 on 2/28, the Mark empty, in the editor.
keys F7
wait_for "EDITING"
wait_row 14 '          ║   Number 1202                         Month    Day       ║'
e2e_escape tal
wait_for "MAIN MENU"
wait_row 14 '          ║   Number 1202                         Month 2  Day 28    ║'

# INSERT, then TAB in Payee/Note: "st" becomes Starbucks with its category and amount.
keys Insert
wait_for "EDITING"
keys Enter Enter Enter
wait_row 23 '           TAB a payee used before  ENTER next  ESCAPE ends  PAGE UP/DOWN help'
type_text "st"
keys Tab
wait_row 16 '          ║   Note   Starbucks                       Category FUD    ║'
e2e_escape tal
wait_for "MAIN MENU"

# F2: / finds the mortgage, S and Y sort by date, ENTER goes there.
keys F2
wait_for "REGISTER LIST"
type_text "/mort"
keys Enter
wait_for "record 1 of 4"
keys s
wait_for "SORT THE REGISTER BY DATE?"
type_text "y"
wait_for "SORTED BY DATE"
type_text "/zzz"
keys Enter
wait_for " NOT FOUND: zzz"
keys Enter
wait_for "MAIN MENU"
# The record found before the sort stays the one highlighted.
wait_row 14 '          ║   Number 1201                         Month 1  Day 31    ║'
keys q
wait_exit 0

# The record inserted without a date stays behind the repeat it followed.
{
  record DM 1 6 Starbucks FUD 4.50
  record 1201 1 31 "Riverside Mortgage Co" MTG 1245.67 "" X
  record 1202 2 28 "Riverside Mortgage Co" MTG 1245.67
  record "" "" "" Starbucks FUD 4.50
} >"$DIR/want"
same_file "$DIR/CHECKS.26" "$DIR/want" "TAB, F7 and the sort: $(cat "$DIR/CHECKS.26")"

echo "payees: all checks pass"
