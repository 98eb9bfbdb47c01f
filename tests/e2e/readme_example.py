#!/usr/bin/env python3
"""The README's example is a real run: the block after the marker
"<!-- sample names: FILE -->" is FILE, and each block after a marker
"<!-- sample report: PROGRAM ARGUMENTS -->" is what the program prints,
byte for byte from the empty line before the banner (the banner's date and
the time figure masked on both sides), with exit status 0 and, natively,
nothing on standard error.

The reports run in the order the README shows them, one after another in
one scratch copy of FILE's folder, as a reader runs them in examples/: so
the inspector's report reads the analysis that the check before it saved.
The copy leaves out what earlier runs wrote there (.sift, .list, .tmp),
which git ignores, so that every run starts from the bundled files alone.
Each program runs as the fixture runner runs one (programs.run): its output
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
GENERATED = ("*.sift", "*.list", "*.tmp")


def masked(text):
    """The report as the fixtures compare it: banner date and time masked."""
    return run_fixture.normalise("stdout", text.encode("utf-8")).decode("utf-8")


def differs(label, expected, actual):
    if expected == actual:
        return False
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                               "README " + label, "actual"))
    return True


def report_differs(args, scratch, number, command, report_text):
    """Runs one sample's command in the scratch folder; true, after saying
    why, when its status, standard error or output is not the README's."""
    words = shlex.split(command)
    out = "%s.%d" % (scratch, number)
    status, stdout, stderr = programs.run(programs.command(args, words[0]) + words[1:], scratch,
                                          out + ".stdout", out + ".stderr", timeout=300)
    failed = False
    if status != 0:
        print("%s: exit status %d" % (command, status))
        failed = True
    # As in the fixtures: nothing on standard error, but Wine's own notes.
    if stderr and not programs.under_wine(args):
        print("%s: standard error is not empty: %r" % (command, stderr[:300]))
        failed = True
    output = stdout.replace(b"\r\n", b"\n").decode("utf-8")
    return differs("report of " + command, masked(report_text), masked(output)) or failed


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
    if len(names) != 1 or not reports:
        print("the README needs one sample names block and at least one sample report block")
        print("0 passed, 1 failed")
        return 1
    failures = 0
    _, names_file, names_text = names[0]
    with open(os.path.join(top, names_file), encoding="utf-8", newline="") as f:
        failures += differs(names_file, names_text, f.read())

    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.copytree(os.path.dirname(os.path.join(top, names_file)), scratch,
                    ignore=shutil.ignore_patterns(*GENERATED))
    for number, (_, command, report_text) in enumerate(reports, 1):
        failures += report_differs(args, scratch, number, command, report_text)
    print("%d passed, %d failed" % (1 + len(reports) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
