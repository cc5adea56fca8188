#!/usr/bin/env bash
# make test: the test stages one after the other, each one's output kept
# in $BUILD/logs/STAGE.log and only there, one line on the terminal per
# stage, then a short summary: each stage's result, its counts and, for a
# stage that failed, the log to read. A failed stage shows its log's end.
set -u
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
MAKE=${MAKE:-make}
logs=$BUILD/logs
mkdir -p "$logs"

lines=()
failed=0
tail_lines=${TAIL_LINES:-40}  # of a failed stage's log

# The counts a stage's log gives.
counts() {
  local name=$1 log=$2
  case $name in
    ctest)
      local line skipped
      line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
      skipped=$(grep -c '\*\*\*Skipped\|Not Run' "$log")
      if [ -n "$line" ]; then
        sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2 tests, \1 failed/' <<<"$line" |
          tr -d '\n'
        echo ", $skipped skipped"
      else
        echo "no test ran"
      fi
      ;;
    sanitize)
      # Brief output names no count of failures: they are the tests that
      # ran, less those that passed and those skipped.
      local ran passed skipped
      ran=$(grep -oE '^\[==========\] [0-9]+ tests? from' "$log" | grep -oE '[0-9]+' | tail -n 1)
      passed=$(grep -oE '^\[  PASSED  \] [0-9]+ tests?' "$log" | grep -oE '[0-9]+' | tail -n 1)
      skipped=$(grep -oE '^\[  SKIPPED \] [0-9]+ tests?' "$log" | grep -oE '[0-9]+' | tail -n 1)
      echo "${passed:-0} unit tests passed under ASan and UBSan," \
        "$((${ran:-0} - ${passed:-0} - ${skipped:-0})) failed"
      ;;
    fuzz)
      local targets runs
      targets=$(grep -c '^fuzz .* (10 s)$' "$log")
      runs=$(grep -oE 'Done [0-9]+ runs' "$log" | awk '{s += $2} END {print s + 0}')
      echo "$targets targets, $runs executions"
      ;;
  esac
}

stage() {
  local name=$1
  shift
  local log=$logs/$name.log start=$SECONDS status
  printf '%-9s %s ... ' "$name" "$log"
  "$@" >"$log" 2>&1
  status=$?
  local result="passed"
  if [ "$status" -ne 0 ]; then
    result="FAILED"
    failed=1
  fi
  echo "$result ($((SECONDS - start)) s)"
  if [ "$status" -ne 0 ]; then
    echo "--- the end of $log:"
    tail -n "$tail_lines" "$log"
    echo "---"
  fi
  lines+=("$(printf '  %-7s %-9s %s (%d s)' "$result" "$name" "$(counts "$name" "$log")" \
    $((SECONDS - start)))")
  if [ "$name" = ctest ]; then
    while IFS= read -r t; do lines+=("          skipped: $t"); done < <(
      sed -n '/The following tests did not run:/,/^$/p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' |
        sed -E 's/^[[:space:]]+[0-9]+ - //; s/ \(Skipped\)$//')
  fi
  if [ "$status" -ne 0 ]; then
    lines+=("          log: $log")
    if [ "$name" = ctest ]; then
      while IFS= read -r t; do lines+=("          $t"); done < <(
        sed -n '/The following tests FAILED:/,/^Errors while running/p' "$log" |
          grep -E '^[[:space:]]+[0-9]+ - ' | sed -E 's/^[[:space:]]+//')
    fi
  fi
}

stage ctest ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"
stage sanitize "$MAKE" --no-print-directory BUILD="$BUILD" JOBS="$JOBS" sanitize
stage fuzz "$MAKE" --no-print-directory BUILD="$BUILD" JOBS="$JOBS" fuzz-smoke

echo
echo "make test summary (full logs in $logs/):"
printf '%s\n' "${lines[@]}"
if [ "$failed" -ne 0 ]; then
  echo "make test: FAILED"
  exit 1
fi
echo "make test: passed"
