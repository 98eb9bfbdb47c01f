#!/usr/bin/env python3
"""Stems whose last component Windows opens as a device.

Each stem below has its data set in the folder (the example data set
copied under that name). On Windows (under Wine) the file names are
devices there, and opening one could hang on a serial port: the checker
refuses the stem as a `.names` that cannot be opened, and the inspector as
a `.sift`, with message 0, status 1 and nothing written beside the data
set. On Linux they are ordinary names, and both programs run as on any
other stem.

    device_stems.py --bin BUILD [--exe-suffix .exe --emulator ...] --source SRC --scratch DIR
"""
import argparse
import os
import shutil
import sys

import programs

STEMS = ["aux", "COM1", "nul ", "CONIN$", "conout$", "Lpt9", "sub/prn"]


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap)
    ap.add_argument("--source", required=True)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    wine = programs.under_wine(args)
    scratch = os.path.abspath(args.scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    problems = []
    for stem in STEMS:
        folder = os.path.join(scratch, "%d" % STEMS.index(stem))
        os.makedirs(os.path.join(folder, os.path.dirname(stem)), exist_ok=True)
        example = os.path.join(args.source, "examples", "hospital")
        for suffix in (".names", ".data", ".cases"):
            shutil.copy(example + suffix, os.path.join(folder, stem + suffix))
        before = sorted(os.listdir(os.path.dirname(os.path.join(folder, stem))))
        for program, refused in (("quorvex", ".names"), ("quorvex-inspect", ".sift")):
            command = programs.command(args, program) + ["-f", stem]
            status, out, err = programs.run(command, folder, folder + ".stdout", folder + ".stderr", timeout=120)
            if wine and not out:
                # Every run prints its banner; on a loaded machine Wine has
                # been seen to start no program at all. Once more.
                status, out, err = programs.run(command, folder, folder + ".stdout", folder + ".stderr",
                                                timeout=120)
            out = out.replace(b"\r\n", b"\n")
            where = "%s -f %r" % (program, stem)
            if wine:
                ending = b"\n*** cannot open file %s%s\n" % (stem.encode(), refused.encode())
                if status != 1 or not out.endswith(ending):
                    problems.append("%s: status %d, output ends %r" % (where, status, out[-120:]))
                after = sorted(os.listdir(os.path.dirname(os.path.join(folder, stem))))
                if after != before:
                    problems.append("%s wrote %r" % (where, sorted(set(after) - set(before))))
            elif status != 0 or b"possible anomal" not in out or err:
                problems.append("%s: status %d, output ends %r, standard error %r"
                                % (where, status, out[-120:], err[:200]))
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("ok: %d stems %s" % (len(STEMS), "refused" if wine else "checked and inspected"))
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
