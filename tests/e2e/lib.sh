# Helpers for end-to-end tests that drive a full-screen program in tmux at
# 80 x 25. Source this file from a test script:
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_start app "$dir" TAL_SOUND=off -- "$tal" CHECKS.26
#   e2e_wait app "MAIN MENU" || e2e_fail "no main menu"
#   e2e_send app PageDown
#   e2e_type app "x"
#   e2e_escape app
#   [ "$(e2e_row app 9)" = "..." ] || e2e_fail "menu line"
#   e2e_type app q; e2e_wait_exit app    # prints the exit status
#
# Each test script gets a tmux server of its own (a private socket) that
# goes away when the script ends. Panes stay after their program ends, so
# the last screen and the exit status can still be read; tmux then writes
# its "Pane is dead" notice below the last row, which moves the screen up
# one line (e2e_wait and e2e_capture_all see the lines moved out as well).
#
# Keys: e2e_send takes tmux key names (Enter, Escape, Up, Down, Left, Right,
# Home, End, PageUp, PageDown, IC, DC, BSpace, Tab, M-q for Alt+Q, C-e for
# Ctrl+E, KP3 ...). A program takes ESC followed at once by a letter as Alt
# plus that letter, so an ESCAPE meant as such goes alone: e2e_escape sends
# it and waits a moment before anything else is sent.

E2E_SOCKET="tal-e2e-$$"
E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/tal-e2e.XXXXXX")"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"  # seconds the waits allow by default

cat >"$E2E_TMP/tmux.conf" <<'EOF'
set -g default-terminal "tmux-256color"
set -g status off
set -g remain-on-exit on
set -s escape-time 0
set -g history-limit 1000
EOF

_e2e_tmux() { LANG=C.UTF-8 tmux -u -L "$E2E_SOCKET" -f "$E2E_TMP/tmux.conf" "$@"; }

