#!/usr/bin/env python3
"""Writes the example data set hospital.names / hospital.data, and the new
admissions hospital.cases that the inspector checks against the analysis
saved from it.

400 admissions of a small hospital, with a few planted errors: a stay of
300 days among stays of a week or two, a body temperature typed in
Fahrenheit, a maternity patient recorded as male, and a child on the
geriatric ward.

12 new admissions, admitted on the days after the data, drawn the same
way but from a random generator of their own (so that hospital.data stays
as it was), with four planted errors: a stay of 40 days, another
temperature in Fahrenheit, an infant on the geriatric ward and a man of 58
on the maternity ward.

The same script always writes the same bytes.
"""
import random

wards = ["general", "surgery", "maternity", "paediatric", "geriatric"]


def admission(rng, number):
    """One admission as its fields; the random draws and their order are
    those that wrote hospital.data, which must not change."""
    ward = rng.choice(wards)
    if ward == "maternity":
        sex, age = "F", rng.randint(18, 44)
    elif ward == "paediatric":
        sex, age = rng.choice("MF"), rng.randint(0, 15)
    elif ward == "geriatric":
        sex, age = rng.choice("MF"), rng.randint(68, 99)
    else:
        sex, age = rng.choice("MF"), rng.randint(16, 90)
    day = rng.randint(1, 28)
    month = rng.randint(1, 12)
    temp = round(rng.gauss(37.0, 0.4), 1)
    stay = max(1, int(rng.gauss(9 if ward == "surgery" else 5, 2)))
    if rng.random() < 0.03:
        temp = "?"
    return ["P%04d" % number, str(age), sex, ward, "2025/%02d/%02d" % (month, day), str(temp), str(stay)]


def write_rows(path, rows):
    with open(path, "w", newline="\n") as f:
        for r in rows:
            f.write(",".join(r) + "\n")


with open("hospital.names", "w", newline="\n") as f:
    f.write("stay.  | the length of stay is the attribute of most interest\n\n")
    f.write("patient:      label.\n")
    f.write("age:          continuous.\n")
    f.write("sex:          M, F.\n")
    f.write("ward:         " + ", ".join(wards) + ".\n")
    f.write("admitted:     date.\n")
    f.write("temperature:  continuous.\n")
    f.write("stay:         continuous.\n")

rng = random.Random(20261215)
rows = [admission(rng, i + 1) for i in range(400)]
rows[41][6] = "300"                                  # a stay of 300 days
rows[97][5] = "101.3"                                # Fahrenheit
rows[150][3], rows[150][2] = "maternity", "M"        # male maternity patient
rows[233][3], rows[233][1] = "geriatric", "7"        # a child on the geriatric ward
write_rows("hospital.data", rows)

rng = random.Random(20261216)
new = [admission(rng, 401 + i) for i in range(12)]
for i, r in enumerate(new):
    r[4] = "2026/01/%02d" % (2 + i)
new[2][6] = "40"                                     # a stay of 40 days
new[6][5] = "98.8"                                   # Fahrenheit
new[4][1] = "3"                                      # an infant on the geriatric ward
new[9][3], new[9][2], new[9][1] = "maternity", "M", "58"  # a man on the maternity ward
write_rows("hospital.cases", new)
