#!/usr/bin/env python3
"""Writes examples/SAMPLE.26: a year of a household checking account in the
register file format (69-byte records, "~" for empty positions, CR LF).

    tools/make_sample.py > examples/SAMPLE.26
"""
import random
import sys

WIDTHS = [5, 2, 2, 27, 3, 10, 17, 1]  # Number Month Day Payee Category Amount Memo Mark


def record(number, month, day, payee, category, amount, memo, mark):
    fields = [number, str(month) if month else "", str(day) if day else "", payee, category,
              amount, memo, mark]
    out = ""
    for text, width in zip(fields, WIDTHS):
        assert len(text) <= width, text
        assert all(0x20 <= ord(c) <= 0x7A for c in text), text
        out += text + "~" * (width - len(text))
    return out + "\r\n"


def money(cents):
    return "%d.%02d" % (cents // 100, cents % 100)


rng = random.Random(2026)
DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
# Records up to this date have come back on a statement.
CLEARED_THROUGH = (11, 13)

# (day, payee, category, low, high in cents, memo, every n months from month
# first to month last)
MONTHLY = [
    (1, "Riverside Mortgage Co", "MTG", 124567, 124567, "Loan 30-448812", 1, 1, 12),
    (6, "Northern Gas & Electric", "UTL", 6800, 21500, "Acct 5512-0391", 1, 1, 12),
    (9, "City Water Dept", "UTL", 3900, 6200, "Acct W-22817", 1, 1, 12),
    (12, "Tri-County Telephone", "PHN", 5495, 5495, "555-0148", 1, 1, 12),
    (14, "Lakeside Cable Vision", "ENT", 6299, 6299, "", 1, 1, 12),
    (17, "Allied Mutual Insurance", "INS", 18840, 18840, "Auto policy 7731", 1, 1, 12),
    (20, "First Church Building Fund", "CHR", 5000, 5000, "Pledge", 1, 1, 12),
    (23, "Second Federal Visa", "CRD", 25000, 61000, "xxxx-4417", 1, 1, 12),
    (26, "Oak Grove Day School", "SCH", 41000, 41000, "Tuition", 1, 1, 6),
    (26, "Oak Grove Day School", "SCH", 41000, 41000, "Tuition", 1, 9, 12),
    (15, "County Tax Collector", "TAX", 84212, 84212, "Parcel 09-114-7", 3, 1, 12),
    (10, "Greenway Lawn Care", "HOM", 6500, 9500, "", 1, 4, 10),
]
OCCASIONAL = [
    ("Hometown Grocers", "FOO", 4200, 16800, ""),
    ("Hometown Grocers", "FOO", 3500, 12200, ""),
    ("Maple Street Dental", "MED", 4500, 32000, "Cleaning"),
    ("Lakeview Pediatrics", "MED", 2500, 2500, "Co-pay"),
    ("Bridgeport Hardware", "HOM", 1299, 8950, ""),
    ("Sunrise Pharmacy", "MED", 899, 6400, ""),
    ("Dr. Ellen Marsh", "MED", 9000, 9000, "Office visit"),
    ("Corner Auto Repair", "CAR", 8900, 64000, "Brakes"),
    ("Valley Dry Cleaners", "CLO", 1850, 4200, ""),
    ("Public Library", "ENT", 25, 740, "Fines"),
    ("Kessler's Department Store", "CLO", 2999, 18900, ""),
    ("Scouts Troop 212", "CHR", 1500, 1500, "Dues"),
    ("Harbor Veterinary Clinic", "PET", 6500, 24000, ""),
    ("Mike Novak", "GFT", 2000, 5000, "Birthday"),
]

entries = [(1, 1, -1, "DEP", "Balance forward", "", 184233, "From 2025")]
# (month, day, order, kind, payee, category, cents, memo)
for month in range(1, 13):
    last = DAYS[month - 1]
    for day in (1, 15):
        pay = 218744 if month < 7 else 226512  # a raise in July
        entries.append((month, day, 0, "DEP", "Payroll Harmon Tool & Die", "INC", pay, "Net pay"))
    if month % 3 == 0:
        entries.append((month, min(28, last), 1, "CM", "Interest", "INT", rng.randint(180, 460), ""))
    entries.append((month, min(last, 28), 1, "DM", "Service charge", "BNK", 600, ""))
    for _ in range(rng.randint(1, 2)):
        entries.append((month, rng.randint(2, last), 1, "DM", "ATM withdrawal", "CSH",
                        rng.choice([4000, 6000, 10000]), "Main St branch"))
    for day, payee, cat, low, high, memo, every, first, last_month in MONTHLY:
        if first <= month <= last_month and (month - first) % every == 0:
            entries.append((month, min(day, last), 2, "CHK", payee, cat,
                            rng.randint(low // 100, high // 100) * 100 + rng.randint(0, 99)
                            if low != high else low, memo))
    for payee, cat, low, high, memo in rng.sample(OCCASIONAL, rng.randint(4, 6)):
        cents = low if low == high else rng.randint(low, high)
        entries.append((month, rng.randint(1, last), 2, "CHK", payee, cat, cents, memo))

# A few single events of the year; None for an amount left empty.
entries += [
    (2, 18, 0, "DEP", "Tax refund", "TAX", 61200, "State"),
    (3, 2, 2, "CHK", "VOID", "", None, "Spoiled form"),
    (4, 14, 2, "CHK", "U.S. Treasury", "TAX", 48800, "Form 1040"),
    (5, 22, 1, "CM", "Refund Kessler's", "CLO", 4599, "Returned coat"),
    (6, 30, 0, "DEP", "Garage sale", "MSC", 23750, ""),
    (7, 3, 1, "DM", "Returned check fee", "BNK", 2500, ""),
    (7, 4, 1, "", "Savings moved to credit un.", "", None, "See passbook"),
    (8, 11, 2, "CHK", "Pine Lake Campground", "ENT", 18500, "Site 14"),
    (8, 29, 1, "DM", "Check printing", "", 2195, ""),
    (12, 5, 2, "CHK", "Toy Depot", "GFT", 14387, "Christmas"),
    (12, 19, 0, "DEP", "Holiday bonus", "INC", 75000, ""),
    (12, 20, 3, "CHK", "Oak Grove Day School", "SCH", None, "Field trip"),
]

entries.sort(key=lambda e: (e[0], e[1], e[2]))
# The register ends a few days before the year does, as on the day it was copied.
entries = [e for e in entries if (e[0], e[1]) <= (12, 20)]

lines = []
check = 1201
balance = 0
for month, day, _, kind, payee, cat, cents, memo in entries:
    cleared = (month, day) <= CLEARED_THROUGH
    amount = "" if cents is None else money(cents)
    if kind == "CHK":
        number = str(check)
        check += 1
        if payee == "VOID":
            mark = "W"  # noted by hand, so that no batch prints it
        elif cleared:
            mark = "X"
        elif cents is None:
            mark = ""
        else:
            mark = rng.choice(["P", "P", "P", "W", ""])
    else:
        number = kind
        mark = "X" if cleared and cents is not None else ""
    lines.append(record(number, month, day, payee, cat, amount, memo, mark))
    if cents is not None:
        balance += cents if kind in ("DEP", "CM") else -cents
        assert balance > 0, (month, day, balance)

assert 150 <= len(lines) <= 300, len(lines)
sys.stdout.buffer.write("".join(lines).encode("ascii"))
