#!/usr/bin/env python3
"""Writes the generated example data sets of docs/guide.md: orders/ (the
orders of a small web shop, with .test and .cases files), loans/ (a data
set whose first line lists class values), and the data of the examples of
what a check can miss: shop/ (a legitimate group cut as a tail), sensors/
(a definition that explains an anomaly away), payments/ (a value too rare
to be flagged), parcels/ (the description a case keeps) and edges/years.data
(a year typed with too few digits). The other files are written by hand.
The same script always writes the same bytes.

    cd docs/examples && python3 make_examples.py
"""
import math
import random
from datetime import date, timedelta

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


def shop_item(rng, number):
    category = rng.choice(["grocery"] * 4 + ["home"] * 4 + ["electronics"] * 2)
    if category == "electronics":
        price = max(179, round(math.exp(rng.gauss(math.log(450), 0.4)))) - 0.01
    else:
        price = max(1.49, round(rng.gauss(15, 5)) - 0.01)
    return ["I%03d" % number, category, "%.2f" % price]


def shop():
    # Groceries and home goods of a few euros, electronics of hundreds: the
    # electronics are a legitimate group that the check cuts as a high tail.
    rng = random.Random(600)
    rows = [shop_item(rng, n) for n in range(1, 301)]
    groceries = [r for r in rows if r[1] == "grocery"]
    electronics = [r for r in rows if r[1] == "electronics"]
    # Planted errors: two prices typed without their point, one of a
    # grocery item (6.99 as 699), one of an electronics item (330.99 as
    # 33099).
    groceries[20][2] = groceries[20][2].replace(".", "")
    electronics[10][2] = electronics[10][2].replace(".", "")
    write_rows("shop/shop.data", rows)
    write_rows("shop/electronics.data", electronics)
    new = [shop_item(rng, n) for n in range(401, 405)]
    new[1][1:] = ["grocery", "899"]
    new[2][1:] = ["electronics", "32999"]
    write_rows("shop/shop.cases", new)


def sensors():
    # Temperatures of three rooms; sensors.names and feel.names describe the
    # same readings, feel.names with a definition made from the temperature.
    rng = random.Random(141)
    rows = []
    for n in range(1, 251):
        room = rng.choice(["office", "office", "lab", "lab", "store"])
        centre, spread = {"office": (21.0, 0.6), "lab": (18.0, 0.4), "store": (14.0, 0.8)}[room]
        rows.append(["R%03d" % n, room, "%.1f" % (centre + rng.gauss(0, spread))])
    # Planted errors: a lab reading of 23.5, usual in the office but not in
    # the lab, and an office reading of 21.1 typed without its point.
    [r for r in rows if r[1] == "lab"][40][2] = "23.5"
    office = [r for r in rows if r[1] == "office"][50]
    office[2] = office[2].replace(".", "")
    write_rows("sensors/sensors.data", rows)
    write_rows("sensors/feel.data", rows)


def payments():
    # Web and phone orders are paid by card, shop orders in cash or, about
    # one in fifteen, with a voucher.
    rng = random.Random(4)
    rows = []
    for n in range(1, 401):
        channel = rng.choice(["web"] * 9 + ["phone"] * 2 + ["shop"] * 9)
        if channel == "shop":
            payment = "voucher" if rng.random() < 0.07 else "cash"
        else:
            payment = "card"
        rows.append(["P%03d" % n, payment, channel])
    # Planted errors: a web order paid in cash, a phone order paid with a
    # voucher (then 12 of the 400 orders, 3%).
    [r for r in rows if r[2] == "web"][60][1] = "cash"
    [r for r in rows if r[2] == "phone"][20][1] = "voucher"
    write_rows("payments/payments.data", rows)


def parcels():
    # Parcel weights of two depots, the south's less spread; south.data is
    # the south's parcels alone.
    rng = random.Random(5)
    rows = [["north", "%.2f" % (10 + rng.gauss(0, 1))] for _ in range(150)]
    rows += [["south", "%.2f" % (10 + rng.gauss(0, 0.7))] for _ in range(150)]
    rows[200][1] = "22.00"  # planted: a south parcel of 22 kg
    write_rows("parcels/parcels.data", rows)
    write_rows("parcels/south.data", [r for r in rows if r[0] == "south"])


def years():
    # Days of two months, and one whose year lost its first two digits.
    days = [(date(2026, 1, 1) + timedelta(days=3 * i)).strftime("%Y/%m/%d") for i in range(40)]
    days[25] = "0026" + days[25][4:]
    write_rows("edges/years.data", [[d] for d in days])


orders()
loans()
shop()
sensors()
payments()
parcels()
years()
