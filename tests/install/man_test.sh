#!/usr/bin/env bash
# The manual page renders without a warning, carries the program's version,
# and names every option, setting and environment variable --help lists.
# Usage: man_test.sh TAL_BINARY MAN_PAGE
set -u
tal=$1
page=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff exits $?"
[ -z "$warnings" ] || fail "groff warns: $warnings"
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns: $warnings"
fi

# The text as a reader sees it, without hyphenation or line breaks inside words.
text=$(groff -man -Tascii -rHY=0 -rLL=200n -P-cbou "$page" 2>/dev/null)
help=$("$tal" --help) || fail "tal --help exits $?"

version=$("$tal" --version | head -n 1)
grep -q "^\.TH TAL 1 .* \"$version\" " "$page" || fail "the page's title line is not of $version"

# Options: the words that begin each line of the option list.
options=$(printf '%s\n' "$help" | sed -n '/^Options:$/,/^$/p' |
  grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' | tr -d ',' | tr ' ' '\n' | grep .)
[ "$(printf '%s\n' "$options" | grep -c -- '^--')" -ge 3 ] || fail "--help lists no options: $options"
# Settings: each /XX the settings list names.
settings=$(printf '%s\n' "$help" | grep -E '^  /' | grep -oE '(^| )/[A-Z][A-Z0-9]' | tr -d ' ')
[ "$(printf '%s\n' "$settings" | wc -l)" -eq 29 ] || fail "--help lists $(printf '%s\n' "$settings" | wc -l) settings"
# Environment variables.
variables=$(printf '%s\n' "$help" | sed -n '/^Environment variables:$/,$p' | grep -oE '^  [A-Z_]+')
[ -n "$variables" ] || fail "--help lists no environment variables"

for word in $options $settings $variables; do
  grep -qE -- "(^|[^A-Za-z0-9_-])$word([^A-Za-z0-9_-]|$)" <<<"$text" || fail "the page lacks $word"
done
for section in NAME SYNOPSIS DESCRIPTION OPTIONS SETTINGS KEYS ENVIRONMENT FILES "EXIT STATUS" \
  EXAMPLES "SEE ALSO"; do
  grep -q "^$section\$" <<<"$text" || fail "the page has no section $section"
done

[ "$failures" -eq 0 ] && echo "man page: renders clean; $(echo $options $settings $variables | wc -w) names from --help found"
exit "$failures"
