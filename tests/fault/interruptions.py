#!/usr/bin/env python3
"""Runs that do not finish: an earlier `.sift` and `.list` survive them, and
no temporary file (`<name>.<process>-<n>.part`) is left.

Cases (native only: the signals and the pipe sizes are Linux's):

  broken_pipe         a check whose standard output is a pipe that its
                      reader closes after one byte, while the analysis is
                      being written (the report lines of its preliminaries
                      pass the output buffer first): status 1, the one line
                      on standard error, the earlier `.sift` byte for byte
  sigterm_check_<f>   SIGTERM after f times the length of a whole check
                      with -r: the run ends by the signal or completes; the
                      `.sift` and the `.list` are each the earlier file or
                      the complete run's, byte for byte
  caught_<signal>_<file>
                      SIGTERM, SIGINT or SIGHUP (a terminal that closes)
                      while the temporary file of the
                      `.sift` (a check) or of the `.list` (an inspection
                      with -r) exists: the program is stopped once that
                      file appears, and signalled only if the file is still
                      there while it stands still, so that the signal is
                      known to land while the file is written; the earlier
                      file is then kept byte for byte, and the status is
                      the signal's
  same_stem_<n>       two checks of one stem at once, both status 0: the
                      `.sift` is the complete run's and the inspector reads
                      it, the `.list` is the complete run's

Whenever a signal lands, the assertions hold; only the caught_ cases
depend on catching the temporary file, and each tries up to --tries times
and fails only if it never caught the file (the data sets make a check
last about a second and a `.list` take tens of milliseconds). Every
program started has its own time-out (RUN_SECONDS), so one that never ends
(a signal handler that loops) fails its case at once rather than the
suite at its time-out.
"""
import argparse
import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import programs  # noqa: E402
from case_tally import CaseTally  # noqa: E402

STDOUT_FAILED = b"*** cannot open file standard output for writing\n"
EARLIER_SIFT = b"an earlier analysis\n"
EARLIER_LIST = b"an earlier list\n"
ID = re.compile(rb'^id="[^"]*"')
RUN_SECONDS = 60
HUNG = "not run: an earlier program did not end within %d s" % RUN_SECONDS
hung = False


def finish(process):
    """The standard error of a started program once it has ended, and
    whether it ended by itself within RUN_SECONDS (else it is killed, and
    the signal cases after it fail at once: a handler that loops would
    make each of them wait)."""
    global hung
    try:
        _, err = process.communicate(timeout=RUN_SECONDS)
        return err, True
    except subprocess.TimeoutExpired:
        hung = True
        process.kill()
        _, err = process.communicate()
        return err, False


def write_big(folder):
    """A data set whose check takes about a second, and new cases that all
    hold an outlier, so that an inspection's `.list` is long."""
    r = random.Random(7)
    with open(os.path.join(folder, "big.names"), "w") as f:
        f.write("y.\n\ng: a, b, c, d.\nx1: continuous.\nx2: continuous.\nx3: continuous.\ny: continuous.\n")
    shift = {"a": 0, "b": 5, "c": 10, "d": 15}

    def line(y_of):
        g = r.choice("abcd")
        x1, x2, x3 = r.gauss(0, 1), r.gauss(5, 2), r.random() * 10
        return "%s,%.3f,%.3f,%.3f,%.3f\n" % (g, x1, x2, x3, y_of(g, x1))

    with open(os.path.join(folder, "big.data"), "w") as f:
        for i in range(30000):
            f.write(line(lambda g, x1: x1 * 3 + shift[g] + r.gauss(0, 1) + (40 if i % 997 == 0 else 0)))
    with open(os.path.join(folder, "big.cases"), "w") as f:
        for i in range(150000):
            f.write(line(lambda g, x1: 1000 + i % 7))


def write_wide(folder):
    """A data set of 600 attributes with long names, each with a missing
    value: the lines its preliminaries print pass 64 KiB before its
    analysis is closed."""
    names = ["a%03d_%s" % (i, "n" * 120) for i in range(600)]
    with open(os.path.join(folder, "wide.names"), "w") as f:
        f.write(names[0] + ".\n\n")
        for n in names:
            f.write("%s: continuous.\n" % n)
    with open(os.path.join(folder, "wide.data"), "w") as f:
        for i in range(12):
            f.write(",".join("?" if i == 0 else "%d" % ((i * 7 + a) % 11) for a in range(600)) + "\n")


