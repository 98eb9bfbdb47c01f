#!/usr/bin/env python3
"""Runs one program and compares its standard output with an expected file.

    compare_output.py --expected FILE -- [EMULATOR...] PROGRAM [ARGS...]

CR LF in the output becomes LF (Windows text mode) before the comparison;
the exit status must be 0 and standard error empty. A difference prints a
unified diff and fails.
"""
import argparse
import difflib
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--expected", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    result = subprocess.run(command, capture_output=True, timeout=600)
    output = result.stdout.replace(b"\r\n", b"\n").decode("latin-1")
    with open(options.expected, encoding="latin-1", newline="") as f:
        expected = f.read()
    failed = False
    if result.returncode != 0:
        print(f"exit status {result.returncode}")
        failed = True
    if result.stderr:
        print("standard error:\n" + result.stderr.decode("latin-1"))
        failed = True
    if output != expected:
        sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), output.splitlines(True),
                                                   "expected", "output"))
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
