#!/usr/bin/env python3
"""Writes a data set with long value lists and planted breaks.

    make_high_cardinality.py STEM CASES VALUES [SECOND [SEED]]

Writes STEM.names, STEM.data and STEM.truth (the case numbers, counted from
1, of the planted breaks, one per line). Three attributes, each declared
"discrete N" or continuous, as columns such as postcodes and product codes
are:

  place   a list of VALUES values, skewed (a few are common, most are rare),
          each of which occurs once among the first VALUES cases
  area    a list of SECOND values (default VALUES / 5, at least 2) that
          follows place: every place lies in one area
  amount  continuous, follows area: each area has its own level, and an
          amount lies within about 1% of it

One case in 2,000 breaks a rule: either its area is that of another place
(a common area, wrong for the case's place) or its amount is the level of
an area far from its own (a common amount, wrong for its area), so only a
conditional test can find it. About 0.2% of the cells are missing. The same
arguments give the same files.
"""
import random
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    stem, cases, values = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    second = int(sys.argv[4]) if len(sys.argv) > 4 else max(2, values // 5)
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    rng = random.Random(seed)
    area_of = [rng.randrange(second) for _ in range(values)]
    level = [rng.uniform(10, 1000) for _ in range(second)]
    # The area whose level lies furthest from each area's own.
    low = min(range(second), key=lambda a: level[a])
    high = max(range(second), key=lambda a: level[a])
    far = [low if level[a] - level[low] > level[high] - level[a] else high for a in range(second)]
    first_places = list(range(values))
    rng.shuffle(first_places)
    with open(stem + ".names", "w") as f:
        f.write("amount.\n\n")
        f.write("place: discrete %d.\n" % values)
        f.write("area: discrete %d.\n" % second)
        f.write("amount: continuous.\n")
    planted = []
    rate = 1.0 / 2000
    with open(stem + ".data", "w") as f:
        for case in range(cases):
            if case < values:
                place = first_places[case]
            else:
                place = min(values - 1, int(values * rng.random() ** 2))
            area = area_of[place]
            amount_area = area
            if rng.random() < rate:
                planted.append(case + 1)
                if rng.random() < 0.5:
                    # The area of one of the commonest places, not this one's.
                    for other in range(values):
                        if area_of[other] != area:
                            area = area_of[other]
                            break
                    amount_area = area
                else:
                    amount_area = far[area]
            amount = level[amount_area] * (1 + rng.gauss(0, 0.01))
            cells = ["p%d" % place, "a%d" % area, "%.2f" % amount]
            for j in range(3):
                if rng.random() < 0.002:
                    cells[j] = "?"
            f.write(",".join(cells) + "\n")
    with open(stem + ".truth", "w") as f:
        f.write("".join("%d\n" % c for c in planted))


if __name__ == "__main__":
    main()
