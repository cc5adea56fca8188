#!/usr/bin/env bash
# The record editor through the real program in tmux at 80 x 25: a check is
# inserted and filled in field by field, a search template finds it, and
# the register file written at Q holds the record byte for byte.
# Usage: editor_test.sh <path-to-tal> <source-dir>
set -eu
tal=$(realpath "$1")
dir=$(mktemp -d)
session="tal-editor-$$"
# A server of its own, without a status line, so that the pane is 80 x 25.
printf 'set -g status off\n' >"$dir/tmux.conf"
tmux() { command tmux -L "$session" -f "$dir/tmux.conf" "$@"; }
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux capture-pane -p -t "$session" >&2 2>/dev/null || true
  exit 1
}

screen() { tmux capture-pane -p -t "$session"; }

# Waits until the screen shows the text (a fixed string), at most 10 s.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "screen never showed: $1"
}

# Two records: a deposit and check 204; every empty position a "~".
printf '%s\r\n' \
  'DEP~~3~1~Salary~~~~~~~~~~~~~~~~~~~~~SAL2500.00~~~~~~~~~~~~~~~~~~~~~' \
  '204~~3~2~Rent~~~~~~~~~~~~~~~~~~~~~~~RNT950.00~~~~~~~~~~~~~~~~~~~~~~' \
  >"$dir/CHECKS.26"
[ "$(wc -c <"$dir/CHECKS.26")" -eq 138 ] || fail "test register is not two records"

tmux new-session -d -s "$session" -x 80 -y 26 \
  "cd '$dir' && TAL_SETTINGS='$dir/TAL.PAR' TAL_SOUND=off TAL_PRINTER='$dir/tal.prn' \
   faketime '2026-03-07 12:00:00' '$tal' CHECKS.26; echo \"exit \$?\" >'$dir/status'; sleep 30"

# The pane starts one row taller and is then brought to 80 x 25, so the
# program also sees the size change as a resize.
sleep 0.5
tmux resize-window -t "$session" -x 80 -y 25
wait_for "MAIN MENU"
tmux send-keys -t "$session" End
# INSERT a blank record after the last one and fill it in.
tmux send-keys -t "$session" IC
wait_for "EDITING"
tmux send-keys -t "$session" Tab                        # Number: next sequential number 205
tmux send-keys -t "$session" c c                        # Month and Day from the date
tmux send-keys -t "$session" -l "Electric Co"
tmux send-keys -t "$session" Enter
tmux send-keys -t "$session" -l "utl"
tmux send-keys -t "$session" Enter
# Help paging in the Amount field of a check.
tmux send-keys -t "$session" PageDown
wait_for "ENTER to next field of this record"
tmux send-keys -t "$session" PageDown
wait_for "to specify the check amount"
tmux send-keys -t "$session" -l "45.2"
tmux send-keys -t "$session" Enter
tmux send-keys -t "$session" -l "March"
wait_for "Memo March"
screen | grep -qF "Payee  Electric Co" || fail "payee label and text not shown"
screen | grep -qF "EDITING" || fail "no editing title"
tmux send-keys -t "$session" Escape
wait_for "MAIN MENU"

# A new search for a Payee beginning "elec" goes to the new record.
tmux send-keys -t "$session" Home
tmux send-keys -t "$session" s
wait_for "SEARCHING"
tmux send-keys -t "$session" Enter Enter Enter
tmux send-keys -t "$session" -l "elec"
tmux send-keys -t "$session" Escape
wait_for "Number 205"

tmux send-keys -t "$session" q
for _ in $(seq 100); do
  [ -f "$dir/status" ] && break
  sleep 0.1
done
[ "$(cat "$dir/status" 2>/dev/null)" = "exit 0" ] || fail "tal did not end with status 0"

expected="$dir/expected"
printf '%s\r\n' \
  'DEP~~3~1~Salary~~~~~~~~~~~~~~~~~~~~~SAL2500.00~~~~~~~~~~~~~~~~~~~~~' \
  '204~~3~2~Rent~~~~~~~~~~~~~~~~~~~~~~~RNT950.00~~~~~~~~~~~~~~~~~~~~~~' \
  '205~~3~7~Electric Co~~~~~~~~~~~~~~~~utl45.20~~~~~March~~~~~~~~~~~~~' \
  >"$expected"
cmp "$dir/CHECKS.26" "$expected" || {
  od -c "$dir/CHECKS.26" | tail -8 >&2
  fail "register file differs"
}
echo "PASS"
