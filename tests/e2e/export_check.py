#!/usr/bin/env python3
"""Helpers of export_test.sh, working from the register file itself.

    export_check.py make N SEED          a register of N varied records on stdout
    export_check.py wild N SEED          N records of any printable characters
    export_check.py csv REGISTER YEAR    checks tal's CSV (on stdin) row by row
    export_check.py balances REGISTER    the closing and the statement balance
    export_check.py same A B WHAT        fails unless the amounts A and B are equal
"""
import csv
import datetime
import random
import sys
from decimal import Decimal

WIDTHS = [5, 2, 2, 27, 3, 10, 17, 1]  # Number Month Day Payee Category Amount Memo Mark


AMOUNT = 5  # the Amount's place among the fields


def fields_of(line):
    """The eight fields of a record, "~" (empty positions) left out; trailing
    blanks too, but in the Amount, where they count as zeros."""
    out, at = [], 0
    for i, w in enumerate(WIDTHS):
        text = line[at:at + w].split("~")[0]
        out.append(text if i == AMOUNT else text.rstrip(" "))
        at += w
    return out


def records(path):
    data = open(path, "rb").read().split(b"\x1a")[0].decode("ascii")
    return [fields_of(data[i:i + 69]) for i in range(0, len(data), 69)]


def signed(number, amount):
    """The record's amount as the balances count it: the characters other
    than "." are its digits, in cents, each worth its low four bits."""
    cents = 0
    for i, c in enumerate(reversed(amount.replace(".", ""))):
        cents += (ord(c) & 15) * 10 ** i
    value = Decimal(cents) / 100
    return value if number[:2] in ("DE", "CM") else -value


def text_cell(text):
    """A text cell as tal writes it: what a spreadsheet would compute begins with "'"."""
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t", "\r") else text


def money(d):
    return "%.2f" % d if d != 0 else "0.00"


def iso_date(year, month, day):
    try:
        if not (month.isdigit() and day.isdigit()):
            return ""
        return datetime.date(int(year), int(month), int(day)).isoformat()
    except ValueError:
        return ""


def check_csv(path, year):
    rows = list(csv.reader(sys.stdin, strict=True))
    expected = [["number", "date", "payee", "category", "amount", "memo", "mark", "balance"]]
    balance = Decimal(0)
    for number, month, day, payee, category, amount, memo, mark in records(path):
        value = signed(number, amount)
        balance += value
        entered = amount.rstrip(" ")
        expected.append([text_cell(number), iso_date(year, month, day), text_cell(payee),
                         text_cell(category), money(value) if entered else "", text_cell(memo),
                         text_cell(mark), money(balance)])
    if rows != expected:
        for i, (got, want) in enumerate(zip(rows, expected)):
            if got != want:
                sys.exit("CSV row %d is %r, not %r" % (i, got, want))
        sys.exit("the CSV has %d rows, not %d" % (len(rows), len(expected)))


def balances(path):
    closing = cleared = Decimal(0)
    for number, _, _, _, _, amount, _, mark in records(path):
        closing += signed(number, amount)
        if mark == "X":
            cleared += signed(number, amount)
    print(money(closing), money(cleared))


PAYEES = ["Hometown Grocers", "Rent, flat 4", 'The "Corner" Cafe', "Refund; partial",
          "*starred", "(draft) notice", "!bang", "a  b", "Dr. Ellen Marsh", "", "x" * 27,
          "Tab & Tee's", "[1/5] bracket", "pay: rent"]
CATEGORIES = ["FOO", "foo", "Foo", "", "A B", "a:b", " X", "1;2", "UTL", "#@!", "(x)"]
MEMOS = ["", "Acct 5512", "[2026/01/05]", "ref: 12", ":tag:", "a; b", "date: soon", "y" * 17]


def make(n, seed):
    rng = random.Random(seed)
    out = []
    for i in range(n):
        kind = rng.choice(["CHK"] * 6 + ["DEP", "DEP", "CM", "DM", "DE", ""])
        number = str(1000 + i) if kind == "CHK" else kind
        month = rng.choice([str(rng.randint(1, 12))] * 8 + ["13", "0", "", "02", "2"])
        day = rng.choice([str(rng.randint(1, 28))] * 8 + ["0", "", "30", "31", "29", "07"])
        cents = rng.choice([rng.randint(1, 200000)] * 6 + [0, 99, 999999999, None])
        amount = "" if cents is None else "%d.%02d" % divmod(cents, 100)
        mark = rng.choice(["X", "X", "X", "P", "W", ""])
        fields = [number, month, day, rng.choice(PAYEES), rng.choice(CATEGORIES), amount,
                  rng.choice(MEMOS), mark]
        line = "".join(f + "~" * (w - len(f)) for f, w in zip(fields, WIDTHS))
        out.append(line + "\r\n")
    sys.stdout.write("".join(out))


PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))


def wild(n, seed):
    """Records whose fields hold any printable characters ("~" ends a field
    early), the Number now and then a kind the balances know, the Amount
    mostly of digits."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        fields = ["".join(rng.choice(PRINTABLE) for _ in range(rng.randint(0, w)))
                  for w in WIDTHS]
        fields[0] = rng.choice([fields[0], fields[0], "DEP", "CM", "DM", str(1000 + i)])
        if rng.random() < 0.7:
            fields[AMOUNT] = "%d.%02d" % divmod(rng.randint(0, 9999999), 100)
        fields[7] = rng.choice([fields[7], "X", "X", "P", "W", ""])
        line = "".join(f[:w] + "~" * (w - len(f[:w])) for f, w in zip(fields, WIDTHS))
        out.append(line + "\r\n")
    sys.stdout.write("".join(out))


def main():
    cmd = sys.argv[1]
    if cmd == "make":
        make(int(sys.argv[2]), int(sys.argv[3]))
    elif cmd == "wild":
        wild(int(sys.argv[2]), int(sys.argv[3]))
    elif cmd == "csv":
        check_csv(sys.argv[2], sys.argv[3])
    elif cmd == "balances":
        balances(sys.argv[2])
    elif cmd == "same":
        try:
            a, b = (Decimal(x.replace(",", "").replace("$", "")) for x in sys.argv[2:4])
        except ArithmeticError:
            sys.exit("%s: %r against %r" % (sys.argv[4], sys.argv[2], sys.argv[3]))
        if a != b:
            sys.exit("%s: %s, not %s" % (sys.argv[4], sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
