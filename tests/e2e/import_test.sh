#!/usr/bin/env bash
# The bank statement on the real program in tmux at 80 x 25: an OFX
# statement reviewed, reconciled with its LEDGERBAL filled in, undone with
# one F4 and then kept through Q; the same statement with --yes, a broken
# one and one whose reader's library cannot be opened; and next year's
# register with --new-year, never over an existing one nor while another
# tal has the register.
# Usage: import_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

{
  record DEP 1 2 Payroll INC 2187.44
  record 1201 1 5 "Riverside Mortgage" MTG 1245.67 "" P
  record 1202 1 6 Scouts CHR 15.00
} >"$DIR/CHECKS.26"
cp "$DIR/CHECKS.26" "$DIR/original"

# OFX 1 as banks send it: the payroll, check 1201, check 1202 with another
# amount than the register's, and a fee the register lacks.
ofx_line() {
  printf '<STMTTRN>\n<TRNTYPE>%s\n<DTPOSTED>%s\n<TRNAMT>%s\n<FITID>%s\n%s<NAME>%s\n</STMTTRN>\n' "$@"
}
{
  printf 'OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n'
  printf 'CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n'
  printf '<OFX>\n<SIGNONMSGSRSV1>\n<SONRS>\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n'
  printf '<DTSERVER>20260201083015\n<LANGUAGE>ENG\n</SONRS>\n</SIGNONMSGSRSV1>\n'
  printf '<BANKMSGSRSV1>\n<STMTTRNRS>\n<TRNUID>1\n<STATUS>\n<CODE>0\n<SEVERITY>INFO\n</STATUS>\n'
  printf '<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>121000248\n<ACCTID>4417803321\n'
  printf '<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20251231\n<DTEND>20260131\n'
  ofx_line DIRECTDEP 20260102 2187.44 1 "" "PAYROLL HARMON"
  ofx_line CHECK 20260107 -1245.67 2 "<CHECKNUM>01201
" "CHECK 1201"
  ofx_line CHECK 20260108 -16.00 3 "<CHECKNUM>1202
" "CHECK 1202"
  ofx_line SRVCHG 20260131 -3.00 4 "" "SERVICE CHARGE"
  printf '</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>938.77\n<DTASOF>20260131\n</LEDGERBAL>\n'
  printf '</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n'
} >"$DIR/jan.ofx"

imported="$DIR/imported"
{
  record DEP 1 2 Payroll INC 2187.44 "" X
  record 1201 1 5 "Riverside Mortgage" MTG 1245.67 "" X
  record 1202 1 6 Scouts CHR 15.00
  record DM 1 31 "SERVICE CHARGE" "" 3.00 "" X
} >"$imported"

review_title=" IMPORT ── jan.ofx into CHECKS.26"

# The review, each line with its proposal, and the closing balance from the
# statement's LEDGERBAL.
tal_start -- --import jan.ofx CHECKS.26
wait_for "$review_title"
expect_row 2 ' Closing balance 938.77 from the statement'
expect_row 4 ' [X] 2026-01-02     2187.44 PAYROLL HARMON       match DEP 1/2 Payroll'
expect_row 5 ' [X] 2026-01-07    -1245.67 CHECK 1201           match 1201 1/5 Riverside...'
expect_row 6 ' [ ] 2026-01-08      -16.00 CHECK 1202           conflict: 1202 1/6 is 15.00'
expect_row 7 ' [X] 2026-01-31       -3.00 SERVICE CHARGE       new DM'
expect_row 23 ' SPACE take or leave  ENTER import  ESCAPE import nothing  UP DOWN PAGE HOME END'
# SPACE leaves a proposal and takes it again.
keys Down Space
wait_row 5 ' [ ] 2026-01-07    -1245.67 CHECK 1201           match 1201 1/5 Riverside...'
keys Space
wait_row 5 ' [X] 2026-01-07    -1245.67 CHECK 1201           match 1201 1/5 Riverside...'

