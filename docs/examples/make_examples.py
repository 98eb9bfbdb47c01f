#!/usr/bin/env python3
"""Writes the generated example data sets of docs/guide.md: orders/ (the
orders of a small web shop, with .test and .cases files) and loans/ (a data
set whose first line lists class values). The other examples are written
by hand. The same script always writes the same bytes.

    cd docs/examples && python3 make_examples.py
"""
import math
import random

CHANNELS = ["web", "phone", "shop"]
SIZES = ["S", "M", "L", "XL"]
REGIONS = ["north", "south", "east", "west"]
WEIGHT = {"S": 1.0, "M": 2.0, "L": 3.0, "XL": 4.0}


def order(rng, number, month_days):
    channel = rng.choice(["web", "web", "web", "web", "web", "phone", "phone", "shop", "shop", "shop"])
    size = rng.choice(SIZES)
    region = "counter" if channel == "shop" else rng.choice(REGIONS)
    month, day = month_days
    hour = rng.randint(8, 19)
    minute = rng.randint(0, 59)
    placed = "2026/%02d/%02d" % (month, day)
    shipped = "2026/%02d/%02d %02d:%02d:00" % (month, min(day + rng.randint(1, 2), 28), rng.randint(8, 17),
                                              rng.randint(0, 59))
    items = rng.randint(1, 4)
    price = round(math.exp(rng.gauss(3.0, 0.5)), 2)
    weight = round(WEIGHT[size] + rng.gauss(0, 0.15), 2)
    discount = "0" if rng.random() < 0.85 else str(rng.choice([5, 10, 15]))
    if channel == "shop":
        discount = "N/A"
    clerk = rng.choice(["ann", "bob", "cy"])
    return ["O%03d" % number, placed, "%02d:%02d:00" % (hour, minute), shipped, channel, size, region, clerk,
            str(items), "%.2f" % price, "%.2f" % weight, discount]


def write_rows(path, rows):
    with open(path, "w", newline="\n") as f:
        for r in rows:
            f.write(",".join(r) + "\n")


def orders():
    rng = random.Random(2026)
    rows = []
    for n in range(1, 601):
        rows.append(order(rng, n, (rng.randint(1, 3), rng.randint(1, 26))))
    # Planted errors: an XL parcel of 0.9 kg, a web order collected at the
    # counter, twenty weights typed in grams, a price typed without its
    # point, fifteen dates of the wrong year, three weights not known.
    rows[41][10] = "0.90"
    rows[41][5] = "XL"
    rows[87][4], rows[87][6] = "web", "counter"
    for i in range(150, 170):
        rows[i][10] = "%d" % round(float(rows[i][10]) * 1000)
    rows[203][9] = "2350"
    for i in (12, 99, 250):
        rows[i][10] = "?"
    for i in range(300, 315):
        rows[i][1] = rows[i][1].replace("2026", "2016")
    rows[17][1] = rows[17][1].replace("/", "-")  # both date forms read
    write_rows("orders/orders.data", rows)
    test = [order(rng, n, (3, rng.randint(1, 26))) for n in range(301, 306)]
    test[2][10], test[2][5] = "0.85", "XL"
    write_rows("orders/orders.test", test)
    rng = random.Random(4)
    new = [order(rng, n, (rng.randint(1, 3), rng.randint(1, 26))) for n in range(401, 407)]
    new[1][10], new[1][5] = "0.95", "XL"
    new[4][9] = "1999"
    write_rows("orders/orders.cases", new)


def loans():
    rng = random.Random(7)
    rows = []
    for n in range(1, 401):
        income = rng.randint(20, 90)
        debt = rng.randint(0, 60)
        purpose = rng.choice(["car", "home", "study"])
        decision = "declined" if debt > income * 0.5 else "approved"
        rows.append([str(income), str(debt), purpose, decision])
    rows[63] = ["21", "55", "car", "approved"]
    write_rows("loans/loans.data", rows)


orders()
loans()
