#!/usr/bin/env bash
# Whole-process figures of tal against the floor program (a minimal ncurses
# program drawing a like screen), both measured the same way in one run:
# time to the first full screen, time from a DOWN key until the screen has
# changed (the median of nine keys) in the main menu, the register list and
# the reconcile screen, CPU ticks and context switches over 10 idle seconds
# after the keys' tones, peak memory, and the time of `tal --version` and of
# the parameter display against the floor's `--version`.
# tal runs with the settings a new user gets (no settings file: tones /TC:3,
# TAL_SOUND unset, its audio through whatever device the machine has), once
# with TAL_SOUND=off, and with /TC:0 beside them; then as delivered with a
# sound device that answers (ALSA's null device as the user's default). Every key of the screens
# is then timed on a pseudo-terminal, each against its floor
# (key_latency.py).
# Usage: process_bench.sh BUILD_DIR
set -u
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# tmux servers of this run's own (one a measurement): benchmarks run side
# by side do not meet.
trap 'rm -rf "$work"' EXIT
printf "set -g status off\n" > "$work/tmux.conf"
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }

# A full register of $1 records; every third check not yet cleared, for
# the reconcile screen's list.
make_register() {
  for ((i = 1; i <= $1; i++)); do
    month=$(( (i / 75) % 12 + 1 )) day=$(( i % 28 + 1 )) mark=X
    ((i % 3 == 0)) && mark='~'
    if ((i % 10 == 1)); then
      printf '%-5s%-2s%-2s%-27s%-3s%-10s%-17s%s\r\n' DEP $month $day Salary SAL 2500.00 "" X
    else
      printf '%-5s%-2s%-2s%-27s%-3s%-10s%-17s%s\r\n' $((1000 + i)) $month $day "Payee number $i" GRO \
        "$((i % 90 + 10)).$((i % 90 + 10))" "memo $i" "$mark"
    fi
  done | tr ' ' '~' | sed 's/Payee~number~/Payee number /; s/memo~/memo /'
}
make_register 900 > "$work/BENCH.26"
# The largest register /RC allows, measured with its own settings file.
make_register 9999 > "$work/LARGEST.26"
export TAL_SETTINGS="$work/TAL.PAR" TAL_PRINTER="$work/bench.prn"
unset TAL_SOUND

now_ns() { date +%s%N; }

# Polls the pane until it shows $1; prints the elapsed milliseconds.
wait_for_text() {
  local text=$1 start=$2
  for ((k = 0; k < 20000; k++)); do
    if tm capture-pane -p -t bench | grep -qF -- "$text"; then
      echo $(( ($(now_ns) - start) / 1000000 ))
      return 0
    fi
  done
  echo "timeout"
  return 1
}

