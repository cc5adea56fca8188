#!/usr/bin/env bash
# Bad input to the real program, one case a row of the table below: register
# files that are no registers (binary junk, UTF-8 text, LF line ends, junk
# in records that end in CR LF), files
# at and past the capacity, names of things that are not files, and settings
# files that are short, long, without the marker or no files at all. None
# crashes or hangs; a valid register loses no byte; everything else is
# either taken as bytes (and shown without a control character reaching the
# terminal) or refused with a message, writing nothing.
# Usage: bad_input_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

# --- Makers: each writes the case's input in $C -------------------------------

# Every byte value but Ctrl-Z, in a fixed random order, then a Ctrl-Z and
# text after it, which loading ignores.
make_junk() {
  perl -e 'srand(7); print map { my $b = int(rand(256)); chr($b == 26 ? 27 : $b) } 1 .. 4000;
           print "\x1a", "after the end" x 5' >"$C/$1"
}
# Records of 67 bytes of every value but Ctrl-Z, each ending in CR LF.
make_junk_records() {
  perl -e 'srand(7); for (1 .. 60) { print map { my $b = int(rand(256)); chr($b == 26 ? 27 : $b) } 1 .. 67;
           print "\r\n" } print "\x1a", "after the end" x 5' >"$C/$1"
}
make_utf8() {
  local i
  for i in $(seq 40); do printf 'Café %d — 12,50 € «ünïcödé» ✓ ─ ═\n' "$i"; done >"$C/$1"
}
# Records whose lines end in LF alone, as a text editor may leave them.
make_lf() { many_records 30 | tr -d '\r' >"$C/$1"; }
# LF lines of which the seventh is one character too long.
make_lf_long() { many_records 30 | tr -d '\r' | sed '7s/^/x/' >"$C/$1"; }
# A valid register whose last line lost its CR LF.
make_short() { many_records 3 | head -c $((3 * 69 - 2)) >"$C/$1"; }
make_900() { many_records 900 >"$C/$1"; }
make_900z() {
  many_records 900 >"$C/$1"
  printf '\x1aANYTHING AFTER THE END OF THE DATA' >>"$C/$1"
}
make_901() { many_records 901 >"$C/$1"; }
make_mega() { many_records 15200 >"$C/$1"; }  # 1,048,800 bytes
make_dir() { mkdir "$C/$1"; }
make_zero() { ln -s /dev/zero "$C/$1"; }
make_fifo() { mkfifo "$C/$1"; }
none() { :; }

# Settings files, beside a valid register.
register_for_settings() { many_records 2 >"$C/CHECKS.26"; }
make_par_short() {
  register_for_settings
  printf '{ZUN}0123456789' >"$C/$1"
}
make_par_text() {
  register_for_settings
  for _ in $(seq 10); do echo "a text file that is no settings file"; done >"$C/$1"
}
# A settings file as tal writes it, with bytes of some other program after it.
make_par_long() {
  register_for_settings
  tal_start -C "$C" -e TAL_SETTINGS="$C/$1" -- CHECKS.26 /VN:5
  wait_for "records have been used"
  keys q
  wait_exit 0
  [ "$(stat -c %s "$C/$1")" -eq 85 ] || case_fail "no settings file to start from"
  printf 'BYTES OF ANOTHER PROGRAM AFTER THE BLOCK %.0s' 1 2 3 >>"$C/$1"
}
make_par_fifo() {
  register_for_settings
  mkfifo "$C/$1"
}
make_par_zero() {
  register_for_settings
  ln -s /dev/zero "$C/$1"
}
make_par_dir() {
  register_for_settings
  mkdir "$C/$1"
}

# --- Checks ----------------------------------------------------------------------


# The file as a save writes it back: the bytes before the first Ctrl-Z,
# each FFh (an empty position) as "~", a short last record completed with
# empty positions and CR LF.
as_saved() {
  perl -0777 -ne '($d) = /\A([^\x1a]*)/s; $d =~ tr/\xff/~/; $r = length($d) % 69;
    if ($r) { $d .= "~" x (67 - $r) if $r < 67; $d .= "\r" if $r <= 67; $d .= "\n" } print $d' "$1"
}

top='          ╔══════════════════════════════════════════════════════════╗'
bottom='          ╚══════════════════════════════════════════════════════════╝'
# The frame of the screen is whole: no byte of the register reached the
# terminal as a control character.
frame_intact() {
  local r line
  [ "$(row 1)" = '                         The KESTREL CHECKBOOK Program' ] || return 1
  for r in 4 8 12; do [ "$(row "$r")" = "$top" ] || return 1; done
  for r in 6 10 20; do [ "$(row "$r")" = "$bottom" ] || return 1; done
  for r in 5 9 13 14 15 16 17 18 19; do
    line=$(row "$r")
    [[ $line =~ ^\ {10}║.{58}║$ ]] || return 1
  done
  [ "$(row 23)" = '           F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit' ] || return 1
  [ "$(pane_flag alternate_on)" = 1 ]
}

