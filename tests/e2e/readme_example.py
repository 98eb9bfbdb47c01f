#!/usr/bin/env python3
"""The README's example is a real run: the block after the marker
"<!-- sample names: FILE -->" is FILE, and the block after
"<!-- sample report: PROGRAM ARGUMENTS -->" is what the program prints when
it runs in a scratch copy of FILE's folder (the banner's date and the time
figure masked on both sides; the block starts after the report's first,
empty line).

    readme_example.py --readme README.md --bin BUILD [--exe-suffix .exe]
                      [--emulator WORD...] --scratch DIR
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_fixture  # noqa: E402  (the fixtures' normalisation)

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
    ap.add_argument("--bin", required=True)
    ap.add_argument("--exe-suffix", default="")
    ap.add_argument("--emulator", nargs="*", default=[])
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
    program = os.path.join(os.path.abspath(args.bin), words[0] + args.exe_suffix)
    result = subprocess.run(args.emulator + [program] + words[1:], cwd=scratch, stdout=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=300)
    output = result.stdout.replace(b"\r\n", b"\n").decode("utf-8")
    if result.returncode != 0:
        print("%s: exit status %d" % (command, result.returncode))
        failed = True
    if not output.startswith("\n"):
        print("the report does not start with an empty line")
        failed = True
    failed |= differs("report", masked(report_text), masked(output[1:]))
    print("0 passed, 1 failed" if failed else "1 passed, 0 failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
