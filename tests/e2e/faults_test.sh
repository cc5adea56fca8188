#!/usr/bin/env bash
# The real program under faults, in tmux at 80 x 25. Each case changes one
# record and then meets one fault:
#   - the save fails (a read-only directory, a write cut short by the file
#     size limit, a directory gone so that no temporary file can be made, a
#     full disk, the backup's name taken, a name that leaves no room for the
#     backup's): the register file and the
#     backup stay as they were, standard error says why, the new contents go
#     to a rescue file where one can be written, and tal exits 1;
#   - SIGTERM and SIGHUP in the main menu and in the editor, and the
#     terminal closing: the register is saved as Q saves it;
#   - printers that cannot take a job: one that fails it (a pipe to a
#     command that exits at once or stops reading, a file that cannot be
#     opened) ends it at once, one that is not ready (a named pipe no one
#     reads) holds it with its message until ESCAPE; the reason stands on
#     row 23 until the next key and on standard error after the run, and
#     tal goes on;
#   - a second tal on the same register is refused and writes nothing;
#   - tal killed in the save at the link of the backup, at its rename over
#     the old backup or at the rename of the new file (strace's fault
#     injection): the register and a backup are still there, the next start
#     names the temporary file left on row 23 and after the run, and with
#     the register gone the start names the file to recover it from.
# Usage: faults_test.sh <path-to-tal> <source-dir>
set -u
source "$(dirname "$0")/lib.sh"
e2e_setup "$@"

main_menu='          ║   MAIN MENU ── Use PAGE UP and PAGE DOWN keys for HELP   ║'

# Marks the second record cleared and waits until the screen shows it.
mark_second() {
  wait_for "records have been used"
  keys Down
  wait_row 16 '          ║   Payee  Rent                            Category RNT    ║'
  keys M
  wait_row 18 '          ║   Amount 950.00       Memo                     Mark X    ║'
}

