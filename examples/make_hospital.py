#!/usr/bin/env python3
"""Writes the example data set hospital.names / hospital.data.

400 admissions of a small hospital, with a few planted errors: a stay of
300 days among stays of a week or two, a body temperature typed in
Fahrenheit, a maternity patient recorded as male, and a child on the
geriatric ward.
"""
import random

rng = random.Random(20261215)
wards = ["general", "surgery", "maternity", "paediatric", "geriatric"]

with open("hospital.names", "w", newline="\n") as f:
    f.write("stay.  | the length of stay is the attribute of most interest\n\n")
    f.write("patient:      label.\n")
    f.write("age:          continuous.\n")
    f.write("sex:          M, F.\n")
    f.write("ward:         " + ", ".join(wards) + ".\n")
    f.write("admitted:     date.\n")
    f.write("temperature:  continuous.\n")
    f.write("stay:         continuous.\n")

rows = []
for i in range(400):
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
    rows.append(["P%04d" % (i + 1), str(age), sex, ward, "2025/%02d/%02d" % (month, day), str(temp), str(stay)])

rows[41][6] = "300"                                  # a stay of 300 days
rows[97][5] = "101.3"                                # Fahrenheit
rows[150][3], rows[150][2] = "maternity", "M"        # male maternity patient
rows[233][3], rows[233][1] = "geriatric", "7"        # a child on the geriatric ward

with open("hospital.data", "w", newline="\n") as f:
    for r in rows:
        f.write(",".join(r) + "\n")
