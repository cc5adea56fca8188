#!/usr/bin/env bash
# The bash completion: what it offers for each word typed, as a table, and
# every option that tal --help lists among what it offers.
# Usage: completion_test.sh COMPLETION_FILE TAL_BINARY
set -u
tal=$(realpath "$2")
# shellcheck disable=SC1090
source "$1" || exit 1
declare -F _tal >/dev/null || { echo "FAIL: $1 defines no _tal"; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch CHECKS.26 CHECKS.25 CHECKS.26B notes.txt statement.ofx
mkdir old 2025.25

offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  _tal
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

failures=0
# words typed (the last one being completed) | what is offered
while IFS='|' read -r words want; do
  read -r -a args <<<"$words"
  [[ $words == *' ' ]] && args+=("")
  got=$(offered "${args[@]}")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$words' offers '$got', not '$want'"
    failures=$((failures + 1))
  fi
done <<'TABLE'
tal --ex|--export
tal --|--ahead --csv-columns --date-format --export --help --import --new-account --new-year --report --version --yes
tal -|--ahead --csv-columns --date-format --export --help --import --new-account --new-year --report --version --yes -V -h
tal --export |csv journal
tal --export j|journal
tal --export csv |2025.25 CHECKS.25 CHECKS.26 old
tal |2025.25 CHECKS.25 CHECKS.26 old
tal CH|CHECKS.25 CHECKS.26
tal CHECKS.26 --n|--new-account --new-year
tal --import |2025.25 CHECKS.25 CHECKS.26 CHECKS.26B notes.txt old statement.ofx
tal --import st|statement.ofx
tal --import statement.ofx |2025.25 CHECKS.25 CHECKS.26 old
tal --date-format |dmy mdy ymd
tal --import statement.ofx --date-format d|dmy
tal --import statement.ofx --csv-columns |
tal --new-year C|CHECKS.25 CHECKS.26
tal --report |2025.25 CHECKS.25 CHECKS.26 csv old
tal --report c|csv
tal --ahead c|csv
tal --report csv C|CHECKS.25 CHECKS.26
TABLE
all=" $(offered tal -) "
for option in $("$tal" --help | sed -n '/^Options:$/,/^$/p' | grep -oE '(^| )-[-A-Za-z]+'); do
  [[ $all == *" $option "* ]] || {
    echo "FAIL: the completion does not offer $option"
    failures=$((failures + 1))
  }
done

[ "$failures" -eq 0 ] && echo "completion: all cases pass"
exit "$failures"