e2e_cleanup() {
  _e2e_tmux kill-server >/dev/null 2>&1
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# Stops the test with a message and the pane of the named session.
# e2e_fail MESSAGE [NAME]
e2e_fail() {
  echo "FAIL: $1" >&2
  if [ -n "${2:-}" ]; then
    echo "--- pane $2 ---" >&2
    e2e_capture "$2" >&2
    echo "---" >&2
  fi
  exit 1
}

# Starts COMMAND in DIR in a new session NAME of 80 x 25, with the
# environment variables given (LANG is C.UTF-8 unless one is given). A
# shell in the pane runs the command and keeps its exit status for
# e2e_wait_exit.
# e2e_start NAME DIR [VAR=VALUE ...] -- COMMAND [ARG ...]
e2e_start() {
  local name="$1" dir="$2"
  shift 2
  local cmd="exec env LANG=C.UTF-8"
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    cmd+=" $(printf '%q' "$1")"
    shift
  done
  [ "${1:-}" = "--" ] && shift
  [ $# -gt 0 ] || e2e_fail "e2e_start: no command"
  local status="$E2E_TMP/status.$name"
  rm -f "$status"
  cmd+=" sh -c $(printf '%q' "\"\$@\"; echo \$? > $(printf '%q' "$status")") sh"
  local arg
  for arg in "$@"; do cmd+=" $(printf '%q' "$arg")"; done
  _e2e_tmux new-session -d -s "$name" -x "${_e2e_columns:-80}" -y "${_e2e_rows:-25}" \
    -c "$dir" "$cmd"
}

# Starts like e2e_start, in a window of another size (to be brought to
# 80 x 25 with e2e_resize later).
# e2e_start_sized NAME COLUMNS ROWS DIR [VAR=VALUE ...] -- COMMAND [ARG ...]
e2e_start_sized() {
  local name="$1" _e2e_columns="$2" _e2e_rows="$3"
  shift 3
  e2e_start "$name" "$@"
}

# Sends keys by their tmux names. e2e_send NAME KEY ...
e2e_send() {
  local name="$1"
  shift
  _e2e_tmux send-keys -t "$name" "$@"
}

# Types text literally. e2e_type NAME TEXT
e2e_type() { _e2e_tmux send-keys -t "$1" -l -- "$2"; }

# Sends ESCAPE alone, so that the program does not join it to a next key.
# e2e_escape NAME
e2e_escape() {
  _e2e_tmux send-keys -t "$1" Escape
  sleep 0.1
}

# The pane's text, 25 lines. e2e_capture NAME
e2e_capture() { _e2e_tmux capture-pane -p -t "$1"; }

# The pane's text with the lines moved out at the top. e2e_capture_all NAME
e2e_capture_all() { _e2e_tmux capture-pane -p -S - -t "$1"; }

# The pane's text with its colours and attributes as escape sequences.
# e2e_capture_ansi NAME
e2e_capture_ansi() { _e2e_tmux capture-pane -p -e -t "$1"; }

# One row of the pane, counted from 0. e2e_row NAME ROW
e2e_row() { e2e_capture "$1" | sed -n "$(($2 + 1))p"; }

# Waits until the pane shows TEXT (a fixed string, also in lines moved out
# at the top); on time-out prints the pane and returns 1.
# e2e_wait NAME TEXT [SECONDS]
e2e_wait() {
  local name="$1" text="$2" limit="${3:-$E2E_TIMEOUT}"
  local end=$((SECONDS + limit))
  while :; do
    e2e_capture_all "$name" | grep -qF -- "$text" && return 0
    if [ "$SECONDS" -ge "$end" ]; then
      echo "timed out waiting for \"$text\"; pane $name:" >&2
      e2e_capture "$name" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Waits until the pane no longer shows TEXT. e2e_wait_gone NAME TEXT [SECONDS]
e2e_wait_gone() {
  local name="$1" text="$2" limit="${3:-$E2E_TIMEOUT}"
  local end=$((SECONDS + limit))
  while e2e_capture "$name" | grep -qF -- "$text"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "timed out waiting for \"$text\" to go; pane $name:" >&2
      e2e_capture "$name" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Waits until the program of the pane has ended and prints its exit status
# (128 + n for a program ended by signal n); returns 1 on time-out.
# e2e_wait_exit NAME [SECONDS]
e2e_wait_exit() {
  local name="$1" limit="${2:-$E2E_TIMEOUT}"
  local end=$((SECONDS + limit)) file="$E2E_TMP/status.$1"
  until [ -s "$file" ]; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "timed out waiting for the end of $name" >&2
      return 1
    fi
    sleep 0.05
  done
  cat "$file"
}

# The process id of the pane's program (waits a moment for it to start).
# e2e_pid NAME
e2e_pid() {
  local shell pid i
  shell="$(_e2e_tmux display-message -p -t "$1" '#{pane_pid}')"
  for i in $(seq 100); do
    pid="$(pgrep -P "$shell" | head -1)"
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.05
  done
  return 1
}

# The cursor: "COLUMN ROW VISIBLE" (VISIBLE 1 or 0). e2e_cursor NAME
e2e_cursor() { _e2e_tmux display-message -p -t "$1" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }

# Resizes the session's window. e2e_resize NAME COLUMNS ROWS
e2e_resize() { _e2e_tmux resize-window -t "$1" -x "$2" -y "$3"; }

# Ends the session (and its program, by SIGHUP). e2e_kill NAME
e2e_kill() { _e2e_tmux kill-session -t "$1" >/dev/null 2>&1; }

# Context switches of a process so far (voluntary and not), to tell that an
# idle program does nothing. e2e_switches PID
e2e_switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"
}

# Waits until COMMAND succeeds (a file written, say), at most E2E_TIMEOUT
# seconds; returns 1 on time-out. e2e_until COMMAND [ARG ...]
e2e_until() {
  local end=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.05
  done
}

# --- tal itself: one run at a time, as a person would use it -----------------
# A layer over the helpers above for the tests of the real program:
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_setup "$@"              # TAL, SRC, DIR (a fresh directory of the test)
#   tal_start -- CHECKS.26      # tal at 80 x 25 in $DIR, in the session "tal"
#   wait_for "MAIN MENU"; keys Down; type_text "Rent"; wait_row 14 "..."
#   keys q; wait_exit 0
#
# Every run gets TAL_SETTINGS=$DIR/TAL.PAR, TAL_PRINTER=$DIR/tal.prn,
# TAL_SOUND=off, HOME=$DIR/home and TMPDIR=$DIR/tmp unless told otherwise.
# The pane first shows the line "$SHELL_MARK", as a shell would, then runs
# tal; after tal it shows tal's standard error and "tal exited N". Rows are
# those of the program's screen, 0 to 24. The waits allow E2E_TAL_TIMEOUT
# seconds, generous for a slow machine; they end as soon as the text shows.
# On failure, fail prints the screen and tal's standard error.

E2E_TAL_TIMEOUT=${E2E_TAL_TIMEOUT:-30}
SHELL_MARK="e2e shell: before tal"

# Sets TAL, SRC and DIR, and the clean-up.
e2e_setup() {
  TAL=$(realpath "$1")
  SRC=$(realpath "${2:-.}")
  DIR=$E2E_TMP/run
  mkdir -p "$DIR/home" "$DIR/tmp"
  trap tal_cleanup EXIT
}

tal_cleanup() {
  tal_end_session
  # Files that a test made read-only or gave away must go too.
  chmod -R u+rwX "$E2E_TMP" 2>/dev/null
  e2e_cleanup
}

tm() { _e2e_tmux "$@"; }

# Ends the session of the last run and waits for its tal to be gone (a tal
# that gets SIGHUP saves first).
tal_end_session() {
  local pid="" i
  [ -s "$DIR/pid" ] && pid=$(cat "$DIR/pid")
  tm kill-session -t tal >/dev/null 2>&1
  if [ -n "$pid" ]; then
    for i in $(seq 200); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
}

# tal_start [-C DIR] [-s COLSxROWS] [-e NAME=VALUE]... [-u NAME]... [-w WORDS]
#           [-p SHELL-LINE] [-t] [-i FILE] -- ARGS...
#   -C  working directory (default $DIR)
#   -s  pane size (default 80x25)
#   -e  an environment variable for tal (after the defaults)
#   -u  a variable to unset
#   -w  words put before tal (e.g. "setpriv --reuid=nobody ..." or "faketime 2026-03-07")
#   -p  a shell line run in the pane just before tal (e.g. "ulimit -f 4")
#   -t  standard error on the terminal (the create question); default: $DIR/stderr
#   -i  standard input from FILE instead of the terminal
# The session of the run before is ended first.
tal_start() {
  local cwd=$DIR size=80x25 wrapper="" preline="" err_on_tty=0 input=""
  local -a env=(TAL_SETTINGS="$DIR/TAL.PAR" TAL_PRINTER="$DIR/tal.prn" TAL_SOUND=off
    HOME="$DIR/home" TMPDIR="$DIR/tmp" LANG=C.UTF-8)
  local -a unset_vars=(LC_ALL LC_CTYPE NO_COLOR TAL_LARGE_PRINT TAL_PAPER TAL_PRINT_OFFSET
    XDG_CONFIG_HOME XDG_DATA_HOME)
  local opt
  OPTIND=1
  while getopts "C:s:e:u:w:p:ti:" opt; do
    case $opt in
      C) cwd=$OPTARG ;;
      s) size=$OPTARG ;;
      e) env+=("$OPTARG") ;;
      u) unset_vars+=("$OPTARG") ;;
      w) wrapper=$OPTARG ;;
      p) preline=$OPTARG ;;
      t) err_on_tty=1 ;;
      i) input=$OPTARG ;;
      *) fail "tal_start: bad option" ;;
    esac
  done
  shift $((OPTIND - 1))
  tal_end_session
  rm -f "$DIR/status" "$DIR/stderr" "$DIR/pid" "$DIR/stty.before" "$DIR/stty.after"
  local pane=$DIR/pane.sh v q
  q() { printf %q "$1"; }
  {
    echo "cd $(q "$cwd") || exit 1"
    for v in "${unset_vars[@]}"; do echo "unset $v"; done
    for v in "${env[@]}"; do echo "export ${v%%=*}=$(q "${v#*=}")"; done
    echo "printf '%s\n' $(q "$SHELL_MARK")"
    echo "stty -g >$(q "$DIR/stty.before")"
    [ -n "$preline" ] && echo "$preline"
    # The pid file holds tal's own process id: sh execs the wrapper, which execs tal.
    local run="sh -c 'echo \$\$ >\"\$0\"; exec \"\$@\"' $(q "$DIR/pid") $wrapper $(printf '%q ' "$TAL" "$@")"
    [ "$err_on_tty" -eq 0 ] && run+=" 2>$(q "$DIR/stderr")"
    [ -n "$input" ] && run+=" <$(q "$input")"
    echo "$run"
    echo 'rc=$?'
    echo "stty -g >$(q "$DIR/stty.after")"
    [ "$err_on_tty" -eq 0 ] && echo "cat $(q "$DIR/stderr")"
    echo 'echo "tal exited $rc"'
    echo "echo \$rc >$(q "$DIR/status.new") && mv $(q "$DIR/status.new") $(q "$DIR/status")"
    echo 'exec sleep 100000'
  } >"$pane"
  tm new-session -d -s tal -x "${size%x*}" -y "${size#*x}" "bash --norc --noprofile $(q "$pane")" ||
    fail "tmux did not start"
}

