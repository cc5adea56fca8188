#!/usr/bin/env bash
# `tal --export` read by the tools it is made for: hledger and ledger read the
# journal of the sample register and of a varied 900-record register without
# an error, and the checking account's balance and cleared balance they give
# are the closing checkbook balance and the bank statement balance that tal
# itself shows; Python's csv module reads the CSV back as the register's rows.
# The register file, its backup and the settings stay as they were.
# Usage: export_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
# No one's ~/.ledgerrc or ~/.hledger.journal comes into it.
export LANG=C.UTF-8 TAL_SETTINGS=$DIR/TAL.PAR TAL_SOUND=off HOME=$DIR/home
unset LEDGER_FILE LEDGER_INIT
cd "$DIR" || exit 1
check="python3 $SRC/tests/e2e/export_check.py"

for tool in hledger ledger python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (make deps installs it)"
done

# The number at the end of a balance message on row 16.
shown_amount() { row 16 | sed -En 's/.* (is|be) (-?[0-9]+\.[0-9]{2}) .*/\2/p'; }

# tal's own closing checkbook balance (C on the last record) and bank
# statement balance (B), as a person reads them on the screen.
tal_balances() {
  tal_start -- "$1"
  wait_for "records have been used"
  keys End
  keys c
  wait_for "Your closing checkbook balance is"
  closing=$(shown_amount)
  keys b
  wait_for "The last bank statement balance should be"
  statement=$(shown_amount)
  tal_end_session
  [ -n "$closing" ] && [ -n "$statement" ] || fail "$1: no balances on the screen ($closing, $statement)"
}

# Balances of assets:checking as hledger and ledger report them.
hledger_balance() {
  hledger -f "$1" bal assets:checking -N -E -O csv "${@:2}" | tail -n 1 | cut -d, -f2 | tr -d '"'
}
ledger_balance() {
  local b
  b=$(ledger -f "$1" --empty bal '^assets:checking$' "${@:2}" | awk 'NR == 1 { print $1 }')
  echo "${b:-0}"
}

export_and_check() {
  local name=$1 year=$2
  cp "$DIR/$name" "$DIR/$name.original"
  "$TAL" --export journal "$name" >"$DIR/$name.journal" 2>"$DIR/journal.err" ||
    fail "$name: --export journal exited $?"
  "$TAL" --export csv "$name" >"$DIR/$name.csv" 2>"$DIR/csv.err" || fail "$name: --export csv exited $?"
  # Only the records whose date is impossible are named, the same by both.
  grep -Evq "^tal: record [0-9]+ .*has no date of $year: month \".*\" day \".*\"; it stands under the date of the record before it$" "$DIR/journal.err" &&
    fail "$name: journal messages on standard error: $(cat "$DIR/journal.err")"
  grep -Evq "^tal: record [0-9]+ .*has no date of $year: month \".*\" day \".*\"; its date is left empty$" "$DIR/csv.err" &&
    fail "$name: CSV messages on standard error: $(cat "$DIR/csv.err")"
  [ "$(sed 's/; .*//' "$DIR/journal.err")" = "$(sed 's/; .*//' "$DIR/csv.err")" ] ||
    fail "$name: the journal and the CSV name other records"
  same_file "$DIR/$name" "$DIR/$name.original" "$name: the export changed the register file"
  [ -e "$DIR/${name}B" ] && fail "$name: the export made a backup"
  [ -e "$DIR/TAL.PAR" ] && fail "$name: the export wrote the settings"

  hledger -f "$DIR/$name.journal" check >"$DIR/hledger.err" 2>&1 ||
    fail "$name: hledger does not read the journal: $(head -5 "$DIR/hledger.err")"
  ledger -f "$DIR/$name.journal" bal >/dev/null 2>"$DIR/ledger.err" && [ ! -s "$DIR/ledger.err" ] ||
    fail "$name: ledger does not read the journal: $(head -5 "$DIR/ledger.err")"
  $check csv "$name" "$year" <"$DIR/$name.csv" || fail "$name: the CSV rows differ"

  tal_balances "$name"
  local expected
  expected=$($check balances "$name")
  $check same "$closing" "${expected% *}" "$name: tal's closing balance against the records" ||
    fail "see above"
  $check same "$statement" "${expected#* }" "$name: tal's statement balance against the records" ||
    fail "see above"
  local h hc l lc
  h=$(hledger_balance "$DIR/$name.journal")
  hc=$(hledger_balance "$DIR/$name.journal" -C)
  l=$(ledger_balance "$DIR/$name.journal")
  lc=$(ledger_balance "$DIR/$name.journal" --cleared)
  for pair in "$h:$closing:hledger's balance of assets:checking" \
    "$hc:$statement:hledger's cleared balance" \
    "$l:$closing:ledger's balance of assets:checking" \
    "$lc:$statement:ledger's cleared balance"; do
    IFS=: read -r got want what <<<"$pair"
    $check same "$got" "$want" "$name: $what" || fail "see above"
  done
  # The journal is read as tal wrote it: every record, in register order.
  [ "$(hledger -f "$DIR/$name.journal" reg assets:checking -O csv | tail -n +2 | wc -l)" = \
    "$(($(wc -c <"$DIR/$name") / 69))" ] || fail "$name: hledger does not see every record"
}

