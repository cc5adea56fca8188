#!/usr/bin/env bash
# The real program, in tmux, where it meets what it does not control:
#   - a printer command inherits nothing of the terminal: no descriptor but
#     its standard input, output and error, every signal at its default and
#     none blocked, as the command itself reads them in /proc;
#   - ESCAPE ends a job on a command that has stopped reading at once, and
#     the command is ended with all it started; no command outlives tal;
#   - every signal that ends tal gives the terminal back first; SIGHUP,
#     SIGTERM and SIGINT save as Q does;
#   - a terminal that cannot address the cursor is refused like an unknown
#     one; a terminal too small shows its whole line at any width.
# Usage: hardening_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

main_menu='          ║   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   ║'

terminal_restored() {
  wait_for "tal exited"
  [ "$(pane_flag alternate_on)" = 0 ] || case_fail "the terminal is still on tal's screen"
  [ "$(pane_flag cursor_flag)" = 1 ] || case_fail "the cursor is still hidden"
  cmp -s "$DIR/stty.before" "$DIR/stty.after" || case_fail "the terminal modes were not restored"
}
# Those of the processes named in file $1 that have not ended.
alive() {
  local pid state
  for pid in $(cat "$1"); do
    state=$(ps -o stat= -p "$pid")
    [ -n "$state" ] && [[ $state != Z* ]] && echo "$pid"
  done
}
# A process sent SIGKILL is gone soon after, not at once.
none_alive() { [ -z "$(alive "$1")" ]; }
now_ms() { date +%s%3N; }
# HARDENING_ONLY=WORD runs only the parts whose name holds WORD.
part() { [[ "$1" == *"${HARDENING_ONLY:-}"* ]]; }

