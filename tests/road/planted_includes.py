#!/usr/bin/env python3
"""Plants includes up the road and shows that the build refuses them.

The road comes from the build, one --stage per stage folder F: the folders
that F's library sees (F and the ones before it) and F's real include
directories (those of quorvex_F, as the build compiles F's own sources).
For every stage folder F and every stage folder G that F may not see (a
later one, or the sibling of inspect/ and report/), a source that includes
G's public header is compiled with F's include directories: the compiler
must fail and say that it found no such file, in the words of GCC ("<G>/<G>.h:
No such file") or of clang ("'<G>/<G>.h' file not found"). F's own header
compiles there, which shows the command itself is sound. An include that
climbs out of a folder with ".." (which a quoted include resolves beside its
file) is refused by the build step cmake/check_include_paths.cmake: the step
is run on a planted copy and must fail naming the file.

    planted_includes.py --compiler c++ --cmake cmake --scan check.cmake \\
        --scratch DIR --stage platform 'platform' 'dir|dir' \\
        --stage data 'data|platform' 'dir|dir' ...
"""
import argparse
import os
import shutil
import subprocess
import sys


def header(folder):
    return "%s/%s.h" % (folder, folder)


def not_found(err, path):
    """The compiler's words for an include it could not find (GCC, clang)."""
    return ("%s: No such file" % path) in err or ("'%s' file not found" % path) in err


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
    ap.add_argument("--stage", nargs=3, action="append", required=True, metavar=("FOLDER", "SEEN", "DIRS"))
    args = ap.parse_args()
    road = [f for f, _, _ in args.stage]
    seen = {f: set(folders.split("|")) for f, folders, _ in args.stage}
    args.roots = {f: dirs.split("|") for f, _, dirs in args.stage}
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    problems = []
    checked = 0
    for folder in road:
        status, err = compile_source(args, folder, '#include "%s"\n' % header(folder))
        if status != 0:
            problems.append("%s's own header does not compile in its roots:\n%s" % (folder, err[:2000]))
        for later in road:
            if later in seen[folder]:
                continue
            checked += 1
            status, err = compile_source(args, folder, '#include "%s"\nint planted;\n' % header(later))
            if status == 0 or not not_found(err, header(later)):
                problems.append("%s includes %s: status %d, %r" % (folder, header(later), status, err[:500]))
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
