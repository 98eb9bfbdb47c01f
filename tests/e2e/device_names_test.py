#!/usr/bin/env python3
"""The fixture runner refuses names that Windows opens as devices.

Windows opens NUL, CON, COM1 and their kin, before the first dot of a name
and in any case, as its devices: a fixture file named so is read there as
the device (NUL as an empty file), so its Windows run tests nothing. The
runner must list every such name of a fixture and run nothing; names that
merely begin like one must pass. Then every fixture of tests/data is
checked, so that none comes back.

    device_names_test.py --data tests/data --scratch DIR
"""
import argparse
import os
import shutil
import subprocess
import sys

import run_fixture

DEVICES = ["nul.names", "NUL.data", "Con", "prn.x.sift", "aux.tmp", "com1.cases", "COM9", "lpt1.list",
           "Lpt9.names", "nul .names", "aux  ", "CONIN$.names", "conout$", "expected/nul/stdout"]
FILES = ["nul_bytes.names", "null.names", "console.data", "com10.data", "com0.names", "lpt.names",
         "a.nul", "x.con.sift", "auxiliary", " nul.names", "conin.names", "conout$x", "expected/null/stdout"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", required=True)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    fixture = os.path.join(args.scratch, "planted")
    for n in DEVICES + FILES:
        path = os.path.join(fixture, n)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x\n")
    with open(os.path.join(fixture, "runs"), "w") as f:
        f.write("planted no-such-program -f nul\n")
    problems = []

    found = run_fixture.device_names(fixture)
    wanted = sorted([n for n in DEVICES if "/" not in n] + ["expected/nul"])
    if found != wanted:
        problems.append("device names found %r, expected %r" % (found, wanted))

    # The runner itself stops before running the one run (whose program
    # does not exist, so a run would fail otherwise).
    runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_fixture.py")
    result = subprocess.run([sys.executable, runner, "--bin", args.scratch, "--fixture", fixture,
                             "--scratch", os.path.join(args.scratch, "runs")],
                            capture_output=True, text=True)
    if result.returncode != 1 or "opens as a device" not in result.stdout or "nul.names" not in result.stdout \
            or os.path.exists(os.path.join(args.scratch, "runs", "planted")):
        problems.append("the runner did not refuse the fixture: status %d, %r"
                        % (result.returncode, (result.stdout + result.stderr)[:800]))

    # The fixtures' own folders as well as what they hold.
    for n in run_fixture.device_names(args.data):
        problems.append("tests/data/%s is named like a Windows device" % n)

    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok: %d device names refused, %d look-alikes kept, tests/data clean" % (len(DEVICES), len(FILES)))
        shutil.rmtree(args.scratch, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
