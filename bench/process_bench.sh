#!/usr/bin/env bash
# Whole-process figures of tal against the floor program (a minimal ncurses
# program drawing a like screen), both measured the same way in one run:
# time to the first full screen, time from a DOWN key until the screen has
# changed (the median of nine keys), CPU ticks and context switches over 10
# idle seconds, peak memory.
# Usage: process_bench.sh BUILD_DIR
set -u
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'tmux -L talbench kill-server 2>/dev/null; rm -rf "$work"' EXIT
printf "set -g status off\n" > "$work/tmux.conf"
tm() { tmux -L talbench -f "$work/tmux.conf" "$@"; }

# A full register of 900 records.
{
  for ((i = 1; i <= 900; i++)); do
    month=$(( (i / 75) % 12 + 1 )) day=$(( i % 28 + 1 ))
    if ((i % 10 == 1)); then
      printf '%-5s%-2s%-2s%-27s%-3s%-10s%-17s%s\r\n' DEP $month $day Salary SAL 2500.00 "" X
    else
      printf '%-5s%-2s%-2s%-27s%-3s%-10s%-17s%s\r\n' $((1000 + i)) $month $day "Payee number $i" GRO \
        "$((i % 90 + 10)).$((i % 90 + 10))" "memo $i" X
    fi
  done | tr ' ' '~' | sed 's/Payee~number~/Payee number /; s/memo~/memo /'
} > "$work/BENCH.26"
export TAL_SOUND=off TAL_SETTINGS="$work/TAL.PAR" TAL_PRINTER="$work/bench.prn"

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
# optionally $4 a key sent first and $5 the text it brings (the DOWN key is
# then measured on that screen).
measure() {
  local label=$1 cmd=$2 marker=$3 prelude=${4:-} prelude_text=${5:-}
  tm kill-server 2>/dev/null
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
  if [ -n "$prelude" ]; then
    tm send-keys -t bench "$prelude"
    wait_for_text "$prelude_text" "$(now_ns)" >/dev/null
    sleep 0.5
  fi
  # The median of several DOWN keys: one figure is at the mercy of the
  # polling and of whatever else the machine is doing.
  local before after key samples=()
  for ((n = 0; n < 9; n++)); do
    before=$(tm capture-pane -p -t bench | md5sum)
    start=$(now_ns)
    tm send-keys -t bench Down
    key=timeout
    for ((k = 0; k < 20000; k++)); do
      after=$(tm capture-pane -p -t bench | md5sum)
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

cp "$work/BENCH.26" "$work/RUN.26"
read -r _ tf tk tc ts tm_kb < <(measure tal "$build/tal RUN.26 /TC:0" "records have been used")
# Idle after real tones: the audio output opened for the DOWN key's tone
# (the dummy driver where the machine has no sound card) must fall silent.
cp "$work/BENCH.26" "$work/RUN.26"
read -r _ _ _ ac as _ < <(measure tal-audio \
  "env TAL_SOUND=audio SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} $build/tal RUN.26 /TC:3" \
  "records have been used")
# DOWN in the register list (F2) of the same register.
cp "$work/BENCH.26" "$work/RUN.26"
read -r _ _ lk lc ls _ < <(measure tal-list "$build/tal RUN.26 /TC:0" "records have been used" \
  F2 "REGISTER LIST")
read -r _ ff fk fc fs fm_kb < <(measure floor "$build/floor" "records have been used")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
printf '%-34s %10s %10s %8s\n' "figure" "tal" "floor" "ratio"
printf '%-34s %10s %10s %8s\n' "first full screen (ms)" "$tf" "$ff" "$(ratio "$tf" "$ff")"
printf '%-34s %10s %10s %8s\n' "DOWN until the screen changed (us)" "$tk" "$fk" "$(ratio "$tk" "$fk")"
printf '%-34s %10s %10s %8s\n' "DOWN in the register list (us)" "$lk" "$fk" "$(ratio "$lk" "$fk")"
printf '%-34s %10s %10s\n' "CPU ticks over 10 idle s" "$tc" "$fc"
printf '%-34s %10s %10s\n' "context switches over 10 idle s" "$ts" "$fs"
printf '%-34s %10s\n' "  the same after tones (audio)" "$ac / $as"
printf '%-34s %10s\n' "  the same in the register list" "$lc / $ls"
printf '%-34s %10s %10s %8s\n' "peak resident memory (KiB)" "$tm_kb" "$fm_kb" "$(ratio "$tm_kb" "$fm_kb")"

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
cp "$work/BENCH.26" "$work/RUN.26"
tm kill-server 2>/dev/null
tm new-session -d -s bench -x 80 -y 25 -c "$work" "$build/tal RUN.26 /TC:0"
wait_for_text "records have been used" "$(now_ns)" >/dev/null
sleep 0.5
opens=() lefts=()
for ((n = 0; n < 5; n++)); do
  start=$(now_ns); tm send-keys -t bench F6
  opens+=("$(until_shown "YEAR REPORT" "$start")")
  sleep 0.2
  before=$(tm capture-pane -p -t bench | md5sum)
  start=$(now_ns); tm send-keys -t bench Left
  lefts+=("$(until_changed "$before" "$start")")
  sleep 0.2
  tm send-keys -t bench Escape
  sleep 0.3
done
tm kill-server 2>/dev/null
ro=$(printf '%s\n' "${opens[@]}" | sort -n | sed -n 3p)
rl=$(printf '%s\n' "${lefts[@]}" | sort -n | sed -n 3p)
printf '%-34s %10s %10s %8s\n' "F6 until the report shows (us)" "$ro" "$fk" "$(ratio "$ro" "$fk")"
printf '%-34s %10s %10s %8s\n' "LEFT in the report (us)" "$rl" "$fk" "$(ratio "$rl" "$fk")"
