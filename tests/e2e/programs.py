"""How the test runners find and start the programs of a build.

Every runner takes the same three options, as tests/CMakeLists.txt passes
them to all of them:

    --bin BUILD          the build folder holding the programs
    --exe-suffix SUFFIX  the programs' file name suffix (.exe in the Windows
                         build, none in the Linux one)
    --emulator WORD...   the command that runs a program of the build, put
                         before the program's path (env WINEPREFIX=...
                         tests/e2e/wine-run in the Windows build, none in
                         the Linux one)

A runner that only works on a native program (a preloaded library, a
limit of Linux's) declares --bin alone; its programs then have no suffix
and no emulator. The one emulator the builds use is Wine, so a program
under an emulator is a Windows program under Wine (under_wine).
"""
import contextlib
import os
import subprocess


def add_options(parser, native_only=False):
    """Declares --bin and, unless native_only, --exe-suffix and --emulator."""
    parser.add_argument("--bin", required=True, help="build folder holding the programs")
    if native_only:
        parser.set_defaults(exe_suffix="", emulator=[])
        return
    parser.add_argument("--exe-suffix", default="", help="file name suffix of the programs")
    parser.add_argument("--emulator", nargs="*", default=[],
                        help="the command that runs a program of the build, before its name")


def command(args, name):
    """The words that start program `name` of the build: the emulator's,
    then the program's absolute path (so a run in any folder finds it)."""
    return args.emulator + [os.path.join(os.path.abspath(args.bin), name + args.exe_suffix)]


def under_wine(args):
    """Whether the programs run under Wine: whether an emulator was given."""
    return bool(args.emulator)


def run(words, cwd, out_path, err_path=None, timeout=900, **options):
    """Runs words in cwd with no standard input; its exit status, standard
    output and standard error, as bytes. Output goes to files, not pipes:
    Wine's server inherits the handles and would hold a pipe open for
    seconds after the program ends.

    Standard output goes to out_path; read back only if that is a regular
    file (a device such as /dev/full gives b""). Standard error goes to
    err_path, or with no err_path into out_path too, and is then b"".
    Further options go to subprocess.run (env, preexec_fn)."""
    with open(out_path, "wb") as out, \
            (open(err_path, "wb") if err_path else contextlib.nullcontext(subprocess.STDOUT)) as err:
        returncode = subprocess.run(words, cwd=cwd, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                    timeout=timeout, **options).returncode
    return returncode, _read_regular(out_path), _read_regular(err_path)


def _read_regular(path):
    if path is None or not os.path.isfile(path):
        return b""
    with open(path, "rb") as f:
        return f.read()