# Figures for one program: $1 label, $2 command, $3 text of the first screen;
# then pairs of keys to send and the text they bring (the DOWN keys are then
# measured on that screen).
measure() {
  local label=$1 cmd=$2 marker=$3
  shift 3
  # A server of the measurement's own: one that is still ending cannot
  # take the new session.
  local socket="talbench$$-$BASHPID-$RANDOM"
  local start
  start=$(now_ns)
  tm new-session -d -s bench -x 80 -y 25 -c "$work" "$cmd"
  local first
  first=$(wait_for_text "$marker" "$start")
  local pid
  pid=$(tm list-panes -t bench -F '#{pane_pid}')
  # The program itself, not a shell around it.
  local child
  child=$(pgrep -P "$pid" | head -n 1)
  [ -n "$child" ] && pid=$child
  sleep 0.5
  while (($# >= 2)); do
    # shellcheck disable=SC2086 # several keys in one step
    tm send-keys -t bench $1
    wait_for_text "$2" "$(now_ns)" >/dev/null
    sleep 0.5
    shift 2
  done
  # The median of several DOWN keys: one figure is at the mercy of the
  # polling and of whatever else the machine is doing.
  local before after key samples=()
  # The screen with its attributes: a DOWN in a list moves a highlight.
  for ((n = 0; n < 9; n++)); do
    before=$(tm capture-pane -p -e -t bench | md5sum)
    start=$(now_ns)
    tm send-keys -t bench Down
    key=timeout
    for ((k = 0; k < 2000; k++)); do
      after=$(tm capture-pane -p -e -t bench | md5sum)
      if [ "$after" != "$before" ]; then
        key=$(( ($(now_ns) - start) / 1000 ))
        break
      fi
    done
    samples+=("$key")
    sleep 0.2
  done
  key=$(printf '%s\n' "${samples[@]}" | sort -n | sed -n 5p)
  sleep 5
  read -r -a st < "/proc/$pid/stat"
  local cpu0=$(( st[13] + st[14] ))
  local cs0
  cs0=$(awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$pid/status")
  sleep 10
  read -r -a st < "/proc/$pid/stat"
  local cpu1=$(( st[13] + st[14] ))
  local cs1
  cs1=$(awk '/ctxt_switches/ {s += $2} END {print s}' "/proc/$pid/status")
  local hwm
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  tm kill-server 2>/dev/null
  printf '%s %s %s %s %s %s\n' "$label" "$first" "$key" $((cpu1 - cpu0)) $((cs1 - cs0)) "$hwm"
}

# Microseconds a run of the command takes: the best of five rounds of 100.
run_time() {
  local best=
  for ((r = 0; r < 5; r++)); do
    local s
    s=$(now_ns)
    for ((i = 0; i < 100; i++)); do "$@" >/dev/null 2>&1 < /dev/null; done
    local us=$(( ($(now_ns) - s) / 100000 ))
    if [ -z "$best" ] || ((us < best)); then best=$us; fi
  done
  echo "$best"
}

# One program's figures in each screen: $1 label, $2 command, $3 the
# parameters after the register's name, $4 the register (BENCH.26).
screens() {
  local label=$1 run="$2 RUN.26 ${3:-}" register="$work/${4:-BENCH.26}"
  cp "$register" "$work/RUN.26"
  read -r _ f k c s m < <(measure "$label" "$run" "records have been used")
  cp "$register" "$work/RUN.26"
  read -r _ _ lk lc ls _ < <(measure "$label" "$run" "records have been used" \
    F2 "REGISTER LIST")
  cp "$register" "$work/RUN.26"
  read -r _ _ rk rc rs _ < <(measure "$label" "$run" "records have been used" \
    F3 "Closing balance" "1 0 0 Enter" "SPACE mark X")
  echo "$f $k $lk $rk $c/$s $lc/$ls $rc/$rs $m"
}

read -r of ok olk ork oi oli ori om < <(screens off "env TAL_SOUND=off $build/tal")
read -r af ak alk ark ai ali ari am < <(screens delivered "$build/tal")
read -r zf zk zlk zrk zi zli zri zm < <(screens tc0 "env TAL_SOUND=off $build/tal" /TC:0)
# ALSA's null device stands for a machine with sound: tal opens it as it
# would a card and plays every tone into it. A sound server with a null
# sink (PulseAudio, PipeWire) would do as well, but Debian's packages of
# both pull in the desktop's libraries (GStreamer, X11, D-Bus), far more
# than a benchmark should install.
mkdir -p "$work/device"
printf 'pcm.!default { type null }\n' > "$work/device/.asoundrc"
read -r df dk dlk drk di dli dri dm < <(screens device "env HOME=$work/device $build/tal")
read -r bf bk blk brk bi bli bri bm < <(screens largest \
  "env TAL_SOUND=off TAL_SETTINGS=$work/LARGEST.PAR $build/tal" /RC:9999 LARGEST.26)
cp "$work/BENCH.26" "$work/RUN.26"
read -r _ ff fk fc fs fm < <(measure floor "$build/floor" "records have been used")

cd "$work" || exit 1
fv=$(run_time "$build/floor" --version)
tv=$(run_time "$build/tal" --version)
tp=$(run_time "$build/tal")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
row() { # label, floor, then tal's figures: off, delivered, /TC:0
  printf '%-36s %8s %8s %6s %8s %6s %8s %6s\n' "$1" "$2" "$3" "$(ratio "$3" "$2")" "$4" \
    "$(ratio "$4" "$2")" "$5" "$(ratio "$5" "$2")"
}
printf '%-36s %8s %8s %6s %8s %6s %8s %6s\n' "figure" "floor" "off" "ratio" "delivered" "ratio" \
  "/TC:0" "ratio"
row "first full screen (ms)" "$ff" "$of" "$af" "$zf"
row "DOWN in the main menu (us)" "$fk" "$ok" "$ak" "$zk"
row "DOWN in the register list (us)" "$fk" "$olk" "$alk" "$zlk"
row "DOWN in the reconcile screen (us)" "$fk" "$ork" "$ark" "$zrk"
row "peak resident memory (KiB)" "$fm" "$om" "$am" "$zm"
printf '%-36s %8s %8s %6s %8s %6s %8s %6s\n' "idle 10 s: ticks/switches, menu" "$fc/$fs" "$oi" "" \
  "$ai" "" "$zi" ""
printf '%-36s %8s %8s %6s %8s %6s %8s %6s\n' "  the same in the register list" "" "$oli" "" "$ali" \
  "" "$zli" ""
printf '%-36s %8s %8s %6s %8s %6s %8s %6s\n' "  the same in the reconcile screen" "" "$ori" "" \
  "$ari" "" "$zri" ""
# One case's screens against the floor: heading, column, then its first
# screen, DOWN keys (menu, list, reconcile), memory and idle figures.
case_rows() {
  echo
  printf '%-36s %8s %8s %6s\n' "$1" "floor" "$2" "ratio"
  local what=("first full screen (ms)" "DOWN in the main menu (us)"
    "DOWN in the register list (us)" "DOWN in the reconcile screen (us)")
  local floors=("$ff" "$fk" "$fk" "$fk") i=0
  shift 2
  for ((i = 0; i < 4; i++)); do
    printf '%-36s %8s %8s %6s\n' "${what[i]}" "${floors[i]}" "$1" "$(ratio "$1" "${floors[i]}")"
    shift
  done
  printf '%-36s %8s %8s %6s\n' "peak resident memory (KiB)" "$fm" "$1" "$(ratio "$1" "$fm")"
  printf '%-36s %8s %8s\n' "idle 10 s: menu, list, reconcile" "$fc/$fs" "$2 $3 $4"
}
# As delivered on a machine with a sound device.
case_rows "with a sound device" device "$df" "$dk" "$dlk" "$drk" "$dm" "$di" "$dli" "$dri"
# The same keys on a register of 9,999 records (/RC:9999, the sound off).
case_rows "9,999 records" off "$bf" "$bk" "$blk" "$brk" "$bm" "$bi" "$bli" "$bri"
# The first screen and every key once more, each program on a
# pseudo-terminal of its own: finer than polling tmux.
echo
cp "$work/BENCH.26" "$work/RUN.26"
python3 "$here/key_latency.py" "$build" "$work/RUN.26"
echo
printf '%-36s %8s %8s %6s\n' "tal --version (us)" "$fv" "$tv" "$(ratio "$tv" "$fv")"
printf '%-36s %8s %8s %6s\n' "tal, the parameter display (us)" "$fv" "$tp" "$(ratio "$tp" "$fv")"

# --- The year report (F6) of the same register ------------------------------
# From F6 until its title shows, and from LEFT (December's categories) until
# the screen has changed, the medians of five, against the floor's key.
until_shown() {  # $1 text, $2 start (ns): microseconds until the pane shows it
  for ((k = 0; k < 20000; k++)); do
    if tm capture-pane -p -t bench | grep -qF -- "$1"; then
      echo $(( ($(now_ns) - $2) / 1000 )); return 0
    fi
  done
  echo timeout
}
until_changed() {  # $1 the pane's sum before, $2 start (ns)
  for ((k = 0; k < 20000; k++)); do
    if [ "$(tm capture-pane -p -t bench | md5sum)" != "$1" ]; then
      echo $(( ($(now_ns) - $2) / 1000 )); return 0
    fi
  done
  echo timeout
}
# Opens a screen five times in a tal on RUN.26: the medians of the times
# from KEY until TITLE shows and from LEFT until the screen has changed, as
# "OPEN LEFT". screen_times NAME KEY TITLE
screen_times() {
  socket="talbench$$-$1"
  tm new-session -d -s bench -x 80 -y 25 -c "$work" "$build/tal RUN.26 /TC:0"
  wait_for_text "records have been used" "$(now_ns)" >/dev/null
  sleep 0.5
  local opens=() lefts=() n start before
  for ((n = 0; n < 5; n++)); do
    start=$(now_ns); tm send-keys -t bench "$2"
    opens+=("$(until_shown "$3" "$start")")
    sleep 0.2
    before=$(tm capture-pane -p -t bench | md5sum)
    start=$(now_ns); tm send-keys -t bench Left
    lefts+=("$(until_changed "$before" "$start")")
    sleep 0.2
    tm send-keys -t bench Escape
    sleep 0.3
  done
  tm kill-server 2>/dev/null
  echo "$(printf '%s\n' "${opens[@]}" | sort -n | sed -n 3p) $(printf '%s\n' "${lefts[@]}" | sort -n | sed -n 3p)"
}
cp "$work/BENCH.26" "$work/RUN.26"
read -r ro rl < <(screen_times report F6 "YEAR REPORT")
printf '%-34s %10s %10s %8s\n' "F6 until the report shows (us)" "$ro" "$fk" "$(ratio "$ro" "$fk")"
printf '%-34s %10s %10s %8s\n' "LEFT in the report (us)" "$rl" "$fk" "$(ratio "$rl" "$fk")"

# --- The balance ahead (F8) of the same register with schedules --------------
# From F8 until its title shows, and from LEFT (60 days) until the screen
# has changed, the medians of five, against the floor's key.
cp "$work/BENCH.26" "$work/RUN.26"
cat >"$work/RUN.schedules" <<'SCHEDULES'
buffer 100.00
monthly 1 | check | Riverside Mortgage | MTG | 1250.00
every 2 weeks from 2026-01-09 | DEP | Harmon Industries | PAY | 2104.17
twice 1 15 | DM | Gym | | 20.00
yearly 3/14 | check | State Farm | INS | 612.00
SCHEDULES
read -r ao al < <(screen_times ahead F8 "BALANCE AHEAD")
rm -f "$work/RUN.schedules"
printf '%-34s %10s %10s %8s\n' "F8 until the balance shows (us)" "$ao" "$fk" "$(ratio "$ao" "$fk")"
printf '%-34s %10s %10s %8s\n' "LEFT in the balance ahead (us)" "$al" "$fk" "$(ratio "$al" "$fk")"

# --- M's list in the import's review of the same register --------------------
# From M on a new line until the list of the records it may be matched to
# shows, the median of five, against the floor's key.
cp "$work/BENCH.26" "$work/RUN.26"
printf 'Date,Description,Amount\n2026-06-15,SOMEWHERE NEW,-12.34\n' >"$work/stmt.csv"
socket="talbench$$-review"
tm new-session -d -s bench -x 80 -y 25 -c "$work" "$build/tal --import stmt.csv RUN.26"
wait_for_text "IMPORT" "$(now_ns)" >/dev/null
sleep 0.5
hands=()
for ((n = 0; n < 5; n++)); do
  start=$(now_ns); tm send-keys -t bench m
  hands+=("$(until_shown "matched by hand:" "$start")")
  sleep 0.2
  tm send-keys -t bench Escape
  sleep 0.3
done
tm send-keys -t bench Escape
tm kill-server 2>/dev/null
rm -f "$work/stmt.csv"
mh=$(printf '%s\n' "${hands[@]}" | sort -n | sed -n 3p)
printf '%-34s %10s %10s %8s\n' "M's list in the review (us)" "$mh" "$fk" "$(ratio "$mh" "$fk")"
