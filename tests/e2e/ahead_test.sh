#!/usr/bin/env bash
# The balance ahead on the real program: the warning at start-up, F8 in
# tmux with its title and rows, ENTER putting the scheduled record into the
# register, the schedules file left as it was; and tal --ahead in a pipe
# with its exit status below the buffer.
# Usage: ahead_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

six_records >"$DIR/CHECKS.26"
printf '# house\nbuffer 500.00\nmonthly 25 | check | Riverside Mortgage | MTG | 1250.00\n' \
  >"$DIR/CHECKS.schedules"
cp "$DIR/CHECKS.schedules" "$DIR/schedules.before"

tal_start -w "faketime 2026-01-20" -- CHECKS.26
wait_for "LOW BALANCE AHEAD: 198.73 ON 1/25: F8"
keys F8
wait_for " BALANCE AHEAD 90 DAYS ── LOWEST -2301.27 ON 3/25"
expect_row 2 '  1/20/26       Checkbook balance today                                 1448.73'
expect_row 3 '  1/25/26 check Riverside Mortgage          MTG SCHEDULED   -1250.00     198.73'
keys Left
wait_for " BALANCE AHEAD 60 DAYS ── LOWEST -1051.27 ON 2/25"
# ENTER: the check 104 of 1/25 is a record of the register now.
keys Enter
poll row_is 3 '  1/25/26 104   Riverside Mortgage          MTG             -1250.00     198.73' ||
  fail "ENTER did not put the record in: $(row 3)"
keys Escape
wait_gone "BALANCE AHEAD"
keys q
wait_exit 0
grep -qF "104~~1~25Riverside Mortgage~~~~~~~~~MTG1250.00~~~" "$DIR/CHECKS.26" ||
  fail "the register lacks the scheduled record: $(cat "$DIR/CHECKS.26")"
same_file "$DIR/CHECKS.schedules" "$DIR/schedules.before" "the schedules file changed"

# --ahead in a pipe: 14 days, the balance under the buffer of 500.00.
ahead() { (cd "$DIR" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$DIR/home" \
  faketime 2026-01-20 "$TAL" --ahead "$@") </dev/null >"$DIR/out" 2>"$DIR/err"; echo $?; }
[ "$(ahead 14 CHECKS.26)" = 4 ] || fail "--ahead did not exit 4: $(cat "$DIR/out" "$DIR/err")"
[ "$(tail -n 1 "$DIR/out")" = "LOWEST 198.73 ON 1/25" ] || fail "--ahead: $(cat "$DIR/out")"
[ "$(ahead csv 3 CHECKS.26)" = 0 ] || fail "--ahead csv 3 did not exit 0: $(cat "$DIR/out")"
[ "$(cat "$DIR/out")" = $'date,number,payee,category,source,amount,balance\r\n2026-01-20,,Checkbook balance today,,today,,1448.73\r' ] ||
  fail "--ahead csv: $(cat -A "$DIR/out")"
echo "ahead: ok"
