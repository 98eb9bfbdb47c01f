#!/usr/bin/env python3
"""End-to-end runner: runs the real programs on one fixture data set.

A fixture is a folder tests/data/<fixture>/ holding the input files of a data
set, a file `runs`, and the reviewed expected outputs in expected/<run>/.

`runs` has one run per line (blank lines and lines starting with # are
skipped):

    <run-name> <program> [arguments...]      (shell-like quoting)

For each run the inputs are copied into a fresh scratch folder, the program
runs there, and the runner compares
  - the exit status with expected/<run>/status,
  - standard output with expected/<run>/stdout,
  - every file the run created or changed with expected/<run>/<file name>;
    a file written without an expected copy, or an expected file not written,
    fails the run.
Before comparing, text outputs have CR LF turned into LF (Windows text mode),
the banner's date becomes <date>, the "Time:" figure becomes <t>, and the
date in the .sift id becomes <date>. Files the system writes in binary mode
(.sift, .qset) are compared without the line-end change. Standard error must
stay empty on Linux.

A fixture that holds a file or folder whose name, before its first dot, is
one that Windows opens as a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1
to LPT9, CONIN$, CONOUT$, in any case, also with blanks before the dot) is
refused before any run: under Wine the program would read the device, not
the file.

In a progress file (.tmp) the bar lines of one attribute after its first
line depend on the order in which the workers finish their tasks (a line is
written when the bar grows, with the count of that moment). Each attribute's
run of "Checking" lines is therefore compared, in the expected file and in
the one written alike, as its first line (0 cases) and its last line with
the count shown as <n>; the final bar length does not depend on the order.

With --update the runner writes what the runs gave, normalised as above,
over the expected files that differ (and removes those no run wrote any
more), for review with git diff before they are committed:

    tests/e2e/run_fixture.py --bin build --fixture tests/data/caveat --update
"""
import argparse
import difflib
import filecmp
import os
import re
import shlex
import shutil
import sys
import tempfile

import programs

BINARY_SUFFIXES = {".sift", ".qset"}
# Windows opens these names (before the first dot, blanks before it
# dropped, in any case) as its devices, whatever the folder holds: a
# fixture file named so is never read there.
WINDOWS_DEVICE = re.compile(r"(con|prn|aux|nul|com[1-9]|lpt[1-9]|conin\$|conout\$) *", re.I)
BANNER_DATE = re.compile(rb"(  \t)[A-Z][a-z]{2} [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d \d{4}\n")
TIME_LINE = re.compile(rb"Time: \d+\.\d secs")
SIFT_ID = re.compile(rb'^(id="Quorvex [^ ]+ )\d+-\d\d-\d\d"', re.M)


def collapse_progress_bars(data):
    out = []
    run = []
    def flush():
        if run:
            out.append(run[0])
            if len(run) > 1:
                out.append(re.sub(rb"\(\d+ cases checked\)", b"(<n> cases checked)", run[-1]))
        run.clear()
    for line in data.split(b"\n"):
        if line.startswith(b"Checking ") and run and line[:30] == run[0][:30]:
            run.append(line)
            continue
        flush()
        if line.startswith(b"Checking "):
            run.append(line)
        else:
            out.append(line)
    flush()
    return b"\n".join(out)


def normalise(name, data):
    suffix = os.path.splitext(name)[1]
    if suffix not in BINARY_SUFFIXES:
        data = data.replace(b"\r\n", b"\n")
    data = BANNER_DATE.sub(rb"\1<date>\n", data)
    data = TIME_LINE.sub(b"Time: <t> secs", data)
    if suffix == ".sift":
        data = SIFT_ID.sub(rb'\1<date>"', data)
    if suffix == ".tmp":
        data = collapse_progress_bars(data)
    return data


def comparable(name, expected):
    """An expected file as it is compared (progress bars collapsed)."""
    return collapse_progress_bars(expected) if name.endswith(".tmp") else expected


def same_output(name, expected, written):
    return normalise(name, written) == comparable(name, expected)


def update_expected(expected_dir, run, returncode, outputs):
    """Writes the outputs of one run that differ from its expected files,
    normalised, and removes the expected files of outputs no longer written.
    Returns whether any expected file changed."""
    changed = False
    os.makedirs(expected_dir, exist_ok=True)
    wanted = {"status": ("%d\n" % returncode).encode()}
    for n, data in outputs.items():
        wanted[n] = normalise(n, data)
    for n in sorted(set(os.listdir(expected_dir)) - set(wanted)):
        os.remove(os.path.join(expected_dir, n))
        print("removed %s/%s" % (run, n))
        changed = True
    for n, data in sorted(wanted.items()):
        path = os.path.join(expected_dir, n)
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
            if n == "status" and old.strip() == data.strip():
                continue
            if n != "status" and same_output(n, old, outputs[n]):
                continue
        with open(path, "wb") as f:
            f.write(data)
        print("wrote   %s/%s" % (run, n))
        changed = True
    return changed


