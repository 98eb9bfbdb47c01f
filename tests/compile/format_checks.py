#!/usr/bin/env python3
"""The compiler checks the arguments of every printf-style routine.

Each routine that takes a format for the one formatter is declared with
QUORVEX_PRINTF_FORMAT, which must become an attribute that this build's
compiler knows (GCC and MinGW: gnu_printf; clang: printf). For each routine
a call with the right arguments must compile with -Werror=format and
-Werror=ignored-attributes, and a call whose argument does not match its
conversion must fail with format diagnostics only: a compiler that dropped
the attribute, with or without a warning, would check nothing, and a call
that fails for another reason (an error whose text merely contains the word
"format", as the header's name and the routines' names do) shows nothing.
A call that fails that way is run too, and must not pass for a format
failure.

    format_checks.py --compiler c++ --includes 'dir|dir' --scratch DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

PRELUDE = """#include <cstdarg>
#include <string>
#include "data/run_context.h"
#include "platform/number_format.h"
struct Sink : TextWriter { void write(const char*, std::size_t) override {} };
void f(Sink& sink, std::string& text, char* buffer, std::va_list args) {
    (void)sink; (void)text; (void)buffer; (void)args;
"""

# routine: (a call that matches, a call that does not)
CALLS = {
    "out_printf": ('out_printf("%d %s\\n", 1, "x");', 'out_printf("%d\\n", "x");'),
    "TextWriter::print": ('sink.print("%g", 1.5);', 'sink.print("%s", 15);'),
    "platform::format_append": ('platform::format_append(text, "%ld", 1L);',
                                'platform::format_append(text, "%d", 1.5);'),
    "platform::format_text": ('(void)platform::format_text("%.3f", 2.0);',
                              '(void)platform::format_text("%d %d", 1);'),
    "platform::format_to_stream": ('(void)platform::format_to_stream(stdout, "%zu", sizeof(int));',
                                   '(void)platform::format_to_stream(stdout, "%s", 3);'),
    "platform::format_to_buffer": ('(void)platform::format_to_buffer(buffer, 8, "%x", 255u);',
                                   '(void)platform::format_to_buffer(buffer, 8, "%lld", 1);'),
}

# A call that fails without any format diagnostic (a character buffer where
# the routine takes a string), though its errors' text names the routine and
# its header.
NOT_A_FORMAT_ERROR = 'platform::format_append(buffer, "%d", 1);'

# The option that a diagnostic names at its end: GCC "[-Werror=format=]",
# clang "[-Werror,-Wformat]" or "[-Werror,-Wformat-extra-args]".
FORMAT_OPTION = re.compile(r"\[(?:-Werror=format|-Werror,-Wformat|-Wformat)[-=\w]*\]\s*$")
ERROR = re.compile(r"(?:^|: )(?:fatal )?error: ")


def format_errors_only(err):
    """True when err has errors and every one is a format diagnostic."""
    errors = [line for line in err.splitlines() if ERROR.search(line)]
    return bool(errors) and all(FORMAT_OPTION.search(line) for line in errors)


def compile_call(args, call):
    source = PRELUDE + "    " + call + "\n}\n"
    command = [args.compiler, "-std=c++20", "-fsyntax-only", "-Wformat", "-Werror=format",
               "-Werror=ignored-attributes", "-x", "c++", "-"]
    command += ["-I" + d for d in args.includes.split("|") if d]
    result = subprocess.run(command, input=source.encode(), cwd=args.scratch, capture_output=True)
    return result.returncode, result.stderr.decode(errors="replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--compiler", required=True)
    ap.add_argument("--includes", required=True)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    problems = []
    for routine, (good, bad) in CALLS.items():
        status, err = compile_call(args, good)
        if status != 0:
            problems.append("%s: a matching call does not compile:\n%s" % (routine, err[:1500]))
        status, err = compile_call(args, bad)
        if status == 0 or not format_errors_only(err):
            problems.append("%s: a call with a wrong argument does not fail with format errors only "
                            "(status %d): %r" % (routine, status, err[:800]))
    checked = len(CALLS) - len(problems)
    status, err = compile_call(args, NOT_A_FORMAT_ERROR)
    if status == 0 or format_errors_only(err):
        problems.append("a call that fails for another reason passes for a format failure (status %d): %r"
                        % (status, err[:800]))
    for p in problems:
        print("FAIL " + p)
    print("%d printf-style routines, %d checked by the compiler" % (len(CALLS), checked))
    if not problems:
        shutil.rmtree(args.scratch, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