cp "$SRC/examples/SAMPLE.26" "$DIR/SAMPLE.26"
export_and_check SAMPLE.26 2026
$check make 900 26 >"$DIR/MANY.24"
export_and_check MANY.24 2024
# Any printable characters in every field, the Amount's too: tal's own
# balances on the screen are those of the records.
$check wild 300 0 >"$DIR/WILD0.26"
export_and_check WILD0.26 2026

# 40 registers of 300 records whose fields hold any printable characters:
# each journal read by both tools without an error, with the balances the
# records give (those tal shows, as the registers above have shown), and
# each CSV read back as the register's rows.
wild_check() {
  local seed=$1 name=WILD$1.26 expected h hc l lc
  $check wild 300 "$seed" >"$DIR/$name"
  # (Standard error names the records whose date is impossible.)
  "$TAL" --export journal "$name" >"$DIR/$name.journal" 2>"$DIR/$name.journal.err" ||
    echo "$name: --export journal exited $?"
  "$TAL" --export csv "$name" >"$DIR/$name.csv" 2>"$DIR/$name.csv.err" ||
    echo "$name: --export csv exited $?"
  $check csv "$name" 2026 <"$DIR/$name.csv" 2>&1 | sed "s/^/$name: /"
  hledger -f "$DIR/$name.journal" check 2>&1 | head -5 | sed "s/^/$name: hledger: /"
  ledger -f "$DIR/$name.journal" bal 2>&1 >/dev/null | head -5 | sed "s/^/$name: ledger: /"
  expected=$($check balances "$name")
  h=$(hledger_balance "$DIR/$name.journal")
  hc=$(hledger_balance "$DIR/$name.journal" -C)
  l=$(ledger_balance "$DIR/$name.journal")
  lc=$(ledger_balance "$DIR/$name.journal" --cleared)
  $check same "$h" "${expected% *}" "$name: hledger's balance" 2>&1
  $check same "$hc" "${expected#* }" "$name: hledger's cleared balance" 2>&1
  $check same "$l" "${expected% *}" "$name: ledger's balance" 2>&1
  $check same "$lc" "${expected#* }" "$name: ledger's cleared balance" 2>&1
}
for seed in $(seq 1 40); do
  wild_check "$seed" >"$DIR/wild$seed.out" &
  [ $((seed % 8)) -eq 0 ] && wait
done
wait
cat "$DIR"/wild*.out >"$DIR/wild.out"
[ -s "$DIR/wild.out" ] && fail "registers of any characters: $(head -20 "$DIR/wild.out")"

