#!/usr/bin/env python3
"""The check repeats exactly: a generated data set of 100,000 cases with
planted conditional anomalies (bench/make_dataset.py) is checked twice, and
standard output (less the banner date and the time line), the .sift file
and the .list file must be the same bytes. With --values the data set is
one with long value lists instead (bench/make_high_cardinality.py: a list
of that many values, a second list that follows it, a continuous attribute
that follows the second).

    determinism.py --bin BUILD [--exe-suffix .exe] [--emulator WORD...] --scratch DIR
                   --compare workers | --compare platforms --reference NATIVE-PROGRAM
                   [--cases N] [--atts N | --values V]

--compare workers checks with all workers and with one (taskset -c 0);
--compare platforms checks with the build's checker (under the emulator,
such as the Windows build under Wine) and with the reference checker of
another build (the Linux one). A reference that is not given or does not
exist compares nothing: the script then exits with SKIPPED (77), which
CTest reports as a skipped test, never as a passed one.
"""
import argparse
import os
import re
import subprocess
import sys

import programs

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
SKIPPED = 77


def run(command, folder, stem, label):
    rc, _, err = programs.run(command + ["-f", stem, "-r"], folder, os.path.join(folder, label + ".stdout"),
                              os.path.join(folder, label + ".stderr"))
    if rc != 0:
        sys.exit("%s: exit status %d\n%s" % (label, rc, err.decode("latin-1")))
    result = {}
    for suffix in ("stdout", "sift", "list"):
        name = label + ".stdout" if suffix == "stdout" else stem + "." + suffix
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        if suffix != "sift":
            data = data.replace(b"\r\n", b"\n")
        if suffix == "stdout":
            data = re.sub(rb"(?m)^Quorvex .*\n", b"", data)
            data = re.sub(rb"Time: \d+\.\d secs", b"", data)
        if suffix == "sift":
            data = re.sub(rb'(?m)^(id="[^"]*?)\d+-\d\d-\d\d"', rb'\1"', data)
        result[suffix] = data
    return result


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--compare", choices=("workers", "platforms"), required=True)
    ap.add_argument("--reference", default="")
    ap.add_argument("--cases", type=int, default=100000)
    ap.add_argument("--atts", type=int, default=12)
    ap.add_argument("--values", type=int, default=0)
    args = ap.parse_args()
    if args.compare == "platforms":
        if not args.reference or not os.path.exists(args.reference):
            print("no reference checker at '%s': the platforms are not compared" % args.reference)
            print("0 passed, 0 failed, 1 skipped")
            return SKIPPED

    folder = os.path.abspath(args.scratch)
    os.makedirs(folder, exist_ok=True)
    if args.values:
        stem = "lists"
        generator = [os.path.join(TOP, "bench", "make_high_cardinality.py"), stem, str(args.cases),
                     str(args.values)]
    else:
        stem = "planted"
        generator = [os.path.join(TOP, "bench", "make_dataset.py"), stem, str(args.cases), str(args.atts)]
    subprocess.run([sys.executable] + generator, cwd=folder, check=True)
    checker = programs.command(args, "quorvex")
    if args.compare == "workers":
        runs = {"all workers": run(checker, folder, stem, "all"),
                "one worker": run(["taskset", "-c", "0"] + checker, folder, stem, "one")}
    else:
        runs = {"this build": run(checker, folder, stem, "this"),
                "reference build": run([os.path.abspath(args.reference)], folder, stem, "reference")}
    (first_label, first), (second_label, second) = runs.items()
    failed = False
    for part, data in first.items():
        if data != second[part]:
            print("%s: %s differs from %s" % (part, second_label, first_label))
            failed = True
    count = len(first["list"].split(b"\n")) - 1
    print("%d cases, %s against %s, %d cases listed" % (args.cases, first_label, second_label, count))
    if count == 0:
        # Two empty lists agree on nothing: every generated set lists cases.
        print("no case listed")
        failed = True
    if failed:
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