# Loads the file, goes through the commands that read every record, and
# quits: the frame stays whole and the file comes back as a save writes it
# (with "lf": lines ending in LF alone come back ending in CR LF).
# A run that changed nothing writes no backup; one that saved the file in
# another form keeps the file as it was as the backup.
backup_as_it_was() {
  local file=$1
  if cmp -s "$C/$file" "$C/original"; then
    if [ -e "$C/${file}B" ]; then case_fail "$CASE: a run that changed nothing made a backup"; fi
  else
    same_file "$C/${file}B" "$C/original" "$CASE: the backup is not the file as it was"
  fi
}

expect_loads() {
  local file=$1
  cp "$C/$file" "$C/original"
  if [ "${2:-}" = lf ]; then
    perl -pe 's/\n/\r\n/' "$C/$file" | as_saved /dev/stdin >"$C/expected"
  else
    as_saved "$C/$file" >"$C/expected"
  fi
  local records=$(($(stat -c %s "$C/expected") / 69))
  tal_start -C "$C" -e TAL_PRINTER="$C/tal.prn" -- "$file"
  wait_for "$records of 900 records have been used"
  frame_intact || case_fail "the screen is broken after loading"
  local k
  for k in End c b t Enter Enter f d Home PageDown PageDown D; do
    keys "$k"
    sleep 0.05
  done
  keys l
  poll test -s "$C/tal.prn" || case_fail "the listing was not printed"
  # Keys typed while a job prints are dropped: F until one arrives after it.
  press_until F "(Rec #1)"
  poll frame_intact || case_fail "the screen is broken after the commands"
  keys q
  wait_exit 0
  same_file "$C/$file" "$C/expected" "$CASE: the saved file is not the file as loaded"
  backup_as_it_was "$file"
}

# A full register: INSERT is refused, and the file comes back unchanged.
expect_full() {
  local file=$1
  cp "$C/$file" "$C/original"
  as_saved "$C/$file" >"$C/expected"
  tal_start -C "$C" -- "$file"
  wait_for "900 of 900 records have been used"
  keys IC c
  wait_for "Your checkbook balance at this record is -950.00"
  [ "$(row 9)" = '          ║   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   ║' ] ||
    case_fail "INSERT was not refused"
  keys End
  wait_row 16 '          ║   Payee  Payee of check 0900 xxxxxxx     Category RNT    ║'
  keys q
  wait_exit 0
  same_file "$C/$file" "$C/expected" "$CASE: the saved register is not the one loaded"
  backup_as_it_was "$file"
}

# Refused at start-up, at once, with the message; nothing written.
expect_refused() {
  local file=$1 status=$2 message=$3 rc
  (cd "$C" && find . | sort >"$DIR/before")
  [ -f "$C/$file" ] && cp "$C/$file" "$DIR/original"
  (cd "$C" && TAL_SETTINGS="$C/TAL.PAR" TAL_SOUND=off TAL_PRINTER="$C/tal.prn" \
    timeout 20 "$TAL" "$file" /VN:7 </dev/null >"$DIR/out" 2>"$DIR/err")
  rc=$?
  [ "$rc" -ne 124 ] || case_fail "tal did not end (it read without end)"
  [ "$rc" -eq "$status" ] || case_fail "exit status $rc, not $status"
  [ "$(cat "$DIR/err")" = "$message" ] || case_fail "message: $(cat "$DIR/err")"
  [ -s "$DIR/out" ] && case_fail "standard output: $(cat "$DIR/out")"
  (cd "$C" && find . | sort) | diff "$DIR/before" - >&2 || case_fail "files were written"
  if [ -f "$C/$file" ]; then
    same_file "$C/$file" "$DIR/original" "$CASE: the file changed"
  fi
}

# A settings file that cannot hold the block: the delivered values are
# used, a change is not written into it, and standard error says why.
expect_settings_refused() {
  local file=$1 why=$2
  local path=$C/$file
  [ -f "$path" ] && cp "$path" "$DIR/original"
  TAL_SETTINGS="$path" timeout 20 "$TAL" </dev/null >"$DIR/display" 2>"$DIR/err"
  [ $? -eq 0 ] || case_fail "the parameter display failed"
  grep -qx '       /VN:3     /VY:2     /VP:2     /VA:0     /VD:2     /VM:4' "$DIR/display" ||
    case_fail "the display does not show the delivered values"
  tal_start -C "$C" -e TAL_SETTINGS="$path" -- CHECKS.26 /VN:7
  wait_for "2 of 900 records have been used"
  keys q
  wait_exit 0
  [ "$(cat "$DIR/stderr")" = "tal: settings not saved to $path: not a tal settings file ($why)" ] ||
    case_fail "message: $(cat "$DIR/stderr")"
  if [ -f "$path" ] && [ ! -L "$path" ]; then
    same_file "$path" "$DIR/original" "$CASE: the settings file changed"
  fi
  [ -L "$path" ] || [ -f "$path" ] || [ -p "$path" ] || [ -d "$path" ] || case_fail "the settings file is gone"
  [ -e "$path" ] && [ "$(find "$C" -maxdepth 1 -name "$file.*" | wc -l)" -eq 0 ] ||
    case_fail "a temporary settings file was left"
}

