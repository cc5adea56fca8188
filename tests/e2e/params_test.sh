#!/bin/bash
# The parameter display on standard output, and parameters that hold from
# one run to the next through the settings file.
# Usage: params_test.sh <path-to-tal> <source-dir>
set -u
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"
. "$(dirname "$0")/lib.sh"

TAL=$(realpath "$1")
SRC=$2
work="$E2E_TMP/work"
mkdir -p "$work"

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
# Runs tal with the given arguments at 80x25 in a session of its own, waits
# for the main menu and quits with Q; the exit status must be 0.
runs=0
run_and_quit() {
  runs=$((runs + 1))
  local name="run$runs" status
  e2e_start "$name" "$work" TAL_SETTINGS="$TAL_SETTINGS" TAL_SOUND=off \
    TAL_PRINTER="$TAL_PRINTER" -- "$TAL" "$@"
  e2e_wait "$name" 'MAIN MENU' || {
    fail "$*: the main menu did not come up"
    e2e_kill "$name"
    return
  }
  e2e_type "$name" q
  status=$(e2e_wait_exit "$name")
  [ "$status" = "0" ] || fail "$*: exit status $status"
  e2e_kill "$name"
}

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
