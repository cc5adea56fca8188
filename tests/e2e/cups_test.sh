#!/usr/bin/env bash
# Printing through a real CUPS scheduler with a cups-pdf queue:
# 1. the page printer's own jobs, sent byte by byte as the printing code
#    sends them (tal_tests, PagePrinterCups.JobsArriveInTheQueueAtTheSamePlaces):
#    a check through lp:QUEUE and a listing through lp: (the default
#    destination) come out with every word at its place, and an unknown
#    queue is a printer that is not ready;
# 2. the program itself in tmux: SHIFT-P on check 1042 with
#    TAL_PRINTER=pdf:FILE and again with TAL_PRINTER=lp:QUEUE; the PDF that
#    arrives in the cups-pdf folder has the same words at the same places.
#
# Usage: cups_test.sh PATH-TO-TAL SOURCE-DIR
set -u
tal=$(realpath "$1")
src=$2
tests="$(dirname "$tal")/tal_tests"

# A scheduler of this run's own: other test runs on the machine have theirs.
export TAL_CUPS_DIR=/run/tal-cups-$$
trap '"$src/tools/start-cups.sh" stop' EXIT
info=$("$src/tools/start-cups.sh") || {
  echo "FAIL: tools/start-cups.sh could not set up CUPS"
  exit 1
}
case $info in
  SKIP:*)
    # Where CUPS must be proven (TAL_REQUIRE_CUPS=1), a skip is a failure.
    if [ "${TAL_REQUIRE_CUPS:-0}" = 1 ]; then
      echo "FAIL: $info"
      exit 1
    fi
    echo "$info"
    exit 0
    ;;
esac
value() { sed -n "s/^$1=//p" <<<"$info"; }
server=$(value server)
queue=$(value queue)
out=$(value out)

# The scheduler's own default destination, not one a user's lpoptions name.
home=$(mktemp -d)
result=$(env -u PRINTER -u LPDEST HOME="$home" CUPS_SERVER="$server" \
  TAL_TEST_CUPS_QUEUE="$queue" TAL_TEST_CUPS_OUT="$out" \
  "$tests" --gtest_filter=PagePrinterCups.JobsArriveInTheQueueAtTheSamePlaces 2>&1)
status=$?
rm -rf "$home"
echo "$result"
if [ $status -ne 0 ] || ! grep -q '^\[  PASSED  \] 1 test' <<<"$result" ||
  grep -q 'SKIPPED' <<<"$result"; then
  echo "FAIL: the jobs did not come through CUPS as printed"
  exit 1
fi

# --- 2. The program itself --------------------------------------------------
work=$(mktemp -d)
tmux_socket=tal-cups-$$
cleanup() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null
  rm -rf "$work"
  "$src/tools/start-cups.sh" stop
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# Check 1042 of 25 September to ELECTRIC CO for 45.20, memo APRIL BILL.
record="1042~0925ELECTRIC CO~~~~~~~~~~~~~~~~UTL45.20~~~~~APRIL BILL~~~~~~~~"
[ ${#record} -eq 67 ] || fail "the test's record is not 67 bytes"
printf 'set -g status off\nset -g default-size 80x25\n' >"$work/tmux.conf"

screen() { tmux -L "$tmux_socket" capture-pane -t tal -p 2>/dev/null; }
wait_for_screen() {
  for _ in $(seq 100); do
    screen | grep -q "$1" && return 0
    sleep 0.1
  done
  screen
  fail "the screen never showed: $1"
}

# Prints the check with SHIFT-P under the given TAL_PRINTER and quits.
print_check() {
  printf '%s\r\n' "$record" >"$work/CHECKS.26"
  rm -f "$work/TAL.PAR"
  tmux -L "$tmux_socket" -f "$work/tmux.conf" new-session -d -s tal -x 80 -y 25 \
    "cd '$work' && env -u PRINTER -u LPDEST HOME='$work' CUPS_SERVER='$server' \
     TAL_PRINTER='$1' TAL_SETTINGS='$work/TAL.PAR' TAL_SOUND=off '$tal' CHECKS.26"
  wait_for_screen "MAIN MENU"
  tmux -L "$tmux_socket" send-keys -t tal P
  wait_for_screen "Mark P"
  tmux -L "$tmux_socket" send-keys -t tal q
  for _ in $(seq 100); do
    tmux -L "$tmux_socket" has-session -t tal 2>/dev/null || return 0
    sleep 0.1
  done
  fail "tal did not quit"
}

# Words of a PDF, one a line: page, xMin, yMin, text.
words() {
  pdftotext -bbox "$1" - | awk '
    /<page / { page++ }
    /<word / {
      match($0, /xMin="[^"]*"/); x = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMin="[^"]*"/); y = substr($0, RSTART + 6, RLENGTH - 7)
      text = $0; sub(/.*">/, "", text); sub(/<\/word>.*/, "", text)
      print page, x, y, text
    }'
}

print_check "pdf:$work/direct.pdf"
[ -f "$work/direct.pdf" ] || fail "no PDF from TAL_PRINTER=pdf:"
rm -f "$out"/*.pdf
print_check "lp:$queue"
for _ in $(seq 600); do
  [ -z "$(lpstat -h "$server" -o "$queue" 2>/dev/null)" ] && break
  sleep 0.1
done
through=$(ls "$out"/*.pdf 2>/dev/null)
[ "$(wc -l <<<"$through")" -eq 1 ] && [ -f "$through" ] ||
  fail "no single PDF arrived through lp:$queue in $out"

words "$work/direct.pdf" >"$work/direct.txt"
words "$through" >"$work/through.txt"
echo "Words printed directly and through CUPS:"
paste -d '|' "$work/direct.txt" "$work/through.txt"
awk '$4 == "1042" && $1 == 1 && ($2 - 298.8)^2 < 0.0001 && ($3 - 54)^2 < 0.0001 { found = 1 }
     END { exit !found }' "$work/direct.txt" ||
  fail "1042 is not in column 40 of line 4 (x 18 + 39 * 7.2 = 298.8, top 18 + 3 * 12 = 54)"
# The same words in the same order on the same pages, at the same columns;
# the tops all moved by one amount below a point (Courier re-embedded).
awk 'NR == FNR { page[FNR] = $1; x[FNR] = $2; y[FNR] = $3; text[FNR] = $4; n = FNR; next }
     {
       if (FNR > n || $1 != page[FNR] || $4 != text[FNR]) { print "word " FNR ": " $0; bad = 1; next }
       dx = $2 - x[FNR]; if (dx < -0.01 || dx > 0.01) { print "column of " $4; bad = 1 }
       dy = $3 - y[FNR]; if (FNR == 1) shift = dy
       if (dy - shift < -0.01 || dy - shift > 0.01 || shift < -1 || shift > 1) { print "line of " $4; bad = 1 }
       m = FNR
     }
     END { if (m != n) { print m " words through CUPS, " n " printed directly"; bad = 1 }; exit bad }' \
  "$work/direct.txt" "$work/through.txt" || fail "the check through CUPS differs from the one printed directly"
echo "PASS"