part printer_descriptors && {
# --- A printer command inherits nothing ----------------------------------------
new_case printer-command-inherits-nothing
two_records >"$C/CHECKS.26"
# The command tells its own signals and descriptors; the listing of the
# descriptors is the one more it opens, 3.
printer="|cat >/dev/null; grep -E '^Sig(Ign|Blk)' /proc/self/status >'$C/signals';"
printer+=" exec ls /proc/self/fd >'$C/fds'"
start_in_case -e TAL_PRINTER="$printer" -- CHECKS.26
wait_for "records have been used"
keys Down
wait_row 16 '          ║   Payee  Rent                            Category RNT    ║'
keys P
poll test -s "$C/fds" || case_fail "the printer command did not run"
[ "$(sort -n "$C/fds" | tr '\n' ' ')" = "0 1 2 3 " ] ||
  case_fail "the command has descriptors $(sort -n "$C/fds" | tr '\n' ' ')"
[ "$(cat "$C/signals")" = $'SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000' ] ||
  case_fail "the command's signals: $(cat "$C/signals")"
wait_row 9 "$main_menu"
keys q
wait_exit 0

}
part printer_escape && {
# --- ESCAPE ends a job on a command that has stopped reading ----------------------
new_case escape-ends-a-stuck-command
many_records 900 >"$C/CHECKS.26"
# It never reads: the listing, larger than a pipe holds, fills the pipe.
start_in_case -e TAL_PRINTER="|sleep 100 & echo \$\$ \$! >'$C/pids'; wait" -- CHECKS.26
wait_for "900 of 900 records have been used"
keys l
wait_row 9 '          ║           PRINTING FULL CHECK REGISTER LISTING           ║'
poll test -s "$C/pids" || case_fail "the printer command did not start"
sleep 1
expect_row 9 '          ║           PRINTING FULL CHECK REGISTER LISTING           ║'
[ "$(alive "$C/pids" | wc -l)" = 2 ] || case_fail "the command is not running"
start=$(now_ms)
keys Escape
wait_row 9 "$main_menu"
took=$(($(now_ms) - start))
# Well under the seconds a wait for the command would take; the screen
# itself answers in a few milliseconds.
echo "the main menu came back after $took ms"
[ "$took" -lt 1500 ] || case_fail "the main menu came back after $took ms"
poll none_alive "$C/pids" || case_fail "still running: $(alive "$C/pids")"
keys q
wait_exit 0
grep -q '^print job incomplete: "sleep 100 .* stopped reading after [0-9]* bytes$' "$DIR/stderr" ||
  case_fail "standard error: $(cat "$DIR/stderr")"

}
part printer_outlives && {
# --- No command outlives tal --------------------------------------------------------
new_case no-command-outlives-tal
two_records >"$C/CHECKS.26"
# It takes the job, then goes on past the wait at the job's end.
start_in_case -e TAL_PRINTER="|cat >/dev/null; sleep 100 & echo \$\$ \$! >'$C/pids'; wait" -- CHECKS.26
wait_for "records have been used"
keys Down
wait_row 16 '          ║   Payee  Rent                            Category RNT    ║'
keys P
poll test -s "$C/pids" || case_fail "the printer command did not run"
wait_row 9 "$main_menu"
[ "$(alive "$C/pids" | wc -l)" = 2 ] || case_fail "the command ended by itself"
keys q
wait_exit 0
poll none_alive "$C/pids" || case_fail "still running after tal: $(alive "$C/pids")"

}
part signals && {
# --- Signals ---------------------------------------------------------------------------
# Those that save: the register as Q saves it, exit 0.
for sig in HUP TERM INT; do
  new_case "sig$sig-saves"
  two_records >"$C/CHECKS.26"
  start_in_case -- CHECKS.26
  wait_for "records have been used"
  keys Down
  wait_row 16 '          ║   Payee  Rent                            Category RNT    ║'
  keys M
  wait_row 18 '          ║   Amount 950.00       Memo                     Mark X    ║'
  kill -s "$sig" "$(tal_pid)"
  wait_exit 0
  terminal_restored
  same_file "$C/CHECKS.26" <(two_records_marked) "$CASE: the register was not saved"
done
# Every other signal that ends a process: the terminal back, then the
# signal's own end (128 + its number); nothing saved.
for sig in QUIT TRAP SYS XCPU USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT RTMIN RTMIN+5 RTMAX; do
  new_case "sig$sig-restores"
  two_records >"$C/CHECKS.26"
  start_in_case -p "ulimit -c 0" -- CHECKS.26
  wait_for "records have been used"
  keys M
  wait_row 18 '          ║   Amount 2500.00      Memo                     Mark X    ║'
  kill -s "$sig" "$(tal_pid)"
  wait_exit $((128 + $(kill -l "$sig")))
  terminal_restored
  same_file "$C/CHECKS.26" <(two_records) "$CASE: the register changed"
done

}
part terminals && {
# --- Terminals that cannot show the screen ---------------------------------------------
# Refused as an unknown type is: exit 1, one message, the register untouched.
for term in no-such-terminal dumb glasstty lpr; do
  new_case "term-$term"
  two_records >"$C/CHECKS.26"
  start_in_case -e TERM="$term" -- CHECKS.26
  wait_exit 1
  [ "$(cat "$DIR/stderr")" = "tal: cannot drive the terminal (TERM=$term)" ] ||
    case_fail "standard error: $(cat "$DIR/stderr")"
  terminal_restored
  same_file "$C/CHECKS.26" <(two_records) "$CASE: the register changed"
  [ -e "$C/CHECKS.26B" ] && case_fail "a backup was made"
  [ -e "$C/TAL.PAR" ] && case_fail "the settings were written"
done

# A terminal too small: its whole line, with its size, at every width.
new_case too-small
two_records >"$C/CHECKS.26"
while read -r size line; do
  start_in_case -s "$size" -- CHECKS.26
  wait_row 0 "$line"
  tm resize-window -t tal -x 80 -y 25
  wait_row 9 "$main_menu"
  keys q
  wait_exit 0
done <<'EOF'
80x23 tal needs a terminal of at least 80 x 24; this one is 80 x 23
79x25 tal needs a terminal of at least 80 x 24; this one is 79 x 25
62x20 tal needs a terminal of at least 80 x 24; this one is 62 x 20
60x20 tal needs at least 80 x 24; this is 60 x 20
40x24 tal needs 80 x 24, not 40 x 24
27x24 needs 80x24, not 27x24
12x5 12x5 < 80x24
8x5 8x5
EOF
}

echo PASS
