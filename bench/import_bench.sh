#!/usr/bin/env bash
# Whole-process figures of `tal --import STATEMENT --yes` against savefloor
# (reading the statement and saving the register as durably: write, fsync,
# link the backup, rename, fsync the folder), run in turn by farm-bench and
# taken pair by pair: a CSV of 1,000 lines and one of 10,000 lines (the
# heading and 9,999 transactions, as many as /RC:9999 holds), and OFX 2
# against the same 1,000 lines as CSV. Each run starts from the same empty
# register and no memory files; both sides pay the same copy.
# Usage: import_bench.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export TAL_SETTINGS="$work/TAL.PAR" TAL_SOUND=off

# The statements: dates through the year, a check number on every fourth
# line, a deposit on every fourth.
python3 - <<'PY'
def rows(n):
    for i in range(n):
        date = "2026%02d%02d" % (i % 12 + 1, i % 28 + 1)
        check = str(1000 + i) if i % 4 == 1 else ""
        amount = "2500.00" if i % 4 == 2 else "-%d.25" % (i % 90 + 10)
        yield date, check, "PURCHASE AT SHOP %d" % (i % 50), amount
def csv(n, path):
    with open(path, "w") as f:
        f.write("Date,Check Number,Description,Amount\n")
        for d, c, name, a in rows(n):
            f.write("%s-%s-%s,%s,\"%s\",%s\n" % (d[:4], d[4:6], d[6:], c, name, a))
def ofx2(n, path):
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<?OFX OFXHEADER="200" VERSION="211" '
                'SECURITY="NONE" OLDFILEUID="NONE" NEWFILEUID="NONE"?>\n<OFX>\n<BANKMSGSRSV1>'
                '<STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY>'
                '</STATUS><STMTRS><CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2'
                '</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST><DTSTART>'
                '20260101</DTSTART><DTEND>20261231</DTEND>\n')
        for k, (d, c, name, a) in enumerate(rows(n), 1):
            f.write("<STMTTRN>\n<TRNTYPE>DEBIT</TRNTYPE>\n<DTPOSTED>%s</DTPOSTED>\n<TRNAMT>%s"
                    "</TRNAMT>\n<FITID>%d</FITID>\n%s<NAME>%s</NAME>\n</STMTTRN>\n"
                    % (d, a, k, "<CHECKNUM>%s</CHECKNUM>\n" % c if c else "", name))
        f.write("</BANKTRANLIST><LEDGERBAL><BALAMT>1.00</BALAMT><DTASOF>20261231</DTASOF>"
                "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n")
csv(999, "S1K.CSV")
csv(9999, "S10K.CSV")
ofx2(999, "S1K.OFX")
PY
: > EMPTY.26
# The settings of a register of 9,999 records: /RC is taken by the full
# screen, and kept when it ends (Q).
cp EMPTY.26 RUN.26
tmux -L "talimport$$" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "$build/tal RUN.26 /RC:9999"
for ((k = 0; k < 100; k++)); do
  tmux -L "talimport$$" capture-pane -p | grep -q "records have been used" && break
  sleep 0.1
done
tmux -L "talimport$$" send-keys q
for ((k = 0; k < 600; k++)); do [ -f TAL.PAR ] && break; sleep 0.1; done
tmux -L "talimport$$" kill-server 2>/dev/null || true
[ -f TAL.PAR ] || { echo "import_bench.sh: the settings were not written" >&2; exit 1; }

fresh="rm -rf RUN.26B data config; cp EMPTY.26 RUN.26"
import() { echo "sh -c '$fresh; $build/tal --import $1 --yes RUN.26 >/dev/null'"; }
floor() { echo "sh -c '$fresh; $build/savefloor $1 RUN.26'"; }
run() {  # label, command A, command B
  echo "== $1"
  eval "farm-bench -n 20 --warmup 3 --vs \"\$3\" -- $2"
}
run "import of 1,000 CSV lines against savefloor" "$(import S1K.CSV)" "$(floor S1K.CSV)"
run "import of 10,000 CSV lines against savefloor" "$(import S10K.CSV)" "$(floor S10K.CSV)"
run "import of 1,000 lines as OFX 2 against the same as CSV" "$(import S1K.OFX)" \
  "$(import S1K.CSV)"