# Line N of tal's standard error.
err_line() { sed -n "${1}p" "$DIR/stderr"; }
# Fails unless the terminal is the shell's again.
terminal_restored() {
  wait_for "tal exited"
  [ "$(pane_flag alternate_on)" = 0 ] || case_fail "the terminal is still on tal's screen"
  [ "$(pane_flag cursor_flag)" = 1 ] || case_fail "the cursor is still hidden"
  cmp -s "$DIR/stty.before" "$DIR/stty.after" || case_fail "the terminal modes were not restored"
}
# Fails unless the rescue file named by the last line of standard error
# holds the expected contents and lies in the given directory.
rescued_in() {
  local line rescue
  line=$(tail -n 1 "$DIR/stderr")
  rescue=${line#tal: the register was written to }
  [ "$rescue" != "$line" ] || case_fail "no rescue file named: $line"
  [ "$(dirname "$rescue")" = "$1" ] || case_fail "the rescue file is not in $1: $rescue"
  same_file "$rescue" "$2" "$CASE: the rescue file does not hold the changed register"
}
no_temporary_files() {
  local left
  left=$(find "$@" -name '.CHECKS*' 2>/dev/null)
  [ -z "$left" ] || case_fail "temporary files left: $left"
}

# Runs the rest of the command as an unprivileged user when the test runs
# as root, for whom a read-only directory is no obstacle.
unprivileged=""
if [ "$(id -u)" -eq 0 ]; then
  if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    unprivileged="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
  else
    unprivileged=none
  fi
fi

# --- The save fails: a read-only directory -------------------------------
new_case read-only-directory
if [ "$unprivileged" = none ]; then
  echo "SKIP: running as root without the user nobody and setpriv, a read-only directory cannot be made"
else
  two_records >"$C/CHECKS.26"
  cp "$C/CHECKS.26" "$C/original"
  echo "the backup of an earlier run" >"$C/CHECKS.26B"
  cp "$C/CHECKS.26B" "$C/original-backup"
  mkdir "$C/tmp"
  if [ -n "$unprivileged" ]; then
    chmod 711 "$E2E_TMP" "$DIR"
    chown nobody "$C/CHECKS.26" "$C/tmp"
  fi
  chmod 555 "$C"
  start_in_case -w "$unprivileged" -e TMPDIR="$C/tmp" -- CHECKS.26
  mark_second
  keys q
  wait_exit 1
  terminal_restored
  same_file "$C/CHECKS.26" "$C/original" "$CASE: the register file changed"
  same_file "$C/CHECKS.26B" "$C/original-backup" "$CASE: the backup changed"
  [ "$(err_line 1)" = "tal: check register file not saved: cannot create a temporary file in .: Permission denied" ] ||
    case_fail "message: $(err_line 1)"
  two_records_marked >"$DIR/expected"
  rescued_in "$C/tmp" "$DIR/expected"
  [ "$(wc -l <"$DIR/stderr")" -eq 2 ] || case_fail "more than two lines on standard error"
  chmod 755 "$C"
fi

# --- A register file that may not be written: refused at start-up --------
new_case read-only-register
if [ "$unprivileged" = none ]; then
  echo "SKIP: running as root without the user nobody and setpriv, a read-only file cannot be made"
else
  two_records >"$C/CHECKS.26"
  chmod 444 "$C/CHECKS.26"
  [ -n "$unprivileged" ] && chmod 711 "$E2E_TMP" "$DIR" && chmod 777 "$C"
  (cd "$C" && TAL_SETTINGS="$C/TAL.PAR" TAL_SOUND=off $unprivileged "$TAL" CHECKS.26 /VN:5 \
    </dev/null >"$C/out" 2>"$C/err")
  rc=$?
  [ "$rc" -eq 1 ] || case_fail "exit status $rc"
  [ "$(cat "$C/err")" = "CANNOT OPEN CHECK REGISTER FILE CHECKS.26 FOR READING AND WRITING: Permission denied" ] ||
    case_fail "message: $(cat "$C/err")"
  [ "$(ls -A "$C" | sort | tr '\n' ' ')" = "CHECKS.26 err out " ] || case_fail "files were written: $(ls -A "$C")"
  same_file "$C/CHECKS.26" <(two_records) "$CASE: the register changed"
fi

# --- The save fails: a write cut short by the file size limit ------------
new_case file-size-limit
many_records 40 >"$C/CHECKS.26"  # 2,760 bytes, more than the limit
cp "$C/CHECKS.26" "$C/original"
echo "the backup of an earlier run" >"$C/CHECKS.26B"
cp "$C/CHECKS.26B" "$C/original-backup"
start_in_case -p "ulimit -f 2" -- CHECKS.26
wait_for "40 of 900 records have been used"
keys M
wait_row 18 '          ║   Amount 950.00       Memo memo 0001 abcdefg   Mark X    ║'
keys q
wait_exit 1
terminal_restored
same_file "$C/CHECKS.26" "$C/original" "$CASE: the register file changed"
same_file "$C/CHECKS.26B" "$C/original-backup" "$CASE: the backup changed"
err_line 1 | grep -Eq '^tal: check register file not saved: cannot write \./\.CHECKS\.26\.[A-Za-z0-9]{6}: File too large$' ||
  case_fail "message: $(err_line 1)"
# The limit holds for every file of the process, so no rescue file of the
# register's size can be written either; tal says so and leaves no pieces.
[ "$(err_line 2)" = "tal: no rescue file could be written; the changes of this run are lost" ] ||
  case_fail "second line: $(err_line 2)"
no_temporary_files "$C" "$DIR/home" "$DIR/tmp"
[ -z "$(find "$C" "$DIR/home" "$DIR/tmp" -name '*rescue*')" ] || case_fail "a rescue file was left"

# --- The save fails: the directory is gone, no temporary file can be made -
new_case directory-gone
mkdir "$C/sub"
two_records >"$C/sub/CHECKS.26"
cp "$C/sub/CHECKS.26" "$C/original"
echo "the backup of an earlier run" >"$C/sub/CHECKS.26B"
cp "$C/sub/CHECKS.26B" "$C/original-backup"
rm -rf "$DIR/home"/* "$DIR/tmp"/*
start_in_case -- sub/CHECKS.26
mark_second
mv "$C/sub" "$C/moved"
keys q
wait_exit 1
terminal_restored
same_file "$C/moved/CHECKS.26" "$C/original" "$CASE: the register file changed"
same_file "$C/moved/CHECKS.26B" "$C/original-backup" "$CASE: the backup changed"
[ -e "$C/sub" ] && case_fail "the save made the directory or a file in it again"
[ "$(err_line 1)" = "tal: check register file not saved: cannot create a temporary file in sub: No such file or directory" ] ||
  case_fail "message: $(err_line 1)"
two_records_marked >"$DIR/expected"
rescued_in "$DIR/home" "$DIR/expected"

# --- The save fails: the disk is full ----------------------------------------
new_case disk-full
mkdir "$C/small"
if ! mount -t tmpfs -o size=16k tmpfs "$C/small" 2>/dev/null; then
  echo "SKIP: no file system of its own can be mounted here (not root, or no CAP_SYS_ADMIN)"
else
  trap 'umount "$DIR/disk-full/small" 2>/dev/null; tal_cleanup' EXIT
  many_records 130 >"$C/small/CHECKS.26"  # 8,970 bytes: no room for a second copy
  cp "$C/small/CHECKS.26" "$C/original"
  rm -rf "$DIR/home"/*
  start_in_case -- small/CHECKS.26
  wait_for "130 of 900 records have been used"
  keys M
  wait_row 18 '          ║   Amount 950.00       Memo memo 0001 abcdefg   Mark X    ║'
  keys q
  wait_exit 1
  terminal_restored
  same_file "$C/small/CHECKS.26" "$C/original" "$CASE: the register file changed"
  [ -e "$C/small/CHECKS.26B" ] && case_fail "a backup was made"
  err_line 1 | grep -Eq '^tal: check register file not saved: cannot (write|flush) small/\.CHECKS\.26\.[A-Za-z0-9]{6}( to disk)?: No space left on device$' ||
    case_fail "message: $(err_line 1)"
  { record 1001 1 3 "Payee of check 0001 xxxxxxx" RNT 950.00 "memo 0001 abcdefg" X; tail -c +70 "$C/original"; } >"$DIR/expected"
  rescued_in "$DIR/home" "$DIR/expected"
  no_temporary_files "$C/small"
  umount "$C/small"
fi

# --- The save fails: the backup's name is taken by a directory ------------
new_case backup-name-taken
two_records >"$C/CHECKS.26"
cp "$C/CHECKS.26" "$C/original"
mkdir "$C/CHECKS.26B"
start_in_case -- CHECKS.26
mark_second
keys q
wait_exit 1
terminal_restored
same_file "$C/CHECKS.26" "$C/original" "$CASE: the register file changed"
[ -d "$C/CHECKS.26B" ] || case_fail "the directory in the backup's place is gone"
[[ "$(err_line 1)" =~ ^"tal: check register file not saved: cannot rename ./.CHECKS.26B."[A-Za-z0-9]{6}" to the backup CHECKS.26B: Is a directory"$ ]] ||
  case_fail "message: $(err_line 1)"
two_records_marked >"$DIR/expected"
rescued_in "$C" "$DIR/expected"
no_temporary_files "$C"

# --- Long names: saved while the backup's name fits, refused when not ----
new_case long-names
name248=$(printf 'L%.0s' $(seq 245)).26  # 248 characters: its backup's has 249
two_records >"$C/$name248"
start_in_case -- "$name248"
mark_second
keys q
wait_exit 0
two_records_marked >"$DIR/expected"
same_file "$C/$name248" "$DIR/expected" "$CASE: a register with a 248-character name was not saved"
same_file "$C/${name248}B" <(two_records) "$CASE: the 248-character name has no backup"
name255=$(printf 'M%.0s' $(seq 252)).26  # 255 characters: no room for the "B"
two_records >"$C/$name255"
(cd "$C" && TAL_SETTINGS="$C/TAL.PAR" TAL_SOUND=off "$TAL" "$name255" </dev/null >"$C/out" 2>"$C/err")
rc=$?
[ "$rc" -eq 2 ] || case_fail "a 255-character name: exit status $rc"
[ "$(cat "$C/err")" = "CHECK REGISTER FILE NAME TOO LONG FOR ITS BACKUP NAME" ] ||
  case_fail "message: $(cat "$C/err")"
same_file "$C/$name255" <(two_records) "$CASE: the register with a 255-character name changed"
no_temporary_files "$C"

# --- Signals: saved as Q saves ----------------------------------------------
new_case sigterm-main-menu
two_records >"$C/CHECKS.26"
start_in_case -- CHECKS.26
mark_second
kill -TERM "$(tal_pid)"
wait_exit 0
terminal_restored
same_file "$C/CHECKS.26" <(two_records_marked) "$CASE: the register was not saved"
same_file "$C/CHECKS.26B" <(two_records) "$CASE: the backup is not the register as it was"
[ -s "$DIR/stderr" ] && case_fail "standard error: $(cat "$DIR/stderr")"

# SIGHUP while a Payee is being typed: the field is kept as ESCAPE keeps it.
new_case sighup-editor
two_records >"$C/CHECKS.26"
start_in_case -- CHECKS.26
wait_for "records have been used"
keys Down e
wait_for "EDITING"
keys Enter Enter Enter
wait_row 16 '          ║   Payee  Rent                            Category        ║'
keys BSpace BSpace BSpace BSpace
type_text Lease
wait_row 16 '          ║   Payee  Lease                           Category        ║'
kill -HUP "$(tal_pid)"
wait_exit 0
terminal_restored
same_file "$C/CHECKS.26" <(
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Lease RNT 950.00
) "$CASE: the register was not saved with the Payee typed"

# SIGTERM while an Amount is being typed: completed as ESCAPE completes it.
new_case sigterm-editor-amount
two_records >"$C/CHECKS.26"
start_in_case -- CHECKS.26
wait_for "records have been used"
keys End Insert
wait_for "EDITING"
type_text 102
keys Enter Enter Enter
type_text Grocer
keys Enter Enter
type_text 12.5
wait_row 18 '          ║   Amount 12.5         Memo                     Mark      ║'
kill -TERM "$(tal_pid)"
wait_exit 0
terminal_restored
same_file "$C/CHECKS.26" <(
  two_records
  record 102 "" "" Grocer "" 12.50
) "$CASE: the register was not saved with the record being typed"

# The terminal closes under tal (the window is closed): it saves and ends.
new_case terminal-closed
two_records >"$C/CHECKS.26"
start_in_case -- CHECKS.26
mark_second
pid=$(tal_pid)
tm kill-session -t tal
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && case_fail "tal still runs after its terminal closed"
same_file "$C/CHECKS.26" <(two_records_marked) "$CASE: the register was not saved"

# --- Printers that cannot take the job ---------------------------------------
notice='           F1 keys  F2 list  F3 reconcile  F4 undo  F5 redo  F6 report  F10 quit'
# Row 23 shows the reason until the next key (a long one with "..." for
# its middle); standard error has it again after the run.
shows_reason() { row 23 | sed 's/^ *//' | grep -q "$1"; }
reason_on_row_23() {
  poll shows_reason "$1" || case_fail "row 23 gives no reason: \"$(row 23)\""
}

# A printer that fails the job ends it at once. The listing of 900 full
# records is larger than a pipe holds, so a command that does not read it
# all fails the job, however fast it exits.
printer_fails() {
  local printer=$1 message=$2
  many_records 900 >"$C/CHECKS.26"
  cp "$C/CHECKS.26" "$C/original"
  start_in_case -e TAL_PRINTER="$printer" -- CHECKS.26
  wait_for "900 of 900 records have been used"
  keys l
  reason_on_row_23 "$message"
  wait_row 9 "$main_menu"
  kill -0 "$(tal_pid)" || case_fail "tal is gone"
  keys F
  wait_row 23 "$notice"
  wait_for "900 of 900 records have been used"
  keys q
  wait_exit 0
  same_file "$C/CHECKS.26" "$C/original" "$CASE: the register changed"
  grep -q "$message" "$DIR/stderr" || case_fail "standard error does not say \"$message\": $(cat "$DIR/stderr")"
}

new_case printer-false
printer_fails '|false' '^print job failed: "false" ended with status 1'
new_case printer-head
printer_fails '|head -c 10 >/dev/null' '^print job \(incomplete\|failed\): "head -c 10 >/dev/null" '

# A named pipe whose reader goes away after the first bytes.
new_case printer-fifo-reader-gone
mkfifo "$C/fifo"
head -c 100 "$C/fifo" >/dev/null &
printer_fails "$C/fifo" "^print job incomplete: writing .*/fifo failed (Broken pipe)$"
wait

# A check to a printer file that cannot be opened ends at once; one to a
# named pipe that no one reads waits with its message until ESCAPE. Either
# way the Mark stays empty and the reason is told.
check_not_printed() {
  local printer=$1 message=$2 shown=$3 holds=$4
  two_records >"$C/CHECKS.26"
  start_in_case -e TAL_PRINTER="$printer" -- CHECKS.26
  wait_for "records have been used"
  keys Down
  wait_row 16 '          ║   Payee  Rent                            Category RNT    ║'
  keys P
  if [ "$holds" = holds ]; then
    wait_row 9 '          ║       PRINTING CHECK -- STRIKE ESCAPE TO INTERRUPT       ║'
    sleep 1
    expect_row 9 '          ║       PRINTING CHECK -- STRIKE ESCAPE TO INTERRUPT       ║'
    expect_row 23 "$notice"
    keys Escape
  fi
  reason_on_row_23 "$shown"
  wait_row 9 "$main_menu"
  expect_row 18 '          ║   Amount 950.00       Memo                     Mark      ║'
  keys q
  wait_exit 0
  same_file "$C/CHECKS.26" <(two_records) "$CASE: the register changed"
  [ "$(cat "$DIR/stderr")" = "$message" ] || case_fail "standard error: $(cat "$DIR/stderr")"
}
new_case printer-no-directory
check_not_printed "$C/no/such/folder/tal.prn" \
  "print job not printed: cannot open $C/no/such/folder/tal.prn (No such file or directory)" \
  '^print job not printed: cannot open .*tal.prn (No such file or directory)$' ends
new_case printer-directory
mkdir "$C/folder"
check_not_printed "$C/folder" "print job not printed: cannot open $C/folder (Is a directory)" \
  '^print job not printed: cannot open .*folder (Is a directory)$' ends
new_case printer-fifo
mkfifo "$C/fifo"
check_not_printed "$C/fifo" "print job not printed: cannot open $C/fifo (No such device or address)" \
  '^print job not printed: cannot open .*fifo (No such device or address)$' holds

# --- A second tal on the same register -----------------------------------------
new_case second-tal
two_records >"$C/CHECKS.26"
echo "the backup of an earlier run" >"$C/CHECKS.26B"
cp "$C/CHECKS.26B" "$C/original-backup"
ln -s CHECKS.26 "$C/LINK.26"
start_in_case -- CHECKS.26
mark_second
first=$(tal_pid)
# By the same name, by a path, by a symbolic link: refused, nothing written.
for name in CHECKS.26 "$C/CHECKS.26" LINK.26; do
  (cd "$C" && TAL_SETTINGS="$C/second.PAR" TAL_SOUND=off TAL_PRINTER="$C/second.prn" \
    "$TAL" "$name" /VN:5 </dev/null >"$C/second.out" 2>"$C/second.err")
  rc=$?
  [ "$rc" -eq 1 ] || case_fail "$name: the second tal exited $rc"
  [ "$(cat "$C/second.err")" = "CHECK REGISTER FILE IS IN USE BY ANOTHER TAL: $name" ] ||
    case_fail "$name: message: $(cat "$C/second.err")"
  [ -s "$C/second.out" ] && case_fail "$name: the second tal wrote to standard output"
  [ -e "$C/second.PAR" ] && case_fail "$name: the second tal wrote the settings"
  same_file "$C/CHECKS.26" <(two_records) "$CASE: the second tal changed the register"
  same_file "$C/CHECKS.26B" "$C/original-backup" "$CASE: the second tal changed the backup"
done
# The lock goes with the process, however it ends.
kill -KILL "$first"
poll test -s "$DIR/status" || case_fail "the first tal did not end"
same_file "$C/CHECKS.26" <(two_records) "$CASE: a killed tal changed the register"
start_in_case -- CHECKS.26
wait_for "2 of 900 records have been used"
keys q
wait_exit 0
same_file "$C/CHECKS.26" <(two_records) "$CASE: the next tal did not save the register as it was"

# --- Killed in the save: the register is never missing -----------------------
# strace kills tal as it enters the first or second link or rename, before
# the call acts (a save that makes fewer such calls ends as usual): the
# register under its name is the old one or the new one, never none.
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace cannot trace here; the kills in the save are not tried"
else
  for kill in link:1 link:2 rename:1 rename:2; do
    at=${kill%:*} when=${kill#*:}
    new_case "killed-at-$at-$when"
    two_records >"$C/CHECKS.26"
    echo "the backup of an earlier run" >"$C/CHECKS.26B"
    case $at in
      link) calls=link,linkat ;;
      rename) calls=rename,renameat,renameat2 ;;
    esac
    start_in_case -w "strace -f -qq -o $C/strace.log -e trace=rename,renameat,renameat2,link,linkat -e inject=$calls:signal=SIGKILL:when=$when" -- CHECKS.26
    mark_second
    keys q
    poll test -s "$DIR/status" || case_fail "tal did not end"
    [ -f "$C/CHECKS.26" ] || case_fail "the register is missing"
    if [ "$(cat "$DIR/status")" = 0 ]; then
      grep -q "killed by SIGKILL" "$C/strace.log" && case_fail "killed, yet exit status 0"
      same_file "$C/CHECKS.26" <(two_records_marked) "$CASE: the register was not saved"
      no_temporary_files "$C"
      continue
    fi
    wait_exit 137
    grep -q "+++ killed by SIGKILL" "$C/strace.log" || case_fail "tal was not killed: $(cat "$C/strace.log")"
    same_file "$C/CHECKS.26" <(two_records) "$CASE: the register is not the one before the save"
    temp=$(cd "$C" && find . -maxdepth 1 -name '.CHECKS.26.*' -printf '%f\n')
    [[ $temp =~ ^\.CHECKS\.26\.[A-Za-z0-9]{6}$ ]] || case_fail "no one temporary file left: $temp"
    same_file "$C/$temp" <(two_records_marked) "$CASE: the temporary file does not hold the new register"
    # The new backup is made under a temporary name and renamed over the
    # old one: only a kill at the register's rename (the second) finds it
    # renewed; before, the older backup is still there.
    backup_temp=$(cd "$C" && find . -maxdepth 1 -name '.CHECKS.26B.*' -printf '%f\n')
    if [ "$kill" = rename:2 ]; then
      same_file "$C/CHECKS.26B" <(two_records) "$CASE: the backup is not the register"
    else
      same_file "$C/CHECKS.26B" <(echo "the backup of an earlier run") \
        "$CASE: the older backup is gone"
    fi
    if [ "$kill" = rename:1 ]; then
      same_file "$C/$backup_temp" <(two_records) "$CASE: the backup's temporary name is not the register"
    else
      [ -z "$backup_temp" ] || case_fail "a backup's temporary file is left: $backup_temp"
    fi
    # The next start loads the register, tells the temporary file on row 23
    # until the next key and after the run; nothing changed, nothing written.
    start_in_case -- CHECKS.26
    wait_for "$temp may hold an interrupted run's edits: F10, rename it CHECKS.26"
    keys F
    wait_for "F1 keys  F2 list  F3 reconcile"
    wait_for "2 of 900 records have been used"
    keys q
    wait_exit 0
    grep -qxF "tal: an interrupted save of CHECKS.26 left the file $temp; it may hold the edits of that run: to recover them, end tal with F10 and rename it to CHECKS.26" "$DIR/stderr" ||
      case_fail "standard error: $(cat "$DIR/stderr")"
    same_file "$C/CHECKS.26" <(two_records) "$CASE: a run that changed nothing wrote the register"
    # With the register gone: the files to recover from, no create question.
    rm "$C/CHECKS.26"
    (cd "$C" && find . | sort >"$DIR/before")
    (cd "$C" && TAL_SETTINGS="$C/TAL.PAR" TAL_SOUND=off "$TAL" CHECKS.26 <<<y >"$DIR/out" 2>"$DIR/err")
    rc=$?
    [ "$rc" -eq 1 ] || case_fail "with the register gone: exit status $rc"
    expected="CHECK REGISTER FILE IS MISSING: CHECKS.26
RECOVER IT FROM ITS BACKUP CHECKS.26B
OR FROM THE FILE OF AN INTERRUPTED SAVE $temp"
    [ -n "$backup_temp" ] && expected+="
OR FROM THE FILE OF AN INTERRUPTED SAVE $backup_temp"
    [ "$(cat "$DIR/err")" = "$expected" ] || case_fail "with the register gone: $(cat "$DIR/err")"
    [ -s "$DIR/out" ] && case_fail "with the register gone: standard output: $(cat "$DIR/out")"
    (cd "$C" && find . | sort) | diff "$DIR/before" - >&2 || case_fail "files were written"
  done
fi

echo PASS
