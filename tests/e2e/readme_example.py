#!/usr/bin/env python3
"""The samples of the README and of the guide are real inputs and real runs.
Each markdown file given is read from the top, marker by marker; a marker is
an HTML comment on a line of its own, and all but "folder" stand right
before a fenced block (the sample):

  <!-- sample names: FILE -->     the block is FILE, byte for byte (FILE is
  <!-- sample file: FILE -->      a path from the top of the clone); FILE's
                                  folder becomes the example folder
  <!-- sample folder: DIR -->     DIR becomes the example folder (no block)
  <!-- sample report: PROGRAM ARGUMENTS -->
  <!-- sample report, status N: PROGRAM ARGUMENTS -->
                                  the block is what the program prints when
                                  run in the example folder, byte for byte
                                  from the empty line before the banner (the
                                  banner's date and the time figure masked
                                  on both sides), with exit status 0 (or N)
                                  and, natively, nothing on standard error
  <!-- sample list: NAME -->      the block is the file NAME (a .list) as
                                  the runs before it left it in the example
                                  folder
  <!-- sample excerpt: FILE -->   the block's lines are consecutive lines
                                  of FILE (a path from the top), which
                                  becomes the example folder's file as for
                                  "file"
  <!-- sample excerpt: report --> the block's lines are consecutive lines
                                  of what the latest report sample's run
                                  printed (masked)

A comment that starts with "<!-- sample" and is none of these fails the
test, so that a mistyped marker is not silently skipped.

The reports of one example folder run in the order the markdown shows them,
one after another in one scratch copy of the folder, as a reader runs them
there: so an inspector's report reads the analysis that the check before
it saved. The copy leaves out what earlier runs wrote in the folder (.sift,
.list, .tmp), which git ignores, so that every example starts from its
committed files alone. Each program runs as the fixture runner runs one
(programs.run): its output goes to files beside the scratch folders.

    readme_example.py --readme FILE... [--top DIR] --bin BUILD
                      [--exe-suffix .exe] [--emulator WORD...] --scratch DIR

--top is the top of the clone (default: the folder of the first FILE).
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

MARKER = re.compile(r"^<!-- sample.*?-->$", re.M)
BLOCK_MARKER = re.compile(r"<!-- sample (names|file|list|excerpt|report(?:, status (\d+))?): (.*?) -->\n```\n(.*?)```\n",
                          re.S)
FOLDER_MARKER = re.compile(r"<!-- sample folder: (.*?) -->\n")
GENERATED = ("*.sift", "*.list", "*.tmp")


def masked(text):
    """The report as the fixtures compare it: banner date and time masked."""
    return run_fixture.normalise("stdout", text.encode("utf-8")).decode("utf-8")


def is_excerpt(part, whole):
    """Whether the lines of part are consecutive lines of whole."""
    lines = part.splitlines()
    all_lines = whole.splitlines()
    return bool(lines) and any(all_lines[i:i + len(lines)] == lines for i in range(len(all_lines) - len(lines) + 1))


def differs(label, expected, actual):
    if expected == actual:
        return False
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                               label, "actual"))
    return True


class Examples:
    """The scratch copies of the example folders, one per folder, made when
    a markdown file first runs something in it."""

    def __init__(self, args, top):
        self.args = args
        self.top = top
        self.scratch = os.path.abspath(args.scratch)
        self.copies = {}
        self.runs = 0
        self.last_output = None
        shutil.rmtree(self.scratch, ignore_errors=True)
        os.makedirs(self.scratch)

    def copy_of(self, folder):
        if folder not in self.copies:
            copy = os.path.join(self.scratch, "%d-%s" % (len(self.copies) + 1, os.path.basename(folder)))
            shutil.copytree(os.path.join(self.top, folder), copy, ignore=shutil.ignore_patterns(*GENERATED))
            self.copies[folder] = copy
        return self.copies[folder]

    def report_differs(self, where, folder, command, wanted_status, report_text):
        """Runs one sample's command in the folder's copy; true, after
        saying why, when its status, standard error or output is not the
        sample's."""
        words = shlex.split(command)
        self.runs += 1
        out = os.path.join(self.scratch, "run-%d" % self.runs)
        status, stdout, stderr = programs.run(programs.command(self.args, words[0]) + words[1:],
                                              self.copy_of(folder), out + ".stdout", out + ".stderr",
                                              timeout=300)
        failed = False
        if status != wanted_status:
            print("%s: %s: exit status %d, not %d" % (where, command, status, wanted_status))
            failed = True
        # As in the fixtures: nothing on standard error, but Wine's own notes.
        if stderr and not programs.under_wine(self.args):
            print("%s: %s: standard error is not empty: %r" % (where, command, stderr[:300]))
            failed = True
        output = stdout.replace(b"\r\n", b"\n").decode("utf-8")
        self.last_output = masked(output)
        return differs("%s: report of %s" % (where, command), masked(report_text), masked(output)) or failed

    def list_differs(self, where, folder, name, list_text):
        path = os.path.join(self.copy_of(folder), name)
        if not os.path.isfile(path):
            print("%s: %s was not written" % (where, name))
            return True
        with open(path, "rb") as f:
            written = f.read().replace(b"\r\n", b"\n").decode("utf-8")
        return differs("%s: %s" % (where, name), list_text, written)


