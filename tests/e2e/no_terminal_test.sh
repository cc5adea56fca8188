#!/usr/bin/env bash
# tal where no terminal can be had (no controlling terminal, as under
# setsid, cron or a service manager; standard input and output not a
# terminal): a run on a register stops with one message and exit status 1,
# writes nothing on standard output and leaves the register, its backup and
# the settings as they were; the parameter display, --help and --export
# work as ever. With a terminal present, redirected standard input and
# output do not matter: the full screen goes to the terminal.
# Usage: no_terminal_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

W=$DIR/work
mkdir -p "$W/sub"
cp "$SRC/examples/SAMPLE.26" "$W/CHECKS.26"
echo "the backup of an earlier run" >"$W/CHECKS.26B"
cp "$W/CHECKS.26" "$W/sub/CHECKS.26"
(cd "$W" && find . -type f -exec md5sum {} + | sort) >"$DIR/before"

needs=" needs a terminal; tal --export and tal --help work without one"
display='    The KESTREL CHECKBOOK Program                                 Version 1A'
# Arguments | exit status | the stream of the first line | its first line
# (blank lines skipped; the other stream must be empty).
cases=(
  "CHECKS.26|1|stderr|tal: CHECKS.26$needs"
  "checks.26|1|stderr|tal: checks.26$needs"
  "NEW.26|1|stderr|tal: NEW.26$needs"
  "sub/CHECKS.26 /VN:5 /TC:0|1|stderr|tal: sub/CHECKS.26$needs"
  "$W/CHECKS.26|1|stderr|tal: $W/CHECKS.26$needs"
  "CHECKS.TXT|2|stderr|CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION"
  "|0|stdout|$display"
  "--help|0|stdout|Usage: tal [FILE [SETTING]...]"
  "--export csv CHECKS.26|0|stdout|number,date,payee,category,amount,memo,mark,balance"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args status stream first <<<"$c"
  read -r -a words <<<"$args"
  # setsid: a session of its own, with no controlling terminal.
  (cd "$W" && TAL_SETTINGS="$W/TAL.PAR" TAL_SOUND=off TAL_PRINTER="$W/tal.prn" HOME="$DIR/home" \
    setsid -w "$TAL" "${words[@]}" </dev/null >"$DIR/out" 2>"$DIR/err")
  rc=$?
  [ "$rc" = "$status" ] || fail "tal $args: exit status $rc, not $status"
  other=stdout
  [ "$stream" = stdout ] && other=stderr
  declare -A files=([stdout]="$DIR/out" [stderr]="$DIR/err")
  got=$(grep -m1 . "${files[$stream]}" | tr -d "\r")
  [ "$got" = "$first" ] || fail "tal $args: the first line of $stream is \"$got\", not \"$first\""
  [ -s "${files[$other]}" ] && fail "tal $args: $other has $(head -c 200 "${files[$other]}")"
  (cd "$W" && find . -type f -exec md5sum {} + | sort) | diff "$DIR/before" - >&2 ||
    fail "tal $args: files were written"
done

# With a terminal present, standard input and output redirected: the full
# screen is on the terminal, standard output stays empty, Q saves.
tal_start -C "$W" -w "sh -c 'exec \"\$0\" \"\$@\" >$DIR/out'" -i /dev/null -- CHECKS.26
wait_for "MAIN MENU"
keys q
wait_exit 0
[ -s "$DIR/out" ] && fail "standard output has $(head -c 200 "$DIR/out")"
same_file "$W/CHECKS.26" "$SRC/examples/SAMPLE.26" "the register was not saved as loaded"
echo "PASS"