# ENTER: the reconcile screen with the balance filled in and the lines marked.
keys Enter
wait_for " RECONCILE ── CHECKS.26"
wait_for " Statement 938.77   Cleared (B) 938.77   Difference 0.00"
screen_has " THE REGISTER IS RECONCILED" || fail "the import does not reconcile"
screen_has " DM     1/31 SERVICE CHARGE                        -3.00 X" ||
  fail "the new record is not listed marked"
keys Enter
wait_for "records have been used"
screen_has "4 of 900 records have been used" || fail "the new record is not in the register"

# One F4 takes back the whole import.
keys F4
keys f
wait_for "3 of 900 records have been used"
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" "$DIR/original" "F4 then Q did not give the register as it was"

# ESCAPE in the review changes nothing; the import kept and saved by Q.
tal_start -- --import jan.ofx CHECKS.26
wait_for "$review_title"
e2e_escape tal
wait_for "records have been used"
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" "$DIR/original" "ESCAPE in the review changed the register"
tal_start -- --import jan.ofx CHECKS.26
wait_for "$review_title"
keys Enter
wait_for " THE REGISTER IS RECONCILED"
keys Enter
wait_for "records have been used"
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" "$imported" "the import saved by Q"
same_file "$DIR/CHECKS.26B" "$DIR/original" "the backup is not the register before the import"

# From ENTER in the review the import is the user's: ESCAPE at the closing
# balance (a CSV gives none) keeps it and says so on row 23, and F4 still
# takes it back whole.
{
  printf 'Date,Description,Amount,Check Number\n2026-01-02,PAYROLL HARMON,2187.44,\n'
  printf '2026-01-07,CHECK 1201,-1245.67,1201\n2026-01-08,CHECK 1202,-16.00,1202\n'
  printf '2026-01-31,SERVICE CHARGE,-3.00,\n'
} >"$DIR/jan.csv"
for step in undo keep; do
  cp "$DIR/original" "$DIR/CHECKS.26"
  tal_start -- --import jan.csv CHECKS.26
  wait_for " IMPORT ── jan.csv into CHECKS.26"
  keys Enter
  wait_for " Closing balance of the bank statement:"
  e2e_escape tal
  wait_for "The statement is imported: F3 reconciles it, F4 takes it back"
  if [ "$step" = undo ]; then
    keys F4 f
    wait_for "3 of 900 records have been used"
  fi
  keys q
  wait_exit 0
  [ "$step" = keep ] || same_file "$DIR/CHECKS.26" "$DIR/original" "F4 did not take back the import"
done
same_file "$DIR/CHECKS.26" "$imported" "ESCAPE at the closing balance did not keep the import"

# A statement that cannot be read stops before the screen; a missing register is refused.
printf 'OFXHEADER:100\nDATA:OFXSGML\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRN>\n<TRNAMT>-1.00\n' >"$DIR/cut.ofx"
tal_start -- --import cut.ofx CHECKS.26
wait_exit 1
grep -q "^tal: cut.ofx" "$DIR/stderr" || fail "no message naming cut.ofx: $(cat "$DIR/stderr")"
tal_start -- --import jan.ofx CHECKS.25
wait_exit 1
[ "$(cat "$DIR/stderr")" = "CHECK REGISTER FILE NOT FOUND: CHECKS.25" ] || fail "missing: $(cat "$DIR/stderr")"
[ ! -e "$DIR/CHECKS.25" ] || fail "the import created a register"
same_file "$DIR/CHECKS.26" "$imported" "a refused import changed the register"