def check_markdown(path, examples):
    """Checks every sample of one markdown file; (samples, failures)."""
    where = os.path.relpath(path, examples.top)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    samples = failures = 0
    folder = None
    for marker in MARKER.finditer(text):
        samples += 1
        start = marker.start()
        block = BLOCK_MARKER.match(text, start)
        folder_marker = FOLDER_MARKER.match(text, start)
        line = "%s:%d" % (where, text.count("\n", 0, start) + 1)
        if folder_marker:
            folder = folder_marker.group(1)
            if not os.path.isdir(os.path.join(examples.top, folder)):
                print("%s: no folder %s" % (line, folder))
                failures += 1
            continue
        if not block:
            print("%s: not a sample marker before a fenced block: %s" % (line, marker.group(0)))
            failures += 1
            continue
        kind, status, argument, body = block.groups()
        if kind == "excerpt" and argument == "report":
            if examples.last_output is None or not is_excerpt(masked(body), examples.last_output):
                print("%s: not lines of the latest report:\n%s" % (line, body))
                failures += 1
            continue
        if kind in ("names", "file", "excerpt"):
            file_path = os.path.join(examples.top, argument)
            folder = os.path.dirname(argument)
            if not os.path.isfile(file_path):
                print("%s: no file %s" % (line, argument))
                failures += 1
                continue
            with open(file_path, encoding="utf-8", newline="") as f:
                content = f.read()
            if kind != "excerpt":
                failures += differs("%s: %s" % (line, argument), body, content)
            elif not is_excerpt(body, content):
                print("%s: not lines of %s:\n%s" % (line, argument, body))
                failures += 1
            continue
        if folder is None:
            print("%s: no example folder before this sample" % line)
            failures += 1
            continue
        if kind == "list":
            failures += examples.list_differs(line, folder, argument, body)
        else:
            failures += examples.report_differs(line, folder, argument, int(status or 0), body)
    if not any(k.startswith("report") for k, *_ in BLOCK_MARKER.findall(text)):
        print("%s: no sample report" % where)
        samples += 1
        failures += 1
    return samples, failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--readme", required=True, nargs="+")
    ap.add_argument("--top")
    programs.add_options(ap)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    top = os.path.abspath(args.top or os.path.dirname(os.path.abspath(args.readme[0])))
    examples = Examples(args, top)
    samples = failures = 0
    for path in args.readme:
        s, f = check_markdown(os.path.abspath(path), examples)
        samples += s
        failures += f
    print("%d passed, %d failed" % (samples - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
