#!/usr/bin/env python3
"""Writes a data set whose report lists tens of thousands of cases.

    make_outliers.py STEM CASES ATTRIBUTES [PER_MILLE] [SEED]

Writes STEM.names and STEM.data: ATTRIBUTES independent continuous
attributes, each normal with mean 50 and SD 10, written with one decimal
(so that many cases share a value, and with it a score). Each cell is
planted, with probability PER_MILLE / 1000 (default 3), at 200 to 500 SD
from the mean on either side: far enough out to be an anomaly in the whole
data set, and spread so that the scores differ. A case is reported once
however many of its cells are planted, so about
CASES x (1 - (1 - PER_MILLE / 1000) ^ ATTRIBUTES) cases are reported. No
rule links the attributes, so the subset trees find little else. The same
arguments give the same files.
"""
import random
import sys


def main():
    stem, cases, atts = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rate = (float(sys.argv[4]) if len(sys.argv) > 4 else 3.0) / 1000
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    rng = random.Random(seed)
    names = ["a%d" % (j + 1) for j in range(atts)]
    with open(stem + ".names", "w") as f:
        f.write("%s.\n\n" % names[-1])
        f.write("".join("%s: continuous.\n" % name for name in names))
    with open(stem + ".data", "w") as f:
        for _ in range(cases):
            cells = []
            for _ in range(atts):
                if rng.random() < rate:
                    v = 50 + rng.choice((-1, 1)) * rng.uniform(2000, 5000)
                else:
                    v = rng.gauss(50, 10)
                cells.append("%.1f" % v)
            f.write(",".join(cells) + "\n")


if __name__ == "__main__":
    main()
