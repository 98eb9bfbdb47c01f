#!/usr/bin/env python3
"""Writes a data set with planted conditional anomalies.

    make_dataset.py STEM CASES ATTRIBUTES [SEED]

Writes STEM.names, STEM.data and STEM.truth (the case numbers, counted from
1, of the planted anomalies, one per line). Attribute j (from 0) has the
kind j mod 4: continuous, a small discrete list (4 values, skewed), a large
discrete list (up to 100 values, skewed) or an ordered list of 5 values.
The first four are independent; every later attribute depends on the one
four places before it (an ordered one on the continuous attribute just
before it):

  continuous <- continuous:  y = 3 x + noise
  discrete   <- discrete:    the source's code modulo the value count
  ordered    <- continuous:  the fifth of the source's range

One case in 20,000 per dependent attribute breaks its rule with a value
that the whole data holds often but that is wrong for the case's subset
(the reflection of the source in its range, or the next code), so only a
conditional test can find it. About 0.2% of the cells are missing. The same
arguments give the same files.
"""
import random
import sys


def main():
    stem, cases, atts = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    rng = random.Random(seed)
    kinds, counts, source, top = [], [], [], []
    for j in range(atts):
        kind = "cdDo"[j % 4]
        kinds.append(kind)
        counts.append({"c": 0, "d": 4, "D": min(100, 30 + 10 * (j // 4)), "o": 5}[kind])
        if j < 4:
            source.append(None)
        elif kind == "o":
            source.append(j - 3)
        else:
            source.append(j - 4)
        if kind == "c":
            top.append(100.0 if source[j] is None else 3 * top[source[j]])
        else:
            top.append(None)
    names = ["a%d" % (j + 1) for j in range(atts)]
    with open(stem + ".names", "w") as f:
        f.write("%s.\n\n" % names[-1])
        for j in range(atts):
            if kinds[j] == "c":
                f.write("%s: continuous.\n" % names[j])
            else:
                values = ", ".join("%s_%d" % (names[j], v) for v in range(counts[j]))
                f.write("%s: %s%s.\n" % (names[j], "[ordered] " if kinds[j] == "o" else "", values))
    planted = []
    rate = 1.0 / 20000
    with open(stem + ".data", "w") as f:
        for case in range(cases):
            values = [0] * atts
            cells = [""] * atts
            broken = False
            for j in range(atts):
                kind, n, src = kinds[j], counts[j], source[j]
                plant = src is not None and rng.random() < rate
                if kind == "c":
                    if src is None:
                        v = rng.uniform(0, 100)
                    else:
                        x = values[src]
                        if plant:
                            x = top[src] - x
                        v = 3 * x + rng.gauss(0, 2)
                    values[j] = v
                    cells[j] = "%.2f" % v
                else:
                    if src is None:
                        v = rng.randrange(n) if kind == "o" else min(n - 1, int(rng.expovariate(4.0 / n)))
                    elif kind == "o":
                        band = int(5 * values[src] / (top[src] + 1e-9))
                        v = min(4, max(0, band))
                        if plant:
                            v = (v + 2) % 5
                    else:
                        v = values[src] % n
                        if plant:
                            v = (v + 1) % n
                        elif rng.random() < 0.001:
                            v = rng.randrange(n)
                    values[j] = v
                    cells[j] = "%s_%d" % (names[j], v)
                broken = broken or plant
                if rng.random() < 0.002:
                    cells[j] = "?"
            if broken:
                planted.append(case + 1)
            f.write(",".join(cells) + "\n")
    with open(stem + ".truth", "w") as f:
        f.write("".join("%d\n" % c for c in planted))


if __name__ == "__main__":
    main()