# The pane as text, trailing blanks dropped; with its colours as escape sequences.
pane_text() { tm capture-pane -p -t tal 2>/dev/null; }
pane_ansi() { tm capture-pane -p -e -t tal 2>/dev/null; }
# Row r (0 to 24) of the pane.
row() { pane_text | sed -n "$(($1 + 1))p"; }
# A tmux format of the pane, e.g. pane_flag alternate_on.
pane_flag() { tm display-message -p -t tal "#{$1}"; }

keys() { tm send-keys -t tal "$@"; }
type_text() { tm send-keys -t tal -l -- "$1"; }

fail() {
  echo "FAIL: $*" >&2
  if tm has-session -t tal 2>/dev/null; then
    echo "--- screen ($(pane_flag pane_width)x$(pane_flag pane_height)):" >&2
    pane_text >&2
  fi
  if [ -s "${DIR:-/nonexistent}/stderr" ]; then
    echo "--- tal's standard error:" >&2
    cat "$DIR/stderr" >&2
  fi
  exit 1
}

# Polls until the command succeeds, at most E2E_TAL_TIMEOUT seconds.
poll() { E2E_TIMEOUT=$E2E_TAL_TIMEOUT e2e_until "$@"; }

screen_has() { pane_text | grep -qF -- "$1"; }
screen_lacks() { ! pane_text | grep -qF -- "$1"; }
row_is() { [ "$(row "$1")" = "$2" ]; }

