#!/usr/bin/env bash
# Starts a CUPS scheduler of the tests' own, beside any system one, with a
# cups-pdf queue whose PDFs land in a known folder, and prints where:
#   server=SOCKET  queue=NAME  out=FOLDER  started=yes|no
# one a line. Installs nothing (tools/install-deps.sh does). Idempotent: a
# scheduler already answering on the socket is reused and the queue set up
# again. Prints "SKIP: reason" and exits 0 when not root or when the
# scheduler cannot start. "start-cups.sh stop" ends the scheduler and removes
# what starting it made.
#
# TAL_CUPS_DIR (default /run/tal-cups) holds its configuration, spool, logs,
# socket and output, one folder a scheduler, so test runs side by side each
# have their own; TAL_CUPS_QUEUE (default tal-pdf) names the queue, which is
# also made the scheduler's default destination.
set -u
dir=${TAL_CUPS_DIR:-/run/tal-cups}
queue=${TAL_CUPS_QUEUE:-tal-pdf}
sock=$dir/cups.sock
# cups-pdf reads the configuration of the device cups-pdf:/NAME from
# /etc/cups/cups-pdf-NAME.conf, so each scheduler's output folder is its own
# and cups-pdf.conf stays as it is.
instance=$(basename "$dir" | tr -c 'A-Za-z0-9_\n-' _)
instance_conf=/etc/cups/cups-pdf-$instance.conf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

skip() {
  echo "SKIP: $*"
  exit 0
}

running() { lpstat -h "$sock" -r 2>/dev/null | grep -qx "scheduler is running"; }

if [ "${1:-}" = stop ]; then
  pid=$(cat "$dir/cupsd.pid" 2>/dev/null)
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]; then
    kill "$pid"
    for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
  fi
  # Only a folder that this script set up is removed.
  if [ -f "$dir/etc/cups-files.conf" ]; then
    rm -f "$instance_conf"
    rm -rf "$dir"
  fi
  exit 0
fi

[ "$(id -u)" -eq 0 ] || skip "not root: the cups-pdf backend runs only under a root scheduler"
for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$ppd" ] || skip "cups-pdf is not installed"

started=no
if ! running; then
  mkdir -p "$dir"/etc/ppd "$dir"/spool/tmp "$dir"/cache "$dir"/state "$dir"/log "$dir"/out \
    "$dir"/cups-pdf 2>/dev/null || skip "cannot make $dir"
  chmod 755 "$dir" "$dir"/etc "$dir"/out
  # Jobs of an earlier run whose end the scheduler had not yet written down
  # would print again.
  rm -f "$dir"/spool/c[0-9]* "$dir"/spool/d[0-9]*
  # Only this machine's processes reach the socket; no web interface, no
  # browsing, no authentication.
  cat >"$dir/etc/cupsd.conf" <<EOF
Listen $sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
SystemGroup root
FileDevice No
EOF
  # In the foreground of a session of its own, so its process id is known.
  setsid cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    running && break
    sleep 0.1
  done
  running || skip "cupsd did not start (see $dir/log/error_log)"
  started=yes
fi

cat >"$instance_conf" <<EOF
# The tests' cups-pdf queue (tools/start-cups.sh): PDFs go to $dir/out.
Out $dir/out
AnonDirName $dir/out
Spool $dir/cups-pdf
Log $dir/log
EOF
if ! lpadmin -h "$sock" -p "$queue" -v "cups-pdf:/$instance" -P "$ppd" -E 2>"$dir/log/lpadmin.err" ||
  ! lpadmin -h "$sock" -d "$queue" 2>>"$dir/log/lpadmin.err"; then
  echo "start-cups.sh: cannot add the queue $queue:" >&2
  cat "$dir/log/lpadmin.err" >&2
  exit 1
fi

echo "server=$sock"
echo "queue=$queue"
echo "out=$dir/out"
echo "started=$started"
