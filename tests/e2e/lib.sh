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
