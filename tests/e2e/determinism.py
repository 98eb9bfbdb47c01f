#!/usr/bin/env python3
"""The check repeats exactly: a generated data set of 100,000 cases with
planted conditional anomalies (bench/make_dataset.py) is checked with all
workers and with one (taskset -c 0), and optionally by a second build (the
Windows programs under Wine against the Linux ones); standard output (less
the banner date and the time line), the .sift file and the .list file must
be the same bytes.

    determinism.py --checker PROGRAM --scratch DIR [--emulator WINE-RUN]
                   [--reference NATIVE-PROGRAM] [--cases N] [--atts N]
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def run(command, folder, stem, label):
    with open(os.path.join(folder, label + ".stdout"), "wb") as out:
        rc = subprocess.run(command + ["-f", stem, "-r"], cwd=folder, stdout=out,
                            stdin=subprocess.DEVNULL, timeout=900).returncode
    if rc != 0:
        sys.exit("%s: exit status %d" % (label, rc))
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
    ap.add_argument("--checker", required=True)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--emulator", default="")
    ap.add_argument("--reference", default="")
    ap.add_argument("--cases", type=int, default=100000)
    ap.add_argument("--atts", type=int, default=12)
    args = ap.parse_args()
    folder = os.path.abspath(args.scratch)
    os.makedirs(folder, exist_ok=True)
    stem = "planted"
    subprocess.run([sys.executable, os.path.join(TOP, "bench", "make_dataset.py"), stem,
                    str(args.cases), str(args.atts)], cwd=folder, check=True)
    checker = [os.path.abspath(args.checker)]
    if args.emulator:
        checker = [os.path.abspath(args.emulator)] + checker
    runs = {"all workers": run(checker, folder, stem, "all"),
            "one worker": run(["taskset", "-c", "0"] + checker, folder, stem, "one")}
    if args.reference:
        if os.path.exists(args.reference):
            runs["reference build"] = run([os.path.abspath(args.reference)], folder, stem, "reference")
        else:
            print("no reference build at %s: platforms not compared" % args.reference)
    first_label, first = next(iter(runs.items()))
    failed = False
    for label, result in runs.items():
        for part, data in result.items():
            if data != first[part]:
                print("%s: %s differs from %s" % (part, label, first_label))
                failed = True
    count = len(first["list"].split(b"\n")) - 1
    print("%d cases, %d runs compared, %d cases listed" % (args.cases, len(runs), count))
    if failed:
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
