# Shared helpers of the end-to-end tests: the real tal in a tmux server of
# the test's own, driven key by key and read back from the pane.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup "$@"              # TAL, SRC, DIR (a fresh temp dir), cleanup on exit
#   tal_start -- CHECKS.26      # tal at 80 x 25 in $DIR
#   wait_for "MAIN MENU"; keys Down; type_text "Rent"
#   keys q; wait_exit 0
#
# Every run gets TAL_SETTINGS=$DIR/TAL.PAR, TAL_PRINTER=$DIR/tal.prn,
# TAL_SOUND=off, HOME=$DIR/home and TMPDIR=$DIR/tmp unless told otherwise.
# The pane first shows the line "$SHELL_MARK", as a shell would, then runs
# tal; after tal it prints tal's standard error and "tal exited N".
# Row numbers are those of the program's screen: 0 to 24.

E2E_TIMEOUT=${E2E_TIMEOUT:-30}  # seconds any single wait may take
SHELL_MARK="e2e shell: before tal"

# Sets TAL, SRC and DIR, the tmux socket and the clean-up.
e2e_setup() {
  TAL=$(realpath "$1")
  SRC=$(realpath "${2:-.}")
  DIR=$(mktemp -d "${TMPDIR:-/tmp}/tal-e2e.XXXXXX")
  DIR=$(realpath "$DIR")
  SOCK="tal-e2e-$$-$RANDOM"
  mkdir -p "$DIR/home" "$DIR/tmp"
  printf 'set -g status off\nset -g remain-on-exit on\n' >"$DIR/tmux.conf"
  trap e2e_cleanup EXIT
  export LANG=C.UTF-8
  unset LC_ALL
}

e2e_cleanup() {
  tal_end_server
  # Files that a test made read-only or gave away must go too.
  chmod -R u+rwX "$DIR" 2>/dev/null
  rm -rf "$DIR"
}

# Ends the tmux server and waits for the tal it ran to be gone (a tal that
# gets SIGHUP saves first).
tal_end_server() {
  local pid="" i
  [ -s "$DIR/pid" ] && pid=$(cat "$DIR/pid")
  command tmux -L "$SOCK" kill-server 2>/dev/null
  if [ -n "$pid" ]; then
    for i in $(seq 200); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
}

tm() { command tmux -L "$SOCK" -f "$DIR/tmux.conf" "$@"; }

# tal_start [-C DIR] [-s COLSxROWS] [-e NAME=VALUE]... [-u NAME]... [-w PREFIX]
#           [-p SHELL-LINE] [-t] [-i FILE] -- ARGS...
#   -C  working directory (default $DIR)
#   -s  pane size (default 80x25)
#   -e  an environment variable for tal (after the defaults; VALUE may be empty)
#   -u  a variable to unset
#   -w  words put before tal (e.g. "setpriv --reuid=nobody --regid=nogroup --clear-groups")
#   -p  a shell line run in the pane just before tal (e.g. "ulimit -f 4")
#   -t  standard error on the terminal (the create question); default: a file
#   -i  standard input from FILE instead of the terminal
# Starts a new tmux server each time (the old one is ended).
tal_start() {
  local cwd=$DIR size=80x25 wrapper="" preline="" err_on_tty=0 input=""
  local -a env=(TAL_SETTINGS="$DIR/TAL.PAR" TAL_PRINTER="$DIR/tal.prn" TAL_SOUND=off
    HOME="$DIR/home" TMPDIR="$DIR/tmp" LANG=C.UTF-8)
  local -a unset_vars=(LC_ALL LC_CTYPE NO_COLOR TAL_LARGE_PRINT TAL_PAPER TAL_PRINT_OFFSET
    XDG_CONFIG_HOME)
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
  tal_end_server
  rm -f "$DIR/status" "$DIR/stderr" "$DIR/pid" "$DIR/stty.before" "$DIR/stty.after"
  local pane=$DIR/pane.sh v
  {
    echo "cd $(printf %q "$cwd") || exit 1"
    for v in "${unset_vars[@]}"; do echo "unset $v"; done
    for v in "${env[@]}"; do echo "export ${v%%=*}=$(printf %q "${v#*=}")"; done
    echo "printf '%s\n' $(printf %q "$SHELL_MARK")"
    echo "stty -g >$(printf %q "$DIR/stty.before")"
    [ -n "$preline" ] && echo "$preline"
    # The pid file holds tal's own process id: sh execs the wrapper, which execs tal.
    local run="sh -c 'echo \$\$ >\"\$0\"; exec \"\$@\"' $(printf %q "$DIR/pid") $wrapper $(printf '%q ' "$TAL" "$@")"
    local redir=""
    [ "$err_on_tty" -eq 0 ] && redir+=" 2>$(printf %q "$DIR/stderr")"
    [ -n "$input" ] && redir+=" <$(printf %q "$input")"
    echo "$run$redir"
    echo 'rc=$?'
    echo "stty -g >$(printf %q "$DIR/stty.after")"
    [ "$err_on_tty" -eq 0 ] && echo "cat $(printf %q "$DIR/stderr")"
    echo 'echo "tal exited $rc"'
    echo "echo \$rc >$(printf %q "$DIR/status.new") && mv $(printf %q "$DIR/status.new") $(printf %q "$DIR/status")"
    echo 'exec sleep 100000'
  } >"$pane"
  tm new-session -d -s e2e -x "${size%x*}" -y "${size#*x}" "bash --norc --noprofile $(printf %q "$pane")" ||
    fail "tmux did not start"
}

# The pane as text, trailing blanks dropped.
screen() { tm capture-pane -p -t e2e 2>/dev/null; }
# The pane with its colours, as escape sequences.
screen_attrs() { tm capture-pane -p -e -t e2e 2>/dev/null; }
# Row r (0 to 24) of the pane.
row() { screen | sed -n "$(($1 + 1))p"; }
# A tmux format of the pane, e.g. pane_flag alternate_on.
pane_flag() { tm display-message -p -t e2e "#{$1}"; }

keys() { tm send-keys -t e2e "$@"; }
type_text() { tm send-keys -t e2e -l -- "$1"; }

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DIR:-}" ] && tm has-session -t e2e 2>/dev/null; then
    echo "--- screen ($(pane_flag pane_width)x$(pane_flag pane_height)):" >&2
    screen >&2
  fi
  if [ -s "${DIR:-/nonexistent}/stderr" ]; then
    echo "--- tal's standard error:" >&2
    cat "$DIR/stderr" >&2
  fi
  exit 1
}

# Polls until the command succeeds, at most E2E_TIMEOUT seconds.
poll() {
  local end=$((SECONDS + E2E_TIMEOUT))
  while ! "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.05
  done
}

screen_has() { screen | grep -qF -- "$1"; }
screen_lacks() { ! screen | grep -qF -- "$1"; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_has() { row "$1" | grep -qF -- "$2"; }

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

# Fails unless the two files are equal byte for byte.
same_file() {
  cmp -s "$1" "$2" || fail "${3:-$1 differs from $2}"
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