# --yes without a terminal.
cp "$DIR/original" "$DIR/CHECKS.26"
rm -f "$DIR/CHECKS.26B"
# 3: the conflict of check 1202 is left for the user.
rc=$(tal_pipe -- --import jan.ofx --yes CHECKS.26)
[ "$rc" = 3 ] || fail "--yes exited $rc: $(cat "$DIR/err")"
want='Account:          CHECKING ending 3321
Currency:         USD
Lines read:       4
Matched:          2
Already cleared:  0
Added:            1
Conflicts:        1
Outside the year: 0
Cleared balance:  938.77
Difference:       0.00'
# The account and its currency come first: OFX names them.
[ "$(cat "$DIR/out")" = "$want" ] || fail "--yes printed: $(cat "$DIR/out")"
same_file "$DIR/CHECKS.26" "$imported" "--yes did not save the import"
same_file "$DIR/CHECKS.26B" "$DIR/original" "--yes did not keep the backup"
[ ! -e "$DIR/TAL.PAR" ] || fail "--yes wrote the settings"
rc=$(tal_pipe -- --yes --import jan.ofx CHECKS.26)
[ "$rc" = 3 ] && grep -q "^Already cleared:  3$" "$DIR/out" || fail "a second --yes: $rc $(cat "$DIR/out")"
same_file "$DIR/CHECKS.26B" "$DIR/original" "a second --yes replaced the backup"
printf 'Date,Amount,Description\n2026-01-09,-2.00,FEE\n2026-01-10,,NO AMOUNT\n' >"$DIR/bad.csv"
rc=$(tal_pipe -- --import bad.csv --yes CHECKS.26)
[ "$rc" = 1 ] || fail "a bad statement with --yes exited $rc"
[ "$(cat "$DIR/err")" = "tal: bad.csv: line 3: no amount" ] || fail "bad.csv: $(cat "$DIR/err")"
same_file "$DIR/CHECKS.26" "$imported" "a refused --yes changed the register"
# A reader's library that cannot be opened (here a broken file found
# first) refuses the statement with the reason; the program goes on.
mkdir -p "$DIR/broken"
printf '<?xml version="1.0"?>\n<?OFX OFXHEADER="200" VERSION="220"?>\n<OFX></OFX>\n' >"$DIR/x.ofx"
while IFS='|' read -r file soname text; do
  : >"$DIR/broken/$soname"
  rc=$(tal_pipe LD_LIBRARY_PATH="$DIR/broken" -- --import "$file" --yes CHECKS.26)
  want="tal: $file: $text, which could not be loaded: $DIR/broken/$soname: file too short"
  [ "$rc" = 1 ] && [ "$(cat "$DIR/err")" = "$want" ] || fail "$file without $soname: $rc $(cat "$DIR/err")"
done <<TABLE
jan.csv|libcsv.so.3|CSV statements are read with the libcsv library
x.ofx|libexpat.so.1|OFX 2 is read with the expat library
TABLE
same_file "$DIR/CHECKS.26" "$imported" "a statement without its library changed the register"
rc=$(tal_pipe -- --import jan.ofx --yes)
[ "$rc" = 2 ] || fail "--yes without a register exited $rc"

# --new-year: the balance forward and the record not cleared.
rc=$(tal_pipe -- --new-year CHECKS.26)
[ "$rc" = 0 ] || fail "--new-year exited $rc: $(cat "$DIR/err")"
[ "$(cat "$DIR/out")" = "CHECKS.27: 2 records" ] || fail "--new-year printed: $(cat "$DIR/out")"
{
  record DEP 1 1 "Balance forward" "" 938.77 "From 2026" X
  record 1202 1 1 Scouts CHR 15.00 "from 1/6/26"
} >"$DIR/next"
same_file "$DIR/CHECKS.27" "$DIR/next" "CHECKS.27"
same_file "$DIR/CHECKS.26" "$imported" "--new-year changed CHECKS.26"
echo "next year's own" >"$DIR/CHECKS.27"
rc=$(tal_pipe -- --new-year CHECKS.26)
[ "$rc" = 1 ] || fail "--new-year over CHECKS.27 exited $rc"
[ "$(cat "$DIR/err")" = "tal: CHECKS.27 exists already; it is kept" ] || fail "$(cat "$DIR/err")"
[ "$(cat "$DIR/CHECKS.27")" = "next year's own" ] || fail "--new-year replaced CHECKS.27"
rm "$DIR/CHECKS.27"

# A register open in another tal is refused by both commands.
tal_start -- CHECKS.26
wait_for "records have been used"
rc=$(tal_pipe -- --new-year CHECKS.26)
[ "$rc" = 1 ] || fail "--new-year on a register in use exited $rc"
[ "$(cat "$DIR/err")" = "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: CHECKS.26" ] ||
  fail "in use: $(cat "$DIR/err")"