# A settings file longer than the block: the block is read from it and
# written back into it, and the bytes after the block stay.
expect_settings_tail_kept() {
  local file=$1
  local path=$C/$file
  cp "$path" "$DIR/original"
  TAL_SETTINGS="$path" "$TAL" </dev/null | grep -q '^       /VN:5     /VY:2 ' ||
    case_fail "the display does not show the stored /VN:5"
  tal_start -C "$C" -e TAL_SETTINGS="$path" -- CHECKS.26 /VN:7
  wait_for "2 of 900 records have been used"
  keys q
  wait_exit 0
  [ -s "$DIR/stderr" ] && case_fail "standard error: $(cat "$DIR/stderr")"
  [ "$(stat -c %s "$path")" -eq "$(stat -c %s "$DIR/original")" ] || case_fail "the length changed"
  cmp -s <(tail -c +86 "$path") <(tail -c +86 "$DIR/original") || case_fail "the bytes after the block changed"
  [ "$(od -An -tu1 -j53 -N1 "$path" | tr -d ' ')" = 7 ] || case_fail "/VN:7 was not written"
  cmp -s <(head -c 53 "$path") <(head -c 53 "$DIR/original") || case_fail "other bytes changed"
}

# --- The table -----------------------------------------------------------------
failures=0
while read -r name file maker outcome rest; do
  [ -z "$name" ] || [ "${name#\#}" != "$name" ] && continue
  CASE=$name
  C=$DIR/$name
  mkdir -p "$C"
  echo "--- $CASE"
  (
    "$maker" "$file"
    case $outcome in
      loads) expect_loads "$file" $rest ;;
      full) expect_full "$file" ;;
      refused) expect_refused "$file" "${rest%% *}" "${rest#* }" ;;
      settings-refused) expect_settings_refused "$file" "$rest" ;;
      settings-tail-kept) expect_settings_tail_kept "$file" ;;
    esac
  ) || failures=$((failures + 1))
done <<'EOF'
# case             file        maker           outcome
binary-junk        JUNK.26     make_junk       refused 1 CHECK REGISTER FILE RECORD 1 IS NOT 67 CHARACTERS AND A LINE END: JUNK.26
junk-in-records    JUNKR.26    make_junk_records loads
utf8-text          TEXT.26     make_utf8       refused 1 CHECK REGISTER FILE RECORD 1 IS NOT 67 CHARACTERS AND A LINE END: TEXT.26
lf-line-ends       LF.26       make_lf         loads lf
lf-long-line       LFLONG.26   make_lf_long    refused 1 CHECK REGISTER FILE RECORD 7 IS NOT 67 CHARACTERS AND A LINE END: LFLONG.26
no-final-line-end  SHORT.26    make_short      loads
exactly-900        FULL.26     make_900        full
900-then-ctrl-z    FULLZ.26    make_900z       full
901-records        OVER.26     make_901        refused 1 CHECK REGISTER FILE HOLDS MORE THAN 900 RECORDS: OVER.26
one-megabyte       MEGA.26     make_mega       refused 1 CHECK REGISTER FILE HOLDS MORE THAN 900 RECORDS: MEGA.26
directory          DIR.26      make_dir        refused 1 CANNOT OPEN CHECK REGISTER FILE DIR.26 FOR READING AND WRITING: Is a directory
dev-zero           ZERO.26     make_zero       refused 1 CHECK REGISTER FILE IS NOT A REGULAR FILE: ZERO.26
dev-zero-itself    /dev/zero   none            refused 2 CHECK REGISTER FILE MUST HAVE A TWO DIGIT (YEAR) EXTENSION
fifo               PIPE.26     make_fifo       refused 1 CHECK REGISTER FILE IS NOT A REGULAR FILE: PIPE.26
settings-short     TAL.PAR     make_par_short  settings-refused shorter than 85 bytes
settings-no-marker TAL.PAR     make_par_text   settings-refused it does not begin with {ZUN}
settings-long      TAL.PAR     make_par_long   settings-tail-kept
settings-fifo      TAL.PAR     make_par_fifo   settings-refused not a regular file
settings-dev-zero  TAL.PAR     make_par_zero   settings-refused not a regular file
settings-directory TAL.PAR     make_par_dir    settings-refused not a regular file
EOF
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
echo PASS