wait_for() { poll screen_has "$1" || fail "the screen never showed: $1"; }
wait_gone() { poll screen_lacks "$1" || fail "the screen still shows: $1"; }
wait_row() {
  poll row_is "$1" "$2" || fail "row $1 never read \"$2\" (it reads \"$(row "$1")\")"
}
expect_row() {
  local got
  got=$(row "$1")
  [ "$got" = "$2" ] || fail "row $1 reads \"$got\", not \"$2\""
}

# Sends the key again and again until the screen shows the text: for keys
# that the program drops while it is busy (a print job).
press_until() {
  local end=$((SECONDS + E2E_TAL_TIMEOUT))
  until screen_has "$2"; do
    [ "$SECONDS" -ge "$end" ] && fail "the screen never showed: $2"
    keys "$1"
    sleep 0.25
  done
}

# Waits for tal to end and checks its exit status.
wait_exit() {
  poll test -s "$DIR/status" || fail "tal did not end"
  local rc
  rc=$(cat "$DIR/status")
  [ "$rc" = "$1" ] || fail "tal exited $rc, not $1"
}

tal_pid() {
  poll test -s "$DIR/pid" || fail "no pid of tal"
  cat "$DIR/pid"
}

# A register record in file form from its fields (Number, Month, Day,
# Payee/Note, Category, Amount, Memo, Mark), each padded with "~".
record() {
  local -a w=(5 2 2 27 3 10 17 1) f=("$@")
  local i s out=""
  for i in "${!w[@]}"; do
    s=${f[$i]:-}
    while [ ${#s} -lt "${w[$i]}" ]; do s+="~"; done
    out+=$s
  done
  printf '%s\r\n' "$out"
}

# N check records numbered from 1001, every field filled to its width.
many_records() {
  awk -v n="$1" 'function pad(s, w) { while (length(s) < w) s = s "~"; return s }
    BEGIN {
      for (i = 1; i <= n; i++)
        printf "%s%s%s%s%s%s%s%s\r\n", pad(1000 + i, 5), "1~", "3~",
          sprintf("Payee of check %04d xxxxxxx", i), "RNT", pad("950.00", 10),
          sprintf("memo %04d abcdefg", i), "~"
    }'
}

# Fails unless the two files are equal byte for byte.
same_file() {
  cmp -s "$1" "$2" || fail "${3:-$1 differs from $2}"
}

# Fails unless $DIR holds only the files named and those of the runs
# themselves (no temporary file, no rescue file left behind).
# only_files NAME ...
only_files() {
  local left
  left=$(ls -A "$DIR" | grep -v -x -F -e home -e tmp -e pane.sh -e pid -e status -e stderr \
    -e stty.before -e stty.after $(printf -- '-e %s ' "$@"))
  [ -z "$left" ] || fail "files left behind: $left"
}

# Runs tal outside a terminal, as a pipe: standard input /dev/null, standard
# output to $DIR/out, standard error to $DIR/err, in $DIR with the
# environment of tal_start and the variables given; prints the exit status.
# tal_pipe [NAME=VALUE ...] -- ARGS...
tal_pipe() {
  local -a env=(TAL_SETTINGS="$DIR/TAL.PAR" TAL_PRINTER="$DIR/tal.prn" TAL_SOUND=off
    HOME="$DIR/home" TMPDIR="$DIR/tmp" LANG=C.UTF-8)
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    env+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  local rc=0
  (cd "$DIR" && exec env -u LC_ALL -u LC_CTYPE -u NO_COLOR -u TAL_LARGE_PRINT -u TAL_PAPER \
    -u TAL_PRINT_OFFSET -u XDG_CONFIG_HOME -u XDG_DATA_HOME "${env[@]}" "$TAL" "$@") \
    </dev/null >"$DIR/out" 2>"$DIR/err" || rc=$?
  echo "$rc"
}

# --- Cases: each works in a directory of its own, $C, with its own settings
# and printer; a failure names the case.
new_case() {
  CASE=$1
  C=$DIR/$1
  mkdir -p "$C"
  echo "--- $CASE"
}
start_in_case() { tal_start -C "$C" -e TAL_SETTINGS="$C/TAL.PAR" -e TAL_PRINTER="$C/tal.prn" "$@"; }
case_fail() { fail "$CASE: $*"; }

# Two records, and the same after SHIFT-M on the second.
two_records() {
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00
}
two_records_marked() {
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00 "" X
}

# Six records of every kind: cleared, printed and open, a debit and a
# credit memo.
six_records() {
  record DEP 1 1 Salary SAL 2500.00 "" X
  record 101 1 3 Rent RNT 950.00 Jan X
  record 102 1 5 Grocer FOO 61.07
  record DM 1 9 "Bank fee" FEE 5.00
  record 103 1 12 "Electric Co" UTL 45.20 "" P
  record CM 1 15 Refund FOO 10.00
}
