#!/bin/bash
# The parameter display on standard output, and parameters that hold from
# one run to the next through the settings file.
# Usage: params_test.sh <path-to-tal> <source-dir>
set -uo pipefail

TAL=$(realpath "$1")
SRC=$2
work=$(mktemp -d)
sock="tal-params-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

export TAL_SETTINGS=$work/config/tal/TAL.PAR
export TAL_SOUND=off
export TAL_PRINTER=$work/tal.prn
unset TAL_LARGE_PRINT

# --- No arguments: the display as text in a pipe, exit 0 ------------------
"$TAL" </dev/null >"$work/display.txt" 2>"$work/display.err"
status=$?
[ "$status" -eq 0 ] || fail "no arguments: exit status $status"
[ "$(tail -n 1 "$work/display.txt")" = "TAL PARAMETER DISPLAY" ] ||
  fail "no arguments: last line is not the closing text"
[ "$(wc -l <"$work/display.txt")" -eq 24 ] || fail "no arguments: not 24 lines"
grep -qx '       /HN:40    /HY:53    /HP:5     /HA:45    /HD:5     /HM:5' "$work/display.txt" ||
  fail "no arguments: row 16 with the delivered values"
grep -qx '    Current data entry parameters:  /KC:0   /TC:3   /M1' "$work/display.txt" ||
  fail "no arguments: row 10 with the delivered values"
grep -q ' $' "$work/display.txt" && fail "no arguments: a line ends in a blank"
[ -s "$work/display.err" ] && fail "no arguments: standard error not empty"
[ -e "$TAL_SETTINGS" ] && fail "no arguments: the settings file was written"

# --- A run in the terminal that ends with Q --------------------------------
# Runs tal with the given arguments at 80x25, waits for the main menu,
# quits with Q and leaves the exit status in $work/rc.
run_and_quit() {
  rm -f "$work/rc"
  tmux -L "$sock" kill-server 2>/dev/null
  tmux -L "$sock" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -c "$work" \
    "$(printf '%q ' "$TAL" "$@"); echo \$? >'$work/rc'"
  local i
  for i in $(seq 100); do
    tmux -L "$sock" capture-pane -p 2>/dev/null | grep -q 'MAIN MENU' && break
    sleep 0.1
  done
  tmux -L "$sock" capture-pane -p | grep -q 'MAIN MENU' || {
    fail "$*: the main menu did not come up"
    return
  }
  tmux -L "$sock" send-keys q
  for i in $(seq 100); do
    [ -s "$work/rc" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/rc" 2>/dev/null)" = "0" ] || fail "$*: exit status $(cat "$work/rc" 2>/dev/null)"
}

# No status line, so that the window has all 25 rows.
echo 'set -g status off' >"$work/tmux.conf"

# A register of one check: each field filled from the left, "~" for empty.
field() {
  local text=$1 width=$2 i
  printf '%s' "$text"
  for ((i = ${#text}; i < width; i++)); do printf '~'; done
}
{
  field 101 5; field 01 2; field 02 2; field GROCER 27; field FOO 3; field 12.34 10
  field "" 17; field "" 1; printf '\r\n'
} >"$work/CHECKS.26"
[ "$(wc -c <"$work/CHECKS.26")" -eq 69 ] || fail "the register is not one record"

run_and_quit CHECKS.26 /HN:105 /vn:-3
[ -e "$TAL_SETTINGS" ] || fail "the changed value was not written back"
[ "$(wc -c <"$TAL_SETTINGS")" -eq 85 ] || fail "the settings file is not 85 bytes"
[ "$(head -c 5 "$TAL_SETTINGS")" = "{ZUN}" ] || fail "the settings file has no marker"
# /HN at offset 5 + 49, /VN at 5 + 48.
[ "$(od -An -tu1 -j53 -N2 "$TAL_SETTINGS" | tr -s ' ')" = " 253 105" ] ||
  fail "the settings file does not hold /VN:-3 /HN:105"

# The next run without parameters shows the stored values.
"$TAL" </dev/null >"$work/display2.txt"
grep -q '^       /VN:-3    /VY:2 ' "$work/display2.txt" || fail "display: /VN:-3 not shown"
grep -q '^       /HN:105   /HY:53 ' "$work/display2.txt" || fail "display: /HN:105 not shown"

# A run that repeats the stored values leaves the file untouched.
touch -d '2001-01-01 00:00:00' "$TAL_SETTINGS"
before=$(stat -c '%i %Y %s' "$TAL_SETTINGS")
cp "$TAL_SETTINGS" "$work/settings.before"
run_and_quit CHECKS.26 /HN:105
[ "$(stat -c '%i %Y %s' "$TAL_SETTINGS")" = "$before" ] || fail "an unchanged run rewrote the settings"
cmp -s "$TAL_SETTINGS" "$work/settings.before" || fail "an unchanged run changed the settings"

# A failed start-up writes nothing.
"$TAL" CHECKS.26 /HN:7 /ZZ </dev/null >/dev/null 2>"$work/invalid.err"
status=$?
[ "$status" -eq 2 ] || fail "invalid option: exit status $status"
[ "$(cat "$work/invalid.err")" = 'INVALID OPTION "/ZZ"' ] || fail "invalid option: message"
cmp -s "$TAL_SETTINGS" "$work/settings.before" || fail "a failed start-up changed the settings"

[ "$failures" -eq 0 ] || exit 1
echo "params: all passed"
