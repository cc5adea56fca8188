#!/usr/bin/env bash
# Printing as a person does it in the real program in tmux at 80 x 25, to a
# file printer (TAL_PRINTER=path): SHIFT-P prints a check, SHIFT-W notes one
# as hand written, SHIFT-H prints the rest, a second SHIFT-H prints nothing,
# L prints a full and a partial listing, and with /SS the listing waits for
# the space bar. The printer file holds every job byte for byte, and Q
# saves the marks. A check of a register of 1989 carries the year of the
# file's extension.
# Usage: suite_print_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

{
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00 Jan X
  record 102 1 5 Grocer FOO 61.07
  record DM 1 9 "Bank fee" FEE 5.00
  record 103 1 12 "Electric Co" UTL 45.20
  record 104 1 15 Water UTL 10.00
} >"$DIR/CHECKS.26"

prn=$DIR/tal.prn
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
size_is() { [ "$(size_of "$1")" -eq "$2" ]; }
menu_is() { wait_row 9 "          ║$1║"; }
main_menu='   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   '

# A check in the delivered layout: number, date ending in column 54, payee,
# amount, amount in words, memo (all placed by spacing from column 1).
check_bytes() {
  printf '\n\n\n%39s%s\r' '' "$1"
  printf '\n\n%*s%s\r' $((54 - ${#2})) '' "$2"
  printf '\n\n    %s\r%44s%s\r' "$3" '' "$4"
  printf '\n\n    %s\r' "$5"
  printf '\n\n\n\n    %s\r' "$6"
  printf '\n\n\n\n'
}
# Listing lines: each line of the input ends in CR LF.
crlf() { sed 's/$/\r/'; }

listing_tail() {
  crlf <<'EOF'

                            The last statement balance should be --> 1550.00


                                                             CATEGORY TOTALS

                                                             FEE        5.00
                                                             FOO       61.07
                                                             RNT      950.00
                                                             SAL     2500.00
                                                             UTL       55.20
EOF
  printf '\f'
}

check_bytes 102 "January 5th,  26" Grocer 61.07 "-- Sixty-one & 07/100s --" "" >"$DIR/check1"
check_bytes 104 "January 15th,  26" Water 10.00 "-- Ten & 00/100s --" "" >"$DIR/check2"
crlf <<'EOF' >"$DIR/partial-records"
       102   1-5   Grocer {FOO}                         61.07  P     1488.93
        DM   1-9   Bank fee {FEE}                       -5.00        1483.93
       103   1-12  Electric Co {UTL}                    45.20  W     1438.73
       104   1-15  Water {UTL}                          10.00  P     1428.73
EOF
{
  crlf <<'EOF'

                                                                      Page 1
     CHECKS.26 on 3/7/26

       DEP   1-1   Salary {SAL}                      +2500.00  X     2500.00
       101   1-3   Rent {RNT/Jan}                      950.00  X     1550.00
EOF
  cat "$DIR/partial-records"
  listing_tail
} >"$DIR/full"
{
  crlf <<'EOF'

                                                                      Page 1
     PARTIAL LISTING of CHECKS.26 on 3/7/26

EOF
  cat "$DIR/partial-records"
  listing_tail
} >"$DIR/partial"
cat "$DIR/check1" "$DIR/check2" "$DIR/full" "$DIR/partial" >"$DIR/expected.prn"
check1=$(size_of "$DIR/check1")
check2=$(size_of "$DIR/check2")
full=$(size_of "$DIR/full")

tal_start -w "faketime 2026-03-07" -- CHECKS.26
wait_for "6 of 900 records have been used"

# SHIFT-P on the unmarked check 102.
keys Down Down
wait_row 16 '          ║   Payee  Grocer                          Category FOO    ║'
keys P
wait_row 18 '          ║   Amount 61.07        Memo                     Mark P    ║'
poll size_is "$prn" "$check1" || fail "the check did not reach the printer file"
# A printed check is not printed again.
keys P f
wait_for "(Rec #3)"
size_is "$prn" "$check1" || fail "SHIFT-P printed a check marked P"

# SHIFT-W on check 103: the mark, and nothing printed.
keys Down Down
wait_row 16 '          ║   Payee  Electric Co                     Category UTL    ║'
keys W
wait_row 18 '          ║   Amount 45.20        Memo                     Mark W    ║'

# SHIFT-H prints the one unprinted check left, 104, and comes back to 103.
keys H
poll size_is "$prn" $((check1 + check2)) || fail "the batch did not print check 104"
wait_row 16 '          ║   Payee  Electric Co                     Category UTL    ║'
keys Down
wait_row 18 '          ║   Amount 10.00        Memo                     Mark P    ║'
# A second batch finds nothing to print.
keys H f
wait_for "(Rec #6)"
size_is "$prn" $((check1 + check2)) || fail "a second batch printed again"

# L from the first record is the full listing, from the third a partial one.
keys Home
wait_row 14 '          ║   Number DEP                          Month 1  Day 1     ║'
keys l
menu_is "$main_menu"
poll size_is "$prn" $((check1 + check2 + full)) || fail "the full listing did not reach the printer file"
keys Down Down
wait_row 16 '          ║   Payee  Grocer                          Category FOO    ║'
keys l
poll size_is "$prn" "$(size_of "$DIR/expected.prn")" || fail "the partial listing did not reach the printer file"
cmp "$prn" "$DIR/expected.prn" || {
  diff <(cat -A "$prn") <(cat -A "$DIR/expected.prn") >&2
  fail "the printer file is not the two checks and the two listings"
}

keys q
wait_exit 0
{
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00 Jan X
  record 102 1 5 Grocer FOO 61.07 "" P
  record DM 1 9 "Bank fee" FEE 5.00
  record 103 1 12 "Electric Co" UTL 45.20 "" W
  record 104 1 15 Water UTL 10.00 "" P
} >"$DIR/expected"
same_file "$DIR/CHECKS.26" "$DIR/expected" "the marks were not saved"
[ -s "$DIR/stderr" ] && fail "tal wrote to standard error"

# --- Single sheets: the listing waits for paper, and only SPACE goes on ---
rm -f "$prn"
tal_start -w "faketime 2026-03-07" -- CHECKS.26 /SS
wait_for "6 of 900 records have been used"
keys End
wait_row 16 '          ║   Payee  Water                           Category UTL    ║'
keys l
menu_is '            LOAD PAPER AND STRIKE THE SPACE BAR           '
keys Escape
sleep 0.5  # ESCAPE alone, not the start of an Alt key with the x
keys x Enter
sleep 0.5
menu_is '            LOAD PAPER AND STRIKE THE SPACE BAR           '
[ -e "$prn" ] && [ "$(size_of "$prn")" -gt 0 ] && fail "the listing printed before the space bar"
keys Space
menu_is "$main_menu"
poll test -s "$prn" || fail "the listing was not printed after the space bar"
poll grep -q "PARTIAL LISTING of CHECKS.26 on 3/7/26" "$prn" || fail "no partial listing heading"
keys q
wait_exit 0

# --- A register of another year: the check's year is the file's extension,
# not the clock's, and its memo is printed too -----------------------------
rm -f "$prn"
record 101 9 25 "ELECTRIC CO" UTL 45.20 "ACCT 1234" >"$DIR/CHECKS.89"
check_bytes 101 "September 25th,  89" "ELECTRIC CO" 45.20 "-- Forty-five & 20/100s --" \
  "ACCT 1234" >"$DIR/check89"
tal_start -w "faketime 2026-03-07" -- CHECKS.89
wait_for "1 of 900 records have been used"
keys P
wait_row 18 '          ║   Amount 45.20        Memo ACCT 1234           Mark P    ║'
poll size_is "$prn" "$(size_of "$DIR/check89")" || fail "the check did not reach the printer file"
same_file "$prn" "$DIR/check89" "the printed check of 1989 differs"
keys q
wait_exit 0
record 101 9 25 "ELECTRIC CO" UTL 45.20 "ACCT 1234" P >"$DIR/expected"
same_file "$DIR/CHECKS.89" "$DIR/expected" "the saved check has not the Mark P"
same_file "$prn" "$DIR/check89" "more was printed after the check"
echo PASS
