#!/usr/bin/env python3
"""A program under Wine that starts the prefix's session leaves its output
to the caller alone once it has ended.

Wine's server and system processes, when the program that runs first
starts them, keep that program's standard error open for as long as the
session lasts, and a caller reading to the end of the output (CTest,
subprocess) then waits for the whole session. wine-run starts the session
apart from the program's output, so the end of the output must come while
the session still runs. The session is ended first, so that the program
run here is the first of a new one; that is why the test runs alone.

    wine_session_test.py --wine-run tests/e2e/wine-run   (WINEPREFIX set)
"""
import argparse
import os
import shutil
import subprocess
import sys


def wineserver():
    path = "/usr/lib/wine/wineserver"
    return path if os.access(path, os.X_OK) else shutil.which("wineserver")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine-run", required=True)
    args = ap.parse_args()
    session = os.path.join(os.path.dirname(os.path.abspath(args.wine_run)), "wine-session")

    subprocess.run([session, "end"], check=True)
    # Returns once the program has ended and its output has reached its end.
    run = subprocess.run([args.wine_run, "cmd", "/c", "echo", "ran"], stdin=subprocess.DEVNULL,
                         capture_output=True)
    # Status 2: a server already runs in the prefix; 0: none did, and this
    # call started one (the suite's cleanup ends it).
    server = subprocess.run([wineserver(), "-p300"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    failed = []
    if run.returncode != 0 or b"ran" not in run.stdout:
        failed.append("the program did not run: status %d, output %r, standard error %r"
                      % (run.returncode, run.stdout, run.stderr))
    if server != 2:
        failed.append("the output ended only with the session (the server had ended: status %d)" % server)
    for line in failed:
        print("not ok - " + line)
    if not failed:
        print("ok - the program's output ended while the session it started still ran")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