[ ! -e "$DIR/CHECKS.27" ] || fail "--new-year wrote CHECKS.27 for a register in use"
rc=$(tal_pipe -- --import jan.ofx --yes CHECKS.26)
[ "$rc" = 1 ] || fail "--yes on a register in use exited $rc"
keys q
wait_exit 0
same_file "$DIR/CHECKS.26" "$imported" "the register in use"

# The user's payees: a rule, this year's register and last year's beside it
# name the new records of a CSV statement, the bank's text kept in the Memo.
{
  record DM 1 6 Starbucks FUD 4.50
  record 1301 1 5 "Riverside Mortgage Co" MTG 1245.67 "" X
} >"$DIR/HOME.26"
record DM 12 3 Netflix ENT 15.49 "" X >"$DIR/HOME.25"
cp "$DIR/HOME.25" "$DIR/HOME.25.before"
mkdir -p "$DIR/home/.config/tal"
printf '# my payees\nGYM = Iron Works Gym ; HLT\n' >"$DIR/home/.config/tal/payees"
printf 'Date,Description,Amount\n%s\n%s\n%s\n%s\n' \
  "2026-01-20,STARBUCKS #1234 SEATTLE WA,-3.95" "2026-01-25,NETFLIX.COM 866-579-7172 CA,-15.49" \
  "2026-01-26,IRON GYM MONTHLY,-30.00" "2026-02-05,RIVERSIDE MORTGAGE ACH 02/05,-1250.00" \
  >"$DIR/feb.csv"
tal_start -- --import feb.csv HOME.26
wait_for " IMPORT ── feb.csv into HOME.26"
expect_row 4 ' [X] 2026-01-20       -3.95 STARBUCKS #1234...   new DM Starbucks / FUD'
expect_row 5 ' [X] 2026-01-25      -15.49 NETFLIX.COM...       new DM Netflix / ENT'
expect_row 6 ' [X] 2026-01-26      -30.00 IRON GYM MONTHLY     new DM Iron Works Gym / HLT'
expect_row 7 ' [X] 2026-02-05    -1250.00 RIVERSIDE...         new DM Riverside Mortgage Co...'
expect_row 21 ' STARBUCKS #1234 SEATTLE WA · new DM Starbucks / FUD (payee from the register; P'
keys Down
wait_for " NETFLIX.COM 866-579-7172 CA · new DM Netflix / ENT (payee from last year's"
keys Enter
type_text "-2545.11"
keys Enter
wait_for " THE REGISTER IS RECONCILED"
keys Enter
wait_for "records have been used"
keys q
wait_exit 0
{
  record DM 1 6 Starbucks FUD 4.50
  record 1301 1 5 "Riverside Mortgage Co" MTG 1245.67 "" X
  record DM 1 20 Starbucks FUD 3.95 "STARBUCKS #1234 S" X
  record DM 1 25 Netflix ENT 15.49 "NETFLIX.COM 866-5" X
  record DM 1 26 "Iron Works Gym" HLT 30.00 "IRON GYM MONTHLY" X
  record DM 2 5 "Riverside Mortgage Co" MTG 1250.00 "RIVERSIDE MORTGAG" X
} >"$DIR/home.want"
same_file "$DIR/HOME.26" "$DIR/home.want" "the new records do not have the user's payees"
same_file "$DIR/HOME.25" "$DIR/HOME.25.before" "last year's register changed"
# The payroll line of the first import, matched to the register's deposit, was learned.
grep -qx "+ PAYROLL HARMON = Payroll ; INC" "$DIR/home/.local/share/tal/payees" ||
  fail "no learned pair: $(cat "$DIR/home/.local/share/tal/payees" 2>&1)"
[ "$(stat -c %a "$DIR/home/.local/share/tal/payees")" = 600 ] || fail "the learned pairs are not mode 600"

echo "import: all checks pass"
