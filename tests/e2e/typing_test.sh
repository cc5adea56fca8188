#!/usr/bin/env bash
# Typing in the real program in tmux with the sound off: a refused key says
# why on row 23 until the next key; an Amount TAB filled is replaced by the
# amount typed; Ctrl-U empties a field; Q saves what was typed.
# Usage: typing_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

record 101 1 5 "Electric Co" UTL 142.37 >"$DIR/CHECKS.26"
tal_start -- CHECKS.26
wait_for "1 of 900 records have been used"

# A new check after it: TAB completes the payee and fills Category and
# Amount; a minus there is refused in words, then digits replace the amount.
keys IC
type_text 102
keys Enter Enter Enter
type_text El
keys Tab
wait_for "Amount 142.37"
keys Enter Enter
type_text -
wait_for "NO MINUS: MONEY IN IS A DEP OR CM, MONEY OUT A CHECK OR DM"
type_text 156.02
wait_gone "NO MINUS"
wait_for "Amount 156.02"
e2e_escape tal
wait_for "MAIN MENU"

# Ctrl-U empties the Payee; what is typed after it is the payee.
keys E Enter Enter Enter C-u
type_text "Power Co"
e2e_escape tal
wait_for "MAIN MENU"
wait_row 16 '          ║   Payee  Power Co                        Category UTL    ║'

type_text Q
wait_exit 0
[ "$(sed -n 2p "$DIR/CHECKS.26")" = "$(record 102 "" "" "Power Co" UTL 156.02)" ] ||
  fail "the saved check: $(sed -n 2p "$DIR/CHECKS.26" | cat -A)"
echo PASS
