#!/usr/bin/env bash
# The real program in tmux beyond 80 x 25:
#   - in a 120 x 40 terminal the 80 x 25 screen stands in the middle (20
#     columns in, 7 rows down) with the cursor where it belongs, and stays
#     centred through resizes; a terminal too small shows its notice; the
#     register list takes the whole terminal and gives the screen back, and
#     so do the import's review (M's list too) and its reconcile screen;
#   - the colour keys Alt+1 to Alt+0, Alt+B and Alt+F from a terminal that
#     sends Alt as the eighth bit (xterm's default: in a UTF-8 locale the
#     characters U+00A0 to U+00FF) act as they do with the ESC prefix: the
#     same colours on the screen and in the settings file.
# Usage: wide_terminal_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

record DEP 1 1 Salary SAL 2500.00 "" X >"$DIR/CHECKS.26"
record 101 1 3 Rent RNT 950.00 >>"$DIR/CHECKS.26"

# The same run at 80 x 25 first: the screen to find again, and the cursor
# in the editor (E edits the record: the cursor stands in the form).
tal_start -- CHECKS.26
wait_for "2 of 900 records have been used"
pane_text >"$DIR/screen.80x25"
keys e
wait_for "EDITING"
pane_text >"$DIR/editing.80x25"
read -r x80 y80 visible <<<"$(e2e_cursor tal)"
[ "$visible" = 1 ] || fail "no cursor in the editor"
keys Escape
wait_for "MAIN MENU"
pane_text >"$DIR/after.80x25"
keys q
wait_exit 0

# Fails unless the pane shows the 80 x 25 screen in FILE LEFT columns in
# and TOP rows down, with blank all round it.
centred_as() {
  local file=$1 left=$2 top=$3 pad
  pad=$(printf "%${left}s" "")
  pane_text >"$DIR/pane"
  sed -n "$((top + 1)),$((top + 25))p" "$DIR/pane" | sed "s/^$pad//" | diff -q "$file" - >/dev/null &&
    [ -z "$(sed -n "1,${top}p;$((top + 26)),\$p" "$DIR/pane" | tr -d ' \n')" ] &&
    ! sed -n "$((top + 1)),$((top + 25))p" "$DIR/pane" | grep -qv "^$pad\|^$"
}
wait_centred() {
  poll centred_as "$@" || {
    diff "$1" <(sed -n "$(($3 + 1)),$(($3 + 25))p" "$DIR/pane" | sed "s/^ \{$2\}//") >&2
    fail "the screen does not stand $2 columns in and $3 rows down"
  }
}

tal_start -s 120x40 -- CHECKS.26
wait_for "2 of 900 records have been used"
wait_centred "$DIR/screen.80x25" 20 7
keys e
wait_centred "$DIR/editing.80x25" 20 7
read -r x y visible <<<"$(e2e_cursor tal)"
[ "$x $y $visible" = "$((x80 + 20)) $((y80 + 7)) 1" ] ||
  fail "the cursor is at $x,$y (visible $visible), not at $((x80 + 20)),$((y80 + 7))"
keys Escape
wait_centred "$DIR/after.80x25" 20 7
# F2 takes the whole terminal: the list's title, its heading with the Memo
# and the notice on the last row; ESCAPE centres the screen again.
keys F2
wait_row 39 " UP DOWN PAGE UP PAGE DOWN HOME END move  ENTER or F2 go to record  ESCAPE back"
row 0 | grep -q "^ REGISTER LIST .*record 1 of 2 *$" || fail "the list's title: $(row 0)"
row 1 | grep -q "^ Num   Date  Payee/Note  *Memo  *Cat  *Amount M  *Balance$" ||
  fail "the list's heading in 120 columns: $(row 1)"
