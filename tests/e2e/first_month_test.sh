#!/usr/bin/env bash
# The README's first month on the real program in tmux at 80 x 24, with the
# same keys and the figures the README gives: a new register, the opening
# balance, a paycheck, two checks and a card payment; the January statement
# of examples/ imported, reviewed and reconciled; a deletion undone; a
# check printed to PDF; the journal for hledger; next year's register.
# Usage: first_month_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"
cp "$SRC/examples/january.ofx" "$DIR/"

# Types each field's text with ENTER after it; the last one with ESCAPE.
record_keys() {
  local f
  for f in "$@"; do
    case $f in
      ENTER) keys Enter ;;
      TAB) keys Tab ;;
      *) type_text "$f" ;;
    esac
  done
  e2e_escape tal
}

# 1. Create the register.
tal_start -s 80x24 -t -- CHECKS.26
wait_for "CREATE NEW CHECK REGISTER FILE (Y/N):"
keys y
wait_for "0 of 900 records have been used"
# 2 to 6. The opening balance (a Balance forward record), the paycheck, check 101, the card payment, check 102.
keys IC
record_keys d 1 ENTER 1 ENTER "Balance forward" ENTER ENTER 500
wait_for "Amount 500.00"
keys IC
record_keys d 1 ENTER 2 ENTER "Paycheck Harmon Tool" ENTER INC ENTER 2150
wait_for "Amount 2150.00"
keys IC
record_keys 101 ENTER 1 ENTER 5 ENTER "Riverside Mortgage Co" ENTER MTG ENTER 1245.67
wait_for "Amount 1245.67"
keys IC
record_keys - 1 ENTER 12 ENTER "Visa card payment" ENTER CRD ENTER 300
wait_for "Amount 300.00"
keys IC
record_keys TAB TAB 28 ENTER "City Water Dept" ENTER UTL ENTER 42.28
wait_row 14 '          ║   Number 102                          Month 1  Day 28    ║'
keys F2
wait_for "record 5 of 5"
wait_row 6 ' 102    1/28 City Water Dept             UTL      -42.28                1062.05'
e2e_escape tal
keys q
wait_exit 0
[ -f "$DIR/CHECKS.26B" ] && fail "a backup of a register that was not there"

# 7 and 8. The import's review, then the reconcile with the opening balance marked.
tal_start -s 80x24 -- --import january.ofx CHECKS.26
wait_for "Taking 4   match 3  new 1"
screen_has "match 101 1/5 Riverside" || fail "check 101 is not proposed"
screen_has "match DM 1/12 Visa card payment" || fail "the card payment is not proposed"
keys Enter
wait_for "Statement 1098.33   Cleared (B) 598.33   Difference 500.00"
keys Space
wait_for "THE REGISTER IS RECONCILED"
keys Enter
wait_for "MAIN MENU"
keys b
wait_for "The last bank statement balance should be 1098.33"
# 9. A deletion undone.
keys End Up
wait_for "Number 102"
keys DC
wait_for "CONFIRM DELETION OF RECORD (Y/N)"
keys y
wait_for "MONTHLY SERVICE FEE"
keys F4
wait_for "Number 102"
keys q
wait_exit 0
[ -f "$DIR/CHECKS.26B" ] || fail "no backup CHECKS.26B after the second save"

# 10. Check 102 printed to PDF.
tal_start -s 80x24 -e TAL_PRINTER=pdf:check.pdf -- CHECKS.26
wait_for "records have been used"
keys End Up
wait_for "Number 102"
keys P
wait_for "Mark P"
keys q
wait_exit 0
[ -s "$DIR/check.pdf" ] || fail "no check.pdf"

# 11. The journal for hledger, and 12. next year's register.
cd "$DIR" || fail "no $DIR"
"$TAL" --export journal CHECKS.26 >checks.journal || fail "the export fails"
grep -q 'equity:opening balances' checks.journal || fail "the opening balance is not equity"
if command -v hledger >/dev/null; then
  hledger -f checks.journal bal assets:checking | grep -q '^ *\$1056\.05  assets:checking$' ||
    fail "hledger's checkbook balance is not 1056.05"
  hledger -f checks.journal bal assets:checking -C | grep -q '^ *\$1098\.33  assets:checking$' ||
    fail "hledger's cleared balance is not 1098.33"
fi
[ "$("$TAL" --new-year CHECKS.26)" = "CHECKS.27: 2 records" ] || fail "the new year's count"
grep -q '^102.*from 1/28/26' CHECKS.27 || fail "check 102 is not carried to 1/1 from 1/28/26"
echo "first month: every step gives what the README says"
