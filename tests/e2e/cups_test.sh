#!/usr/bin/env bash
# A check through lp:QUEUE and a listing through lp: (the default
# destination) reach a cups-pdf queue of a real CUPS scheduler and come out
# as PDFs with the same text at the same places; an unknown queue is a
# printer that is not ready. The jobs are the page printer's own, sent
# byte by byte as the printing code sends them (tal_tests, test
# PagePrinterCups.JobsArriveInTheQueueAtTheSamePlaces).
#
# Usage: cups_test.sh PATH-TO-TAL SOURCE-DIR
set -u
tal=$1
src=$2
tests="$(dirname "$tal")/tal_tests"

info=$("$src/tools/start-cups.sh") || {
  echo "FAIL: tools/start-cups.sh could not set up CUPS"
  exit 1
}
case $info in
  SKIP:*)
    # A fresh CI machine runs as root with CUPS installed: there the test
    # must really run.
    if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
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
if [ "$(value started)" = yes ]; then
  trap '"$src/tools/start-cups.sh" stop' EXIT
fi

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
echo "PASS"
