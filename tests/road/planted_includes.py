#!/usr/bin/env python3
"""Plants includes up the road and shows that the build refuses them.

The road: platform <- data <- sift <- engine <- inspect, report <- run.
For every stage folder F and every folder G that F may not see (a later
one, or the sibling of inspect/ and report/), a source that includes G's
public header is compiled with F's real include directories (those of
quorvex_F, as the build compiles F's own sources): the compiler must stop
with "No such file" at that header. F's own header compiles there, which
shows the command itself is sound. An include that climbs out of a folder
with ".." (which a quoted include resolves beside its file) is refused by
the build step cmake/check_include_paths.cmake: the step is run on a
planted copy and must fail naming the file.

    planted_includes.py --compiler c++ --cmake cmake --scan check.cmake \\
        --scratch DIR --roots platform 'dir|dir' --roots data 'dir|dir' ...
"""
import argparse
import os
import shutil
import subprocess
import sys

ROAD = {"platform": [], "data": ["platform"], "sift": ["data"], "engine": ["sift"],
        "inspect": ["engine"], "report": ["engine"], "run": ["inspect", "report"]}
HEADER = {f: "%s/%s.h" % (f, f) for f in ROAD}


def seen(folder):
    out = {folder}
    for before in ROAD[folder]:
        out |= seen(before)
    return out


def compile_source(args, folder, text):
    command = [args.compiler, "-std=c++20", "-fsyntax-only", "-x", "c++", "-"]
    command += ["-I" + d for d in args.roots[folder] if d]
    result = subprocess.run(command, input=text.encode(), cwd=args.scratch, capture_output=True)
    return result.returncode, result.stderr.decode(errors="replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compiler", required=True)
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--scan", required=True)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--roots", nargs=2, action="append", required=True, metavar=("FOLDER", "DIRS"))
    args = ap.parse_args()
    args.roots = {f: dirs.split("|") for f, dirs in args.roots}
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    problems = []
    checked = 0
    for folder in ROAD:
        status, err = compile_source(args, folder, '#include "%s"\n' % HEADER[folder])
        if status != 0:
            problems.append("%s's own header does not compile in its roots:\n%s" % (folder, err[:2000]))
        for later in ROAD:
            if later in seen(folder):
                continue
            checked += 1
            status, err = compile_source(args, folder, '#include "%s"\nint planted;\n' % HEADER[later])
            if status == 0 or ("%s: No such file" % HEADER[later]) not in err:
                problems.append("%s includes %s: status %d, %r" % (folder, HEADER[later], status, err[:500]))
    # A path out of a folder, in a source and in a header of a planted copy.
    for name, text in (("planted.cpp", '#include "../engine/engine.h"\n'),
                       ("planted.h", '#pragma once\n#include "data/../report/report.h"\n')):
        tree = os.path.join(args.scratch, "tree-" + name.replace(".", "-"))
        os.makedirs(os.path.join(tree, "data"))
        with open(os.path.join(tree, "data", name), "w") as f:
            f.write(text)
        result = subprocess.run([args.cmake, "-DSOURCE_DIR=" + tree, "-DFOLDERS=platform;data",
                                 "-P", args.scan], capture_output=True)
        checked += 1
        output = (result.stdout + result.stderr).decode(errors="replace")
        if result.returncode == 0 or name not in output:
            problems.append("the include step let data/%s through: %r" % (name, output[:500]))
    for p in problems:
        print("FAIL " + p)
    print("%d planted includes, %d refused as they should be" % (checked, checked - len(problems)))
    if not problems:
        shutil.rmtree(args.scratch, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
