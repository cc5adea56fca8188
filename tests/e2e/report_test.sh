#!/usr/bin/env bash
# The year report on the real program: F6 in tmux with the bars
# as block characters, LEFT and the way back to the screen as it was; and
# tal --report in a pipe, with the names of the categories file.
# Usage: report_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

six_records >"$DIR/CHECKS.26"
mkdir -p "$DIR/config/tal"
printf '# names\nRNT Rent\nSAL Salary\n' >"$DIR/config/tal/categories"

tal_start -e XDG_CONFIG_HOME="$DIR/config" -w "faketime 2026-01-20" -- CHECKS.26
wait_for "records have been used"
before=$(pane_text)
keys F6
wait_for " YEAR REPORT 2026 ── CHECKS.26"
screen_has "categories of the year" || fail "the title does not say the year"
expect_row 1 ' Month              In         Out         Net     Balance Money out'
expect_row 2 '►January       2510.00     1061.27     1448.73     1448.73 █████████████████████'
expect_row 15 ' Cleared       2500.00      950.00     1550.00     1550.00'
expect_row 16 ' Category                        Money out  Share                lines 1-6 of 7'
expect_row 17 ' RNT Rent                           950.00  89.5% ██████████████████████████████'
expect_row 19 ' UTL                                 45.20   4.3% █▌'
expect_row 23 ' LEFT RIGHT a month or the year  UP DOWN PAGE UP PAGE DOWN scroll  ESCAPE back'
keys Right
wait_for "categories of January"
keys Left Left
wait_for "categories of December"
expect_row 17 ' Money in'
keys Escape
screen_is() { [ "$(pane_text)" = "$1" ]; }
poll screen_is "$before" || fail "ESCAPE did not leave the screen as it was"
keys q
wait_exit 0

# --report in a pipe: the same tables as text, the bars as "#".
[ "$(tal_pipe XDG_CONFIG_HOME="$DIR/config" -- --report CHECKS.26)" = 0 ] || fail "--report did not exit 0"
[ "$(head -n 1 "$DIR/out")" = "YEAR REPORT 2026" ] || fail "--report: $(head -n 3 "$DIR/out")"
grep -qxF ' RNT Rent                           950.00  89.5% ##############################' "$DIR/out" ||
  fail "--report lacks the named category: $(cat "$DIR/out")"
grep -qxF ' SAL Salary                        2500.00  99.6% ##############################' "$DIR/out" ||
  fail "--report lacks the money in: $(cat "$DIR/out")"
[ "$(tal_pipe -- --report csv CHECKS.26)" = 0 ] || fail "--report csv did not exit 0"
grep -qF $'year,2026,,,2510.00,1061.27,1448.73,1448.73\r' "$DIR/out" ||
  fail "--report csv: $(cat "$DIR/out")"
[ "$(tal_pipe -- --report xml CHECKS.26)" = 2 ] || fail "--report xml did not exit 2"
echo "report: ok"