# Two years' journals, the check of 12/28 carried into the next year by
# --new-year (and cleared there): hledger and ledger count it once, as
# December's, and agree on every total.
{
  record DEP 1 1 "Balance forward" "" 1000.00 "From 2025" X
  record 1356 12 28 "Riverside Mortgage Co" MTG 45.20 "" ""
  record 1357 12 29 "Corner Grocery" FUD 9.99 "" X
  record DM 12 30 "Service fee" FEE 3.50 "fee" ""
} >"$DIR/CARRY.26"
"$TAL" --new-year CARRY.26 >/dev/null || fail "--new-year CARRY.26 failed"
# The check clears in January.
sed -i 's/^\(1356.\{62\}\)~/\1X/' "$DIR/CARRY.27"
grep -q '^1356~1~1~.*from 12/28/26~*X' "$DIR/CARRY.27" ||
  fail "the check is not carried to 1/1 and marked X: $(cat "$DIR/CARRY.27")"
"$TAL" --export journal CARRY.26 >"$DIR/26.journal" && "$TAL" --export journal CARRY.27 >"$DIR/27.journal" ||
  fail "the two years' journals are not written"
h=$(hledger -f "$DIR/26.journal" -f "$DIR/27.journal" bal expenses -N -O csv | grep -v '^"account"')
[ "$h" = '"expenses:FEE","$3.50"
"expenses:FUD","$9.99"
"expenses:MTG","$45.20"' ] || fail "hledger counts the carried records otherwise: $h"
l=$(ledger -f "$DIR/26.journal" -f "$DIR/27.journal" --flat --no-total bal '^expenses' | sed 's/^ *//')
[ "$l" = '$3.50  expenses:FEE
$9.99  expenses:FUD
$45.20  expenses:MTG' ] || fail "ledger counts the carried records otherwise: $l"
for tool in hledger ledger; do
  for account in assets:checking 'equity:opening balances'; do
    if [ $tool = hledger ]; then
      got=$(hledger -f "$DIR/27.journal" bal "^$account\$" -N -O csv | tail -n 1 | cut -d, -f2 | tr -d '"')
    else
      got=$(ledger -f "$DIR/27.journal" --empty bal "^$account\$" | awk 'NR == 1 { print $1 }')
    fi
    $check same "$got" "$([ "$account" = assets:checking ] && echo 941.31 || echo -941.31)" \
      "27.journal: $tool's $account" || fail "see above"
  done
done

# The exit statuses and messages of a failed export.
"$TAL" --export xml SAMPLE.26 >"$DIR/out" 2>"$DIR/err"
[ $? -eq 2 ] || fail "an unknown format does not exit 2"
grep -q "tal --export csv|journal FILE" "$DIR/err" || fail "an unknown format is not told"
"$TAL" --export csv MISSING.26 </dev/null >"$DIR/out" 2>"$DIR/err"
[ $? -eq 1 ] || fail "a missing file does not exit 1"
[ "$(cat "$DIR/err")" = "CHECK REGISTER FILE NOT FOUND: MISSING.26" ] || fail "missing: $(cat "$DIR/err")"
[ -e "$DIR/MISSING.26" ] && fail "the export created a register"
"$TAL" --export csv SAMPLE.TXT >"$DIR/out" 2>"$DIR/err"
[ $? -eq 2 ] || fail "a name without a year does not exit 2"
[ -s "$DIR/out" ] && fail "a failed export wrote to standard output"
# A write that fails is no success.
"$TAL" --export journal SAMPLE.26 >/dev/full 2>"$DIR/err"
[ $? -eq 1 ] || fail "an export to a full disk does not exit 1"
grep -q "cannot write the export" "$DIR/err" || fail "a failed write is not told"
for cmd in "--help" "--version" "--report SAMPLE.26"; do
  # shellcheck disable=SC2086
  "$TAL" $cmd >/dev/full 2>"$DIR/err"
  [ $? -eq 1 ] || fail "tal $cmd to a full disk does not exit 1"
  grep -q "No space left on device" "$DIR/err" || fail "tal $cmd: a failed write is not told"
done
# A reader that stops reading is no failure and nothing to tell.
"$TAL" --report SAMPLE.26 2>"$DIR/err" | head -1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || [ "$status" -eq 141 ] || fail "tal --report | head -1 exits $status"
[ -s "$DIR/err" ] && fail "tal --report | head -1 tells: $(cat "$DIR/err")"
true
