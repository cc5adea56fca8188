#!/usr/bin/env bash
# Imports started at once (cron jobs of several registers) share the
# learned payees and the accounts files: every run's learned pair and
# account tie is in them afterwards, and no temporary file is left.
# Usage: concurrent_runs_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

RUNS=16
export XDG_DATA_HOME=$DIR/data
mkdir -p "$XDG_DATA_HOME/tal"
# Learned pairs and accounts of earlier runs, which every run must keep.
printf 'OLDER = Older ; OLD\n' >"$XDG_DATA_HOME/tal/payees"
printf '9\t9\t/elsewhere/CHECKS.26\n' >"$XDG_DATA_HOME/tal/accounts"

# A word of letters for each run: a learned key holds no digits.
name_of() { printf 'EMPLOYER%s' "$(printf '%s' "$1" | tr 0-9 A-J)"; }
for k in $(seq $RUNS); do
  mkdir -p "$DIR/r$k"
  record DEP 1 2 "Payee $k" INC 100.00 >"$DIR/r$k/CHECKS.26"
  {
    printf 'OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>'
    printf '<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>%s<ACCTTYPE>CHECKING</BANKACCTFROM>' "$k"
    printf '<BANKTRANLIST><STMTTRN><TRNTYPE>DEP<DTPOSTED>20260102<TRNAMT>100.00<FITID>1'
    printf '<NAME>%s</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n' \
      "$(name_of "$k")"
  } >"$DIR/r$k/stmt.ofx"
done

# Every run waits for the same moment to start.
pids=()
for k in $(seq $RUNS); do
  (
    cd "$DIR/r$k" || exit 9
    while [ ! -e "$DIR/go" ]; do sleep 0.01; done
    "$TAL" --import stmt.ofx --yes CHECKS.26 >out 2>err
    echo $? >status
  ) &
  pids+=($!)
done
touch "$DIR/go"
wait "${pids[@]}"

for k in $(seq $RUNS); do
  [ "$(cat "$DIR/r$k/status")" = 0 ] || fail "run $k: exit $(cat "$DIR/r$k/status"): $(cat "$DIR/r$k/err")"
  grep -q "^+ $(name_of "$k") = Payee $k ; INC$" "$XDG_DATA_HOME/tal/payees" ||
    fail "run $k lost its learned pair"
  grep -q "^1	$k	$DIR/r$k/CHECKS.26$" "$XDG_DATA_HOME/tal/accounts" ||
    fail "run $k lost its account"
done
grep -q "^OLDER = Older ; OLD$" "$XDG_DATA_HOME/tal/payees" || fail "an older pair was lost"
grep -q "^9	9	/elsewhere/CHECKS.26$" "$XDG_DATA_HOME/tal/accounts" || fail "an older account was lost"
[ "$(grep -c . "$XDG_DATA_HOME/tal/accounts")" -eq $((RUNS + 1)) ] || fail "accounts: $(cat "$XDG_DATA_HOME/tal/accounts")"
left=$(find "$XDG_DATA_HOME/tal" -name '.*')
[ -z "$left" ] || fail "left behind: $left"
true