row 3 | grep -q "^ 101    1/3  Rent  *RNT  *-950.00  *1550.00$" || fail "the list's row: $(row 3)"
keys Escape
wait_centred "$DIR/after.80x25" 20 7
# A resize centres it again; a terminal too small has its notice; back at
# 120 x 40 all of it is drawn again in the middle.
tm resize-window -t tal -x 101 -y 30
wait_centred "$DIR/after.80x25" 10 2
tm resize-window -t tal -x 79 -y 40
wait_row 0 "tal needs a terminal of at least 80 x 24; this one is 79 x 40"
tm resize-window -t tal -x 120 -y 40
wait_centred "$DIR/after.80x25" 20 7
keys q
wait_exit 0

# The import's review of a payment the register has under another text: the
# whole terminal, M's list, the line matched by hand to the rent check,
# then the reconcile on the whole terminal too; Q saves the check with X.
printf 'Date,Description,Amount\n2026-03-20,ONLINE PMT 3318,-950.00\n' >"$DIR/stmt.csv"
cp "$DIR/CHECKS.26" "$DIR/before.26"
tal_start -s 120x40 -- --import stmt.csv CHECKS.26
wait_row 39 " SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END"
row 4 | grep -q "^ \[X\] 2026-03-20  *-950.00 ONLINE PMT 3318  *new DM$" || fail "the review's line: $(row 4)"
type_text m
wait_row 39 " ENTER match the line to this record  ESCAPE back  UP DOWN PAGE HOME END"
row 4 | grep -q "^     1/3  *-950.00  101  *Rent  *RNT$" || fail "M's list: $(row 4)"
keys Enter
wait_for "matched by hand 101 1/3 Rent"
keys Enter
wait_row 39 " Type the statement's closing balance   ENTER takes it   ESCAPE leaves"
type_text 1550
keys Enter
wait_row 39 " SPACE mark X or back  ENTER keep marks  ESCAPE put back  UP DOWN PAGE HOME END"
row 3 | grep -q "^ Num   Date  Payee/Note  *Memo  *Cat  *Amount M$" ||
  fail "the reconcile's heading in 120 columns: $(row 3)"
keys Enter
wait_for "records have been used"
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" <(record DEP 1 1 Salary SAL 2500.00 "" X; record 101 1 3 Rent RNT 950.00 "" X) \
  "the rent check is not marked X after the match by hand"
cp "$DIR/before.26" "$DIR/CHECKS.26"

# --- Colour keys with the eighth bit ------------------------------------
# Each key twice: the ESC prefix (tmux's M-) and the character with the
# eighth bit set. Alt+Shift+B and Alt+Shift+F count as Alt+B and Alt+F.
prefixed=(M-3 M-f M-f M-b M-1 M-0 M-9 M-B M-F)
eight_bit=(³ æ æ â ± ° ¹ Â Æ)
colours_after() {
  local out=$1 key
  shift
  rm -f "$DIR/TAL.PAR"
  tal_start -- CHECKS.26
  wait_for "2 of 900 records have been used"
  for key in "$@"; do
    if [ "${#key}" = 1 ]; then type_text "$key"; else keys "$key"; fi
    sleep 0.1
  done
  # A key after them: the screen is drawn once they are all done.
  keys F
  sleep 0.3
  wait_for "2 of 900 records have been used"
  pane_ansi >"$DIR/$out.screen"
  keys q
  wait_exit 0
  [ -s "$DIR/TAL.PAR" ] || fail "$out: no colours were written to the settings file"
  cp "$DIR/TAL.PAR" "$DIR/$out.settings"
}
colours_after prefixed "${prefixed[@]}"
colours_after eight-bit "${eight_bit[@]}"
same_file "$DIR/prefixed.settings" "$DIR/eight-bit.settings" \
  "the colours of the eight-bit Alt keys differ from those of the ESC-prefixed ones"
same_file "$DIR/prefixed.screen" "$DIR/eight-bit.screen" \
  "the screen after the eight-bit Alt keys differs from that after the ESC-prefixed ones"
# And they were colour keys: the record was not changed, nothing typed.
same_file "$DIR/CHECKS.26" <(record DEP 1 1 Salary SAL 2500.00 "" X; record 101 1 3 Rent RNT 950.00) \
  "the register changed"
echo PASS
