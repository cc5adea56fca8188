#!/usr/bin/env bash
# The real program in tmux at 80 x 25 on a small register: the start-up
# screen, DOWN to the second record, SHIFT-M to mark it cleared, Q. The
# saved file then differs from the old one by that Mark alone, and the
# backup holds the old file byte for byte.
#
# Usage: browse_test.sh PATH-TO-TAL SOURCE-DIR
set -u
tal=$(realpath "$1")

work=$(mktemp -d)
sock="tal-browse-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  screen
  exit 1
}

screen() { tmux -L "$sock" capture-pane -p -t t 2>/dev/null; }

# Waits up to ten seconds for the screen to show the text.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Row r (0 to 24) of the screen.
row() { screen | sed -n "$(($1 + 1))p"; }

expect_row() {
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || fail "row $1 is \"$got\", not \"$2\""
}

record() {
  # Number 5, Month 2, Day 2, Payee 27, Category 3, Amount 10, Memo 17, Mark 1.
  printf '%-5s%-2s%-2s%-27s%-3s%-10s%-17s%-1s\r\n' "$@" | tr ' ' '~'
}

cd "$work" || exit 1
{
  record 1201 1 4 "CITY WATER DEPT" UTL 45.20 "ACCT W-22817" X
  record DEP 1 15 "PAYROLL" INC 2187.44 "" ""
  record 1202 1 20 "CORNER GROCERY" FOO 61.07 "" P
} >CHECKS.26
cp CHECKS.26 before

# The program starts once its terminal is 80 x 25, with no status line.
cat >run.sh <<EOF
while [ "\$(stty size)" != "25 80" ]; do sleep 0.05; done
env HOME='$work' TAL_SETTINGS='$work/TAL.PAR' TAL_SOUND=off TAL_PRINTER='$work/tal.prn' \\
  LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color '$tal' CHECKS.26
echo \$? >status
sleep 600
EOF
tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -s t "sh run.sh" || fail "no tmux"
tmux -L "$sock" set-option -g status off

wait_for "records have been used"
expect_row 1 "                         The KESTREL CHECKBOOK Program"
expect_row 4 "          ╔══════════════════════════════════════════════════════════╗"
expect_row 5 "          ║                        CHECKS.26                         ║"
expect_row 6 "          ╚══════════════════════════════════════════════════════════╝"
expect_row 9 "          ║   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   ║"
expect_row 16 "          ║      3 of 900 records have been used       (Rec #1)      ║"
expect_row 20 "          ╚══════════════════════════════════════════════════════════╝"
expect_row 23 "           Q saves and quits. PAGE UP and PAGE DOWN show help."

tmux -L "$sock" send-keys -t t Down
wait_for "PAYROLL"
tmux -L "$sock" send-keys -t t M
wait_for "Mark X"
tmux -L "$sock" send-keys -t t q

for _ in $(seq 100); do
  [ -s status ] && break
  sleep 0.1
done
[ -s status ] || fail "the program did not end after Q"
[ "$(cat status)" = 0 ] || fail "exit status $(cat status)"

cmp -s CHECKS.26B before || fail "the backup is not the file as it was"
{
  record 1201 1 4 "CITY WATER DEPT" UTL 45.20 "ACCT W-22817" X
  record DEP 1 15 "PAYROLL" INC 2187.44 "" X
  record 1202 1 20 "CORNER GROCERY" FOO 61.07 "" P
} >expected
cmp -s CHECKS.26 expected || fail "the saved register is not the one expected: $(od -c CHECKS.26 | head)"
# Nothing else is left behind: no temporary file, no rescue file.
left=$(ls -A | grep -v -x -e CHECKS.26 -e CHECKS.26B -e before -e expected -e status -e run.sh)
[ -z "$left" ] || fail "files left behind: $left"
echo "PASS"
