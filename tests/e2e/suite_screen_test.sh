#!/usr/bin/env bash
# The screen of the real program in tmux: the colour keys, the colours kept
# in the settings file and found again by the next run, a resize to 70 x 20
# (the notice, keys typed meanwhile ignored) and back (the full redraw), a
# larger terminal (the screen centred), and the monochrome screen of
# NO_COLOR. Then the parameters: the parameter display that a run without
# arguments writes to standard output, values given on the command line
# kept in the settings file for the next run, and a failed start-up that
# writes nothing.
# Usage: suite_screen_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

record DEP 1 1 Salary SAL 2500.00 "" X >"$DIR/CHECKS.26"

# The SGR numbers in force at the file name frame's left edge (row 5,
# column 10), e.g. "37 44" for white on blue.
frame_colours() {
  pane_ansi | sed -n 6p | sed 's/║.*//' | grep -o $'\e\\[[0-9;]*m' | tr -dc '0-9;\n' |
    tr ';\n' '  ' | sed 's/  */ /g; s/^ //; s/ $//'
}
colours_are() { [ "$(frame_colours)" = "$1" ]; }
wait_colours() { poll colours_are "$1" || fail "the frames are not in colours \"$1\" but \"$(frame_colours)\""; }

tal_start -- CHECKS.26
wait_for "1 of 900 records have been used"
# As delivered: light grey on blue.
wait_colours "37 44"
keys M-3
wait_colours "95 44"
# Alt+F steps the foreground: 13 to 14, then past 14 to 1, which is the
# background's colour and is passed over, to 2.
keys M-f
wait_colours "93 44"
keys M-f
wait_colours "32 44"
# Alt+B steps the background past the foreground's colour: 1 to 3.
keys M-b
wait_colours "32 46"
# Colour keys are no commands: the record form still shows the capacity.
expect_row 16 '          ║      1 of 900 records have been used       (Rec #1)      ║'
pane_text >"$DIR/before-resize"

# Too small: one line says so; keys typed meanwhile are not carried out.
tm resize-window -t tal -x 70 -y 20
wait_row 0 "tal needs a terminal of at least 80 x 24; this one is 70 x 20"
[ "$(pane_text | grep -c .)" -eq 1 ] || fail "more than the notice on the small screen"
keys d
sleep 0.3
# Back to 80 x 25: everything drawn again, as it was.
tm resize-window -t tal -x 80 -y 25
wait_for "MAIN MENU"
poll colours_are "32 46" || fail "the colours were lost in the resize"
pane_text | diff "$DIR/before-resize" - >&2 || fail "the screen after the resize differs"
# A larger terminal: the screen in its middle (10 columns in, 2 rows
# down), the rest blank.
tm resize-window -t tal -x 100 -y 30
pane_is_wide() { [ "$(pane_flag pane_width)" = 100 ]; }
poll pane_is_wide || fail "the pane did not grow"
sleep 0.3
wait_for "MAIN MENU"
pane_text | sed -n '3,27p' | sed 's/^          //' | diff "$DIR/before-resize" - >&2 ||
  fail "the screen in a larger terminal differs"
[ -z "$(pane_text | sed -n '1,2p;28,$p' | tr -d ' \n')" ] || fail "rows around the screen are not blank"
pane_text | sed -n '3,27p' | grep -v '^          \|^$' >&2 && fail "columns left of the screen are not blank"

# Many resizes in a row, the way a window is dragged: the last one counts.
for i in $(seq 30); do
  tm resize-window -t tal -x $((60 + i % 3 * 20)) -y $((20 + i % 4 * 3))
done
tm resize-window -t tal -x 80 -y 25
wait_for "MAIN MENU"
poll colours_are "32 46" || fail "the colours were lost in the resizes"
screen_is_before() { pane_text | diff -q "$DIR/before-resize" - >/dev/null; }
poll screen_is_before || fail "the screen after many resizes differs"

keys q
wait_exit 0
[ -s "$DIR/TAL.PAR" ] || fail "the colours were not written to the settings file"
[ "$(head -c 5 "$DIR/TAL.PAR")" = "{ZUN}" ] || fail "the settings file has no marker"
cp "$DIR/TAL.PAR" "$DIR/settings.after-first-run"

