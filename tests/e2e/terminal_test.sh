# The terminal machine in a real terminal (tmux at 80 x 25): the screen, the
# keys, the cursor, resizing, idleness, and every way out. It drives the
# small demonstration program of tools/terminal_demo.cpp, built next to tal.
# Usage: bash terminal_test.sh PATH-TO-TAL SOURCE-DIR
set -u
. "$(dirname "$0")/lib.sh"

tal="$1"
demo="$(cd "$(dirname "$tal")" && pwd)/terminal_demo"
[ -x "$demo" ] || e2e_fail "no terminal demo at $demo"
ulimit -c 0
work="$E2E_TMP/work"
mkdir -p "$work"

start_demo() {  # NAME [VAR=VALUE ...]
  local name="$1"
  shift
  e2e_start "$name" "$work" TAL_SOUND=off "$@" -- "$demo"
  e2e_wait "$name" "TERMINAL DEMO" || e2e_fail "the demo did not start" "$name"
}

expect_key() {  # NAME "KEY xxxx SHIFT n"
  e2e_wait "$1" "$2" 3 || e2e_fail "expected $2" "$1"
}

# --- The screen ---------------------------------------------------------------
start_demo s
frame_top="          ╔$(printf '═%.0s' $(seq 58))╗"
[ "$(e2e_row s 4)" = "$frame_top" ] || e2e_fail "frame top row" s
e2e_row s 5 | grep -qF "║ «Q» «END» ~{ •◄ field:" || e2e_fail "texts in code page 437" s
e2e_row s 13 | grep -qF '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' ||
  e2e_fail "glyph rows" s
e2e_capture_ansi s | grep -qF $'\e[37m\e[44m╔' || e2e_fail "grey on blue frame" s
e2e_capture_ansi s | grep -qF $'\e[34m\e[47m          ' || e2e_fail "blue on grey field" s
[ "$(e2e_cursor s)" = "10 20 1" ] || e2e_fail "cursor at row 20, column 10, visible" s

# --- Keys ---------------------------------------------------------------------
while read -r key expected; do
  e2e_send s "$key"
  expect_key s "$expected"
done <<'EOF'
Up KEY 4800 SHIFT 0
Down KEY 5000 SHIFT 0
Left KEY 4B00 SHIFT 0
Right KEY 4D00 SHIFT 0
Home KEY 4700 SHIFT 0
End KEY 4F00 SHIFT 0
PageUp KEY 4900 SHIFT 0
PageDown KEY 5100 SHIFT 0
IC KEY 5200 SHIFT 0
DC KEY 5300 SHIFT 0
Enter KEY 1C0D SHIFT 0
Tab KEY 0F09 SHIFT 0
BSpace KEY 0E08 SHIFT 0
BTab KEY 0F00 SHIFT 2
M-x KEY 2D00 SHIFT 0
M-1 KEY 7800 SHIFT 0
M-0 KEY 8100 SHIFT 0
C-e KEY 1205 SHIFT 0
KP3 KEY 5133 SHIFT 0
KP8 KEY 4838 SHIFT 0
KPEnter KEY 1C0D SHIFT 0
F1 KEY 3B00 SHIFT 0
EOF
e2e_type s P
expect_key s "KEY 1950 SHIFT 2"
e2e_type s é
expect_key s "KEY 0082 SHIFT 0"
e2e_escape s
expect_key s "KEY 011B SHIFT 0"

# --- Cursor shapes --------------------------------------------------------------
for flag in 0 1 1 1; do  # hidden, block, underline, the terminal's own
  e2e_type s c
  e2e_wait s "SHAPE" 3 || e2e_fail "shape change" s
  sleep 0.2
  [ "$(e2e_cursor s | cut -d' ' -f3)" = "$flag" ] || e2e_fail "cursor visibility $flag" s
done

# --- Resizing -------------------------------------------------------------------
e2e_resize s 70 20
e2e_wait s "tal needs a terminal of at least 80 x 24; this one is 70 x 20" ||
  e2e_fail "small terminal message" s
e2e_resize s 80 25
e2e_wait_gone s "this one is" || e2e_fail "message after resize" s
e2e_wait s "TERMINAL DEMO" || e2e_fail "redraw after resize" s
[ "$(e2e_row s 4)" = "$frame_top" ] || e2e_fail "frame after resize" s

# --- Idle: no CPU, no wake-ups -----------------------------------------------------
pid="$(e2e_pid s)"
a="$(e2e_switches "$pid")"
sleep 1
b="$(e2e_switches "$pid")"
[ $((b - a)) -le 2 ] || e2e_fail "idle demo switched context $((b - a)) times in a second" s

# --- Normal end: the terminal as before -----------------------------------------
e2e_type s q
[ "$(e2e_wait_exit s)" = 0 ] || e2e_fail "exit status after q" s
e2e_wait s "DEMO ENDED" || e2e_fail "text after the full screen" s
e2e_capture s | grep -qF "TERMINAL DEMO" && e2e_fail "full screen still shown" s

# --- Sound through the audio system (or the bell without a sound card) ------------
start_demo a TAL_SOUND=audio
e2e_type a t
expect_key a "KEY 1474 SHIFT 0"
sleep 1  # the audio device closes after half a second of silence
pid="$(e2e_pid a)"
a1="$(e2e_switches "$pid")"
sleep 1
a2="$(e2e_switches "$pid")"
[ $((a2 - a1)) -le 2 ] || e2e_fail "idle after a tone: $((a2 - a1)) context switches" a
e2e_capture a | grep -qi "alsa" && e2e_fail "audio messages on the screen" a
e2e_type a q
[ "$(e2e_wait_exit a)" = 0 ] || e2e_fail "exit after sound" a

# --- SIGTERM and SIGHUP end a sleep and a key wait ------------------------------------
start_demo t
e2e_type t s
e2e_wait t "SLEEPING" 3 || e2e_fail "sleep started" t
kill -TERM "$(e2e_pid t)"
[ "$(e2e_wait_exit t 3)" = 3 ] || e2e_fail "SIGTERM during a sleep" t
e2e_wait t "TERMINATED" || e2e_fail "SIGTERM ended the full screen" t

start_demo h
kill -HUP "$(e2e_pid h)"
[ "$(e2e_wait_exit h 3)" = 3 ] || e2e_fail "SIGHUP during a key wait" h

# --- A crash gives the terminal back ------------------------------------------------
start_demo c
kill -SEGV "$(e2e_pid c)"
[ "$(e2e_wait_exit c 3)" = 139 ] || e2e_fail "crash status" c
e2e_capture c | grep -qF "TERMINAL DEMO" && e2e_fail "full screen left after a crash" c

# --- Monochrome and a locale without UTF-8 ------------------------------------------
start_demo m NO_COLOR=1
e2e_wait m "MONOCHROME" || e2e_fail "NO_COLOR gives the monochrome adapter" m
e2e_capture_ansi m | grep -qF $'\e[7m          ' || e2e_fail "field in reverse video" m
e2e_type m q
e2e_wait_exit m >/dev/null

start_demo l LANG=C LC_ALL=C
# tmux marks the cells of the line-drawing set with SO ... SI
e2e_capture_ansi l | sed -n 5p | grep -qF $'\x0elqqqqqq' || e2e_fail "line-drawing frame" l
e2e_capture_ansi l | sed -n 6p | grep -qF $'\x0ex\x0f <Q> <END>' || e2e_fail "ASCII stand-ins" l
e2e_type l q
e2e_wait_exit l >/dev/null

echo "terminal end-to-end test passed"
