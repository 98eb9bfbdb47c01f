#!/usr/bin/env python3
"""The README's example is a real run: the block after the marker
"<!-- sample names: FILE -->" is FILE, and the block after
"<!-- sample report: PROGRAM ARGUMENTS -->" is what the program prints when
it runs in a scratch copy of FILE's folder (the banner's date and the time
figure masked on both sides; the block starts after the report's first,
empty line), with exit status 0 and, natively, nothing on standard error.
The program runs as the fixture runner runs one (programs.run): its output
goes to files beside the scratch folder.

    readme_example.py --readme README.md --bin BUILD [--exe-suffix .exe]
                      [--emulator WORD...] --scratch DIR
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import sys

import programs
import run_fixture  # the fixtures' normalisation

BLOCK = re.compile(r"<!-- sample (names|report): (.*?) -->\n```\n(.*?)```\n", re.S)


def masked(text):
    """The report as the fixtures compare it: banner date and time masked."""
    return run_fixture.normalise("stdout", text.encode("utf-8")).decode("utf-8")


def differs(label, expected, actual):
    if expected == actual:
        return False
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                               "README " + label, "actual"))
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--readme", required=True)
    programs.add_options(ap)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    top = os.path.dirname(os.path.abspath(args.readme))
    with open(args.readme, encoding="utf-8") as f:
        blocks = BLOCK.findall(f.read())
    names = [b for b in blocks if b[0] == "names"]
    reports = [b for b in blocks if b[0] == "report"]
    if len(names) != 1 or len(reports) != 1:
        print("the README needs one sample names block and one sample report block")
        print("0 passed, 1 failed")
        return 1
    failed = False
    _, names_file, names_text = names[0]
    with open(os.path.join(top, names_file), encoding="utf-8", newline="") as f:
        failed |= differs(names_file, names_text, f.read())

    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(os.path.dirname(os.path.join(top, names_file)), scratch)
    _, command, report_text = reports[0]
    words = shlex.split(command)
    status, stdout, stderr = programs.run(programs.command(args, words[0]) + words[1:], scratch,
                                          scratch + ".stdout", scratch + ".stderr", timeout=300)
    output = stdout.replace(b"\r\n", b"\n").decode("utf-8")
    if status != 0:
        print("%s: exit status %d" % (command, status))
        failed = True
    # As in the fixtures: nothing on standard error, but Wine's own notes.
    if stderr and not programs.under_wine(args):
        print("%s: standard error is not empty: %r" % (command, stderr[:300]))
        failed = True
    if not output.startswith("\n"):
        print("the report does not start with an empty line")
        failed = True
    failed |= differs("report", masked(report_text), masked(output[1:]))
    print("0 passed, 1 failed" if failed else "1 passed, 0 failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