# --- The next run finds the colours ---------------------------------------
touch -d '2001-01-01 00:00:00' "$DIR/TAL.PAR"
tal_start -- CHECKS.26
wait_for "1 of 900 records have been used"
wait_colours "32 46"
keys q
wait_exit 0
same_file "$DIR/TAL.PAR" "$DIR/settings.after-first-run" "a run without changes changed the settings"
[ "$(stat -c %Y "$DIR/TAL.PAR")" = "$(date -d '2001-01-01 00:00:00' +%s)" ] ||
  fail "a run without changes rewrote the settings file"

# --- NO_COLOR: the monochrome screen; Alt+B and Alt+F are B and F --------
tal_start -e NO_COLOR=1 -- CHECKS.26
wait_for "1 of 900 records have been used"
pane_ansi | grep -q $'\e\\[\\(3[0-7]\\|4[0-7]\\|9[0-7]\\)m' && fail "colours on the monochrome screen"
keys M-b
wait_row 16 '          ║     The last bank statement balance should be 2500.00    ║'
keys M-f
wait_row 16 '          ║      1 of 900 records have been used       (Rec #1)      ║'
keys q
wait_exit 0
same_file "$DIR/TAL.PAR" "$DIR/settings.after-first-run" "the monochrome run changed the settings"

# --- Parameters, in a settings file in folders not made yet ---------------
settings=$DIR/config/tal/TAL.PAR
# No arguments: the parameter display as text in a pipe, exit 0, no file.
[ "$(tal_pipe TAL_SETTINGS="$settings" --)" = 0 ] || fail "no arguments: exit status not 0"
[ "$(tail -n 1 "$DIR/out")" = "TAL PARAMETER DISPLAY" ] ||
  fail "no arguments: last line is not the closing text"
[ "$(wc -l <"$DIR/out")" -eq 24 ] || fail "no arguments: not 24 lines"
grep -qx '       /HN:40    /HY:53    /HP:5     /HA:45    /HD:5     /HM:5' "$DIR/out" ||
  fail "no arguments: row 16 with the delivered values"
grep -qx '    Current data entry parameters:  /KC:0   /TC:3   /M1' "$DIR/out" ||
  fail "no arguments: row 10 with the delivered values"
grep -q ' $' "$DIR/out" && fail "no arguments: a line ends in a blank"
[ -s "$DIR/err" ] && fail "no arguments: standard error not empty"
[ -e "$settings" ] && fail "no arguments: the settings file was written"

# Changed values (an option in small letters too) are written back.
tal_start -e TAL_SETTINGS="$settings" -- CHECKS.26 /HN:105 /vn:-3
wait_for "MAIN MENU"
keys q
wait_exit 0
[ -e "$settings" ] || fail "the changed value was not written back"
[ "$(wc -c <"$settings")" -eq 85 ] || fail "the settings file is not 85 bytes"
[ "$(head -c 5 "$settings")" = "{ZUN}" ] || fail "the settings file has no marker"
# /HN at offset 5 + 49, /VN at 5 + 48.
[ "$(od -An -tu1 -j53 -N2 "$settings" | tr -s ' ')" = " 253 105" ] ||
  fail "the settings file does not hold /VN:-3 /HN:105"

# The next run without parameters shows the stored values.
tal_pipe TAL_SETTINGS="$settings" -- >/dev/null
grep -q '^       /VN:-3    /VY:2 ' "$DIR/out" || fail "display: /VN:-3 not shown"
grep -q '^       /HN:105   /HY:53 ' "$DIR/out" || fail "display: /HN:105 not shown"

# A run that repeats the stored values leaves the file untouched.
touch -d '2001-01-01 00:00:00' "$settings"
before=$(stat -c '%i %Y %s' "$settings")
cp "$settings" "$DIR/params.before"
tal_start -e TAL_SETTINGS="$settings" -- CHECKS.26 /HN:105
wait_for "MAIN MENU"
keys q
wait_exit 0
[ "$(stat -c '%i %Y %s' "$settings")" = "$before" ] || fail "an unchanged run rewrote the settings"
same_file "$settings" "$DIR/params.before" "an unchanged run changed the settings"

# A failed start-up writes nothing.
[ "$(tal_pipe TAL_SETTINGS="$settings" -- CHECKS.26 /HN:7 /ZZ)" = 2 ] ||
  fail "invalid option: exit status not 2"
[ "$(cat "$DIR/err")" = 'INVALID OPTION "/ZZ"' ] || fail "invalid option: message"
same_file "$settings" "$DIR/params.before" "a failed start-up changed the settings"
echo PASS