class Runner(CaseTally):
    def __init__(self, args):
        super().__init__()
        self.args = args
        self.scratch = os.path.abspath(args.scratch)

    def command(self, name, arguments):
        return programs.command(self.args, name) + arguments

    def folder(self, name, source):
        folder = os.path.join(self.scratch, name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(source, folder)
        return folder

    @staticmethod
    def read(folder, name):
        path = os.path.join(folder, name)
        return open(path, "rb").read() if os.path.exists(path) else None

    @staticmethod
    def parts(folder):
        return sorted(n for n in os.listdir(folder) if n.endswith(".part"))

    @staticmethod
    def start(command, folder, **options):
        # SIGINT as the default, whatever the test was started with (a
        # background job of a shell ignores it, and so would the program).
        return subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE,
                                preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL), **options)

    def complete(self, folder, program, arguments, outputs):
        """A whole run; its time and the outputs it wrote."""
        begin = time.monotonic()
        result = subprocess.run(self.command(program, arguments), cwd=folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=RUN_SECONDS)
        if result.returncode != 0:
            sys.exit("%s %s failed: %r" % (program, arguments, result.stderr[-300:]))
        return time.monotonic() - begin, {n: self.read(folder, n) for n in outputs}

    @staticmethod
    def same(found, wanted):
        """The same file; a `.sift` told apart by its date alone is the same."""
        if found is None or wanted is None:
            return found is wanted
        return ID.sub(b"", found) == ID.sub(b"", wanted)

    def plant(self, folder, earlier):
        """The earlier files, and no temporary file of a case before."""
        for n in os.listdir(folder):
            if n.endswith(".part"):
                os.remove(os.path.join(folder, n))
        for n, text in earlier.items():
            with open(os.path.join(folder, n), "wb") as f:
                f.write(text)

    # ---- a reader that goes ------------------------------------------------------

    def broken_pipe(self):
        folder = os.path.join(self.scratch, "broken_pipe")
        os.makedirs(folder)
        write_wide(folder)
        self.plant(folder, {"wide.sift": EARLIER_SIFT})
        read_end, write_end = os.pipe()
        # The smallest pipe: the first flush of the output buffer waits
        # for the reader, which takes one byte and goes.
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
        process = subprocess.Popen(self.command("quorvex", ["-f", "wide"]), cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        first = os.read(read_end, 1)
        os.close(read_end)
        err, ended = finish(process)
        problems = [] if ended else ["did not end within %d s" % RUN_SECONDS]
        if process.returncode != 1:
            problems.append("status %d, expected 1" % process.returncode)
        if err != STDOUT_FAILED:
            problems.append("standard error %r" % err[:200])
        if first != b"\n":
            problems.append("first byte %r" % first)
        if self.read(folder, "wide.sift") != EARLIER_SIFT:
            problems.append("the earlier analysis changed")
        if self.parts(folder):
            problems.append("left %s" % self.parts(folder))
        self.expect("broken_pipe", problems)

    # ---- signals at any moment -----------------------------------------------------

    def signal_at(self, name, folder, command, delay, earlier, complete):
        if hung:
            return self.expect(name, [HUNG])
        self.plant(folder, earlier)
        process = self.start(command, folder)
        time.sleep(delay)
        process.send_signal(signal.SIGTERM)
        err, ended = finish(process)
        problems = [] if ended else ["did not end within %d s of the signal" % RUN_SECONDS]
        if process.returncode not in (0, -signal.SIGTERM):
            problems.append("status %d" % process.returncode)
        if err:
            problems.append("standard error %r" % err[:200])
        for n in earlier:
            found = self.read(folder, n)
            if found != earlier[n] and not self.same(found, complete[n]):
                problems.append("%s is neither the earlier file nor the complete one" % n)
            if process.returncode == 0 and not self.same(found, complete[n]):
                problems.append("%s is not the complete one after a complete run" % n)
        if self.parts(folder):
            problems.append("left %s" % self.parts(folder))
        self.expect(name, problems)

    def caught(self, name, folder, command, signal_number, watched, earlier):
        """Signals the program while the temporary file of `watched` exists;
        False when no try caught it."""
        if hung:
            return self.expect(name, [HUNG])
        for _ in range(self.args.tries):
            self.plant(folder, earlier)
            process = self.start(command, folder)
            prefix = watched + "."
            seen = False
            while process.poll() is None and not seen:
                seen = any(n.startswith(prefix) and n.endswith(".part") for n in os.listdir(folder))
            if not seen:
                finish(process)
                continue
            process.send_signal(signal.SIGSTOP)
            os.waitpid(process.pid, os.WUNTRACED)
            if not any(n.startswith(prefix) and n.endswith(".part") for n in os.listdir(folder)):
                # Put in place between the sight and the stop.
                process.send_signal(signal.SIGCONT)
                finish(process)
                continue
            process.send_signal(signal_number)
            process.send_signal(signal.SIGCONT)
            err, ended = finish(process)
            problems = [] if ended else ["did not end within %d s of the signal" % RUN_SECONDS]
            if process.returncode != -signal_number:
                problems.append("status %d, expected %d" % (process.returncode, -signal_number))
            if err:
                problems.append("standard error %r" % err[:200])
            for n in earlier:
                if self.read(folder, n) != earlier[n]:
                    problems.append("the earlier %s changed" % n)
            if self.parts(folder):
                problems.append("left %s" % self.parts(folder))
            self.expect(name, problems)
            return
        self.expect(name, ["the temporary file of %s was never caught in %d tries" % (watched, self.args.tries)])

    def signals(self):
        source = os.path.join(self.scratch, "big")
        os.makedirs(source)
        write_big(source)
        folder = self.folder("complete", source)
        length, check_outputs = self.complete(folder, "quorvex", ["-f", "big", "-r"], ("big.sift", "big.list"))
        _, inspect_outputs = self.complete(folder, "quorvex-inspect", ["-f", "big", "-r", "-n", "1"], ("big.list",))

        check = self.command("quorvex", ["-f", "big", "-r"])
        folder = self.folder("sigterm_check", source)
        earlier = {"big.sift": EARLIER_SIFT, "big.list": EARLIER_LIST}
        for fraction in (0, 0.05, 0.1, 0.2, 0.35, 0.5, 0.7, 0.85, 0.95, 1.0, 1.1):
            self.signal_at("sigterm_check_%g" % fraction, folder, check, fraction * length, earlier, check_outputs)

        inspect = self.command("quorvex-inspect", ["-f", "big", "-r", "-n", "1"])
        folder = self.folder("caught", source)
        shutil.copy(os.path.join(self.scratch, "complete", "big.sift"), folder)
        sift = self.read(folder, "big.sift")
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal_name = signal.Signals(signal_number).name.lower()
            self.caught("caught_%s_sift" % signal_name, folder, check, signal_number, "big.sift",
                        {"big.sift": EARLIER_SIFT, "big.list": EARLIER_LIST})
            self.caught("caught_%s_list" % signal_name, folder, inspect, signal_number, "big.list",
                        {"big.sift": sift, "big.list": EARLIER_LIST})

        # Two checks of one stem at once.
        for n in range(self.args.pairs):
            folder = self.folder("same_stem_%d" % n, source)
            self.plant(folder, {"big.sift": EARLIER_SIFT})
            first = self.start(check, folder)
            time.sleep(n * length / self.args.pairs / 2)
            second = self.start(check, folder)
            problems = []
            for process in (first, second):
                err, ended = finish(process)
                if not ended:
                    problems.append("a check did not end within %d s" % RUN_SECONDS)
                elif process.returncode != 0 or err:
                    problems.append("status %d, standard error %r" % (process.returncode, err[:200]))
            for o in ("big.sift", "big.list"):
                if not self.same(self.read(folder, o), check_outputs[o]):
                    problems.append("%s is not the complete one" % o)
            result = subprocess.run(inspect, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_SECONDS)
            if result.returncode != 0 or b"150000 possible anomalies identified" not in result.stdout:
                problems.append("the inspection of the analysis: status %d, %r"
                                % (result.returncode, result.stdout[-200:]))
            if self.parts(folder):
                problems.append("left %s" % self.parts(folder))
            self.expect("same_stem_%d" % n, problems)


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap, native_only=True)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--tries", type=int, default=20)
    ap.add_argument("--pairs", type=int, default=6)
    args = ap.parse_args()
    runner = Runner(args)
    shutil.rmtree(runner.scratch, ignore_errors=True)
    os.makedirs(runner.scratch)
    runner.broken_pipe()
    runner.signals()
    return runner.finish(runner.scratch)


if __name__ == "__main__":
    sys.exit(main())
