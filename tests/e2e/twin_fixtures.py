#!/usr/bin/env python3
"""Two fixtures that differ only in how one attribute gets its values: in
the first a definition computes them, in the second the cases give the
same values. A check must not tell the two apart, so every expected file
of a run is the same bytes in both, but for the saved header's `def=` entry,
which only the defined attribute has.

The fixture runs hold each expected file to the programs' real output with
all workers and with one, natively and under Wine, so equal expected files
mean equal outputs on every road.

Usage: twin_fixtures.py DEFINED_FIXTURE GIVEN_FIXTURE RUN...
"""
import os
import re
import sys

DEF_ENTRY = re.compile(rb' def="[^"]*":"[^"]*"(?:,"[^"]*":"[^"]*")*')


def main():
    defined, given, runs = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = 0
    for run in runs:
        folders = [os.path.join(f, "expected", run) for f in (defined, given)]
        names = [sorted(os.listdir(f)) for f in folders]
        if names[0] != names[1]:
            print("%s: the runs write different files: %s and %s" % (run, names[0], names[1]))
            failures += 1
            continue
        for name in names[0]:
            data = [open(os.path.join(f, name), "rb").read() for f in folders]
            if name.endswith(".sift"):
                if DEF_ENTRY.search(data[1]):
                    print("%s/%s: the given twin has a definition" % (run, name))
                    failures += 1
                if not DEF_ENTRY.search(data[0]):
                    print("%s/%s: the defined twin has no definition" % (run, name))
                    failures += 1
                data[0] = DEF_ENTRY.sub(b"", data[0])
            if data[0] != data[1]:
                print("%s/%s differs between %s and %s" % (run, name, defined, given))
                failures += 1
            else:
                print("same: %s/%s" % (run, name))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