def show_difference(label, expected, actual):
    exp = expected.decode("latin-1").splitlines(keepends=True)
    act = actual.decode("latin-1").splitlines(keepends=True)
    diff = "".join(difflib.unified_diff(exp, act, "expected/" + label, "actual/" + label))
    if not diff:
        diff = "(the bytes differ; repr of actual: %r)\n" % actual[:400]
    sys.stdout.write(diff)


def device_names(folder):
    """The files and folders under folder that Windows would open as a device."""
    found = []
    for top, dirs, files in os.walk(folder):
        for n in dirs + files:
            if WINDOWS_DEVICE.fullmatch(n.split(".", 1)[0]):
                found.append(os.path.relpath(os.path.join(top, n), folder))
    return sorted(found)


def restore(folder, state):
    """Puts folder back to a snapshot: its files as they were, no others."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name not in state:
            os.remove(path)
    for name, data in state.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def snapshot(folder):
    state = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                state[name] = f.read()
    return state


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--scratch", help="folder for the runs (default: a temporary folder, removed "
                                      "when every run passes)")
    ap.add_argument("--one-cpu", action="store_true", help="run under taskset -c 0")
    ap.add_argument("--only", default="", help="run only this run")
    ap.add_argument("--update", action="store_true",
                    help="write the outputs that differ over the expected files")
    args = ap.parse_args()
    own_scratch = not args.scratch
    if own_scratch:
        args.scratch = tempfile.mkdtemp(prefix="quorvex-fixture-")
    status = run_fixture(args)
    if own_scratch:
        if status == 0:
            shutil.rmtree(args.scratch, ignore_errors=True)
        else:
            print("the runs are kept in", args.scratch)
    return status


def run_fixture(args):

    fixture = os.path.abspath(args.fixture)
    runs_file = os.path.join(fixture, "runs")
    devices = device_names(fixture)
    if devices:
        print("FAIL the fixture holds names that Windows opens as a device, not as a file: %s"
              % ", ".join(devices))
        return 1
    inputs = [n for n in os.listdir(fixture)
              if os.path.isfile(os.path.join(fixture, n)) and n not in ("runs",)
              and not n.upper().startswith("README")]
    failures = 0
    count = 0
    updated = 0
    with open(runs_file, encoding="utf-8") as f:
        lines = [l.strip() for l in f]
    for line in lines:
        if not line or line.startswith("#"):
            continue
        words = shlex.split(line)
        name, program, prog_args = words[0], words[1], words[2:]
        if args.only and name != args.only:
            continue
        count += 1
        scratch = os.path.join(os.path.abspath(args.scratch), name)
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        for n in inputs:
            shutil.copy(os.path.join(fixture, n), os.path.join(scratch, n))
        before = snapshot(scratch)
        command = programs.command(args, program) + prog_args
        if args.one_cpu:
            command = ["taskset", "-c", "0"] + command
        out_path = scratch + ".stdout"
        err_path = scratch + ".stderr"
        returncode, stdout, stderr = programs.run(command, scratch, out_path, err_path)
        if programs.under_wine(args) and not stdout:
            # Every run prints at least its banner. Under a loaded machine
            # Wine has been seen to start no program at all; that is
            # reported and the run repeated once from the same files.
            print("%s: no output under the emulator (status %d, standard error %r); run again"
                  % (name, returncode, stderr[:300]))
            restore(scratch, before)
            returncode, stdout, stderr = programs.run(command, scratch, out_path, err_path)
        after = snapshot(scratch)
        written = {n: d for n, d in after.items() if before.get(n) != d}
        expected_dir = os.path.join(fixture, "expected", name)
        outputs = {"stdout": stdout}
        outputs.update(written)
        if args.update:
            if update_expected(expected_dir, name, returncode, outputs):
                updated += 1
            if stderr and not programs.under_wine(args):
                print("%s: standard error is not empty: %r" % (name, stderr[:300]))
                failures += 1
            continue
        problems = []
        exp_status = int(open(os.path.join(expected_dir, "status")).read().strip())
        if returncode != exp_status:
            problems.append("exit status %d, expected %d" % (returncode, exp_status))
        if stderr and not programs.under_wine(args):
            problems.append("standard error is not empty: %r" % stderr[:300])
        expected_names = set(os.listdir(expected_dir)) - {"status"}
        for n in sorted(set(outputs) | expected_names):
            if n not in expected_names:
                problems.append("wrote %s, which has no expected copy" % n)
                continue
            if n not in outputs:
                problems.append("did not write %s" % n)
                continue
            with open(os.path.join(expected_dir, n), "rb") as f:
                expected = f.read()
            if not same_output(n, expected, outputs[n]):
                problems.append("%s differs" % n)
                show_difference(name + "/" + n, comparable(n, expected), normalise(n, outputs[n]))
        if problems:
            failures += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok   %s" % name)
    if count == 0:
        print("no runs in", runs_file)
        return 1
    if args.update:
        if updated:
            print("%d of %d runs changed their expected files; review them with git diff" % (updated, count))
        else:
            print("%d runs, no expected file changed" % count)
        return 1 if failures else 0
    print("%d of %d runs passed" % (count - failures, count))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
