#!/usr/bin/env python3
"""Runs a program once for every allocation of a whole run, failing that
allocation and every later one (the preloaded injector of this folder), and
checks how each run ends.

A run first goes through without a failure: its allocation count T, its
standard output and its files are the reference. Then, for N = 1..T (every N
up to --bound, then every --stride-th), the run is repeated from the same
starting files with allocation N failing, and must end one of two ways:

  - message 8: exit status 1, standard output a prefix of the reference's
    followed by "\\n*** unable to allocate sufficient memory\\n" (the output
    so far intact, the message last), nothing on standard error; a prefix
    that stops inside a line gets the line end first, so the message
    stands on its own line;
  - complete: exit status 0 with exactly the reference's output and files.
    With several workers a run's own count can fall short of the
    reference's (a worker's analysis text grows with the tasks it happened
    to run), and an N beyond it fails nothing. A run that completes although
    its allocation N failed would be one where the C library itself got over
    the failure (a stream whose buffer cannot be allocated works unbuffered);
    both are counted and shown.

Never a signal, never another status. The files left behind:
  - a check starts with an earlier analysis in <stem>.sift (a marker text):
    afterwards it is that marker untouched (the run ended before it opened
    the analysis), absent (it ended while writing it), or the reference's
    complete analysis; never anything else. With one worker the runs are
    repeatable, and these three states must follow one another in N: a run
    that ends earlier never deletes what a later one leaves;
  - an inspection never changes <stem>.sift;
  - <stem>.list is absent or the reference's;
  - <stem>.tmp (a check's progress) is absent or, with one worker, the
    reference's first lines: it shows how far the run got.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import programs  # noqa: E402
import run_fixture  # noqa: E402

MESSAGE_8 = b"\n*** unable to allocate sufficient memory\n"
MARKER = b"an earlier analysis\n"


# The fixtures' masks of the banner date, the time line and the analysis id
# (not their normalise, which also collapses the progress bars of .tmp).
def normalise(data):
    data = run_fixture.BANNER_DATE.sub(rb"\1<date>\n", data)
    data = run_fixture.TIME_LINE.sub(b"Time: <t> secs", data)
    return run_fixture.SIFT_ID.sub(rb'\1<date>"', data)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def files_of(folder):
    return {n: read(os.path.join(folder, n)) for n in os.listdir(folder)}


def generate(stem, count):
    """A data set large enough for the pool's jobs (a sort of 8192 cases or
    more is split among the workers): y follows x within each group g, with
    one planted anomaly; the same count always writes the same bytes."""
    state = 12345
    def below(n):
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return state % n
    with open(stem + ".names", "w") as f:
        f.write("y.\n\ng: a, b, c.\nx: continuous.\ny: continuous.\n")
    with open(stem + ".data", "w") as f:
        for i in range(count):
            g = below(3)
            x = below(1000)
            y = 2 * x + 500 * g + below(60)
            if i == count // 3:
                y = 9000
            f.write("%s,%d.%d,%d.%d\n" % ("abc"[g], x // 10, x % 10, y // 10, y % 10))


class Sweep:
    def __init__(self, args):
        self.args = args
        self.scratch = os.path.abspath(args.scratch)
        self.pristine = os.path.join(self.scratch, "pristine")
        self.program = programs.command(args, args.program)
        self.stem = args.stem
        self.inspection = args.program == "quorvex-inspect"
        self.cpus = sorted(os.sched_getaffinity(0))

    def prepare(self):
        shutil.rmtree(self.scratch, ignore_errors=True)
        os.makedirs(self.pristine)
        if self.args.generate:
            generate(os.path.join(self.pristine, self.stem), self.args.generate)
        else:
            source = os.path.abspath(self.args.data)
            for suffix in (".names", ".data", ".test"):
                path = os.path.join(source, self.stem + suffix)
                if os.path.exists(path):
                    shutil.copy(path, self.pristine)
        if self.inspection:
            # The analysis of the data set's own check, applied to its cases.
            checker = programs.command(self.args, "quorvex")
            subprocess.run(checker + ["-f", self.stem], cwd=self.pristine, stdout=subprocess.DEVNULL, check=True)
            shutil.copy(os.path.join(self.pristine, self.stem + ".data"),
                        os.path.join(self.pristine, self.stem + ".cases"))
            os.remove(os.path.join(self.pristine, self.stem + ".tmp"))
        else:
            with open(os.path.join(self.pristine, self.stem + ".sift"), "wb") as f:
                f.write(MARKER)
        self.start_files = files_of(self.pristine)

    def run(self, name, fail_from, cpu=None):
        folder = os.path.join(self.scratch, name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(self.pristine, folder)
        env = dict(os.environ)
        env["LD_PRELOAD"] = os.path.abspath(self.args.shim)
        env["QUORVEX_FAIL_ALLOCATION"] = str(fail_from)
        env["QUORVEX_ALLOCATION_COUNT"] = os.path.join(self.scratch, name + ".count")
        command = self.program + ["-f", self.stem] + self.args.options
        # One processor as taskset -c gives it (taskset itself would get the
        # injector too).
        one = {cpu if cpu is not None else self.cpus[0]}
        pin = (lambda: os.sched_setaffinity(0, one)) if self.args.one_cpu else None
        result = subprocess.run(command, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, timeout=300, preexec_fn=pin)
        files = files_of(folder)
        count = read(env["QUORVEX_ALLOCATION_COUNT"])
        shutil.rmtree(folder, ignore_errors=True)
        return result.returncode, result.stdout, result.stderr, files, count

    def reference(self):
        status, out, err, files, count = self.run("reference", 0)
        if status != 0 or err or count is None:
            sys.exit("the run without a failure did not complete: status %d, %r" % (status, err[:300]))
        self.total = int(count)
        self.out = normalise(out)
        self.files = {n: normalise(d) for n, d in files.items()}

    def sift_state(self, files):
        """0: the earlier analysis untouched, 1: none, 2: the complete new one."""
        sift = files.get(self.stem + ".sift")
        if sift is None:
            return 1
        if sift == MARKER:
            return 0
        if normalise(sift) == self.files.get(self.stem + ".sift"):
            return 2
        return -1

    def is_reference_prefix(self, before):
        """The output before message 8 is the reference's so far, or that
        cut inside a line with the line end message 8 writes first."""
        if self.out.startswith(before):
            return True
        cut = before[:-1]
        return before.endswith(b"\n") and self.out.startswith(cut) and not self.out[len(cut):].startswith(b"\n")

    def check(self, n, status, out, err, files):
        problems = []
        if status < 0:
            return ["ended by signal %d" % -status], None
        if err:
            problems.append("standard error: %r" % err[:200])
        out = normalise(out)
        if status == 0:
            if out != self.out:
                problems.append("completed with another output")
            for name in set(files) | set(self.files):
                if name.endswith(".tmp") and not self.args.one_cpu:
                    continue  # its bar lines follow the workers' timing
                if normalise(files.get(name) or b"") != self.files.get(name, b"") or (name in files) != (
                        name in self.files):
                    problems.append("completed with another %s" % name)
        elif status == 1:
            if not out.endswith(MESSAGE_8):
                problems.append("status 1 without message 8 last: %r" % out[-160:])
            elif not self.is_reference_prefix(out[: -len(MESSAGE_8)]):
                problems.append("the output before message 8 is not the reference's")
        else:
            problems.append("exit status %d" % status)
        if status == 1:
            for name, data in files.items():
                if name in self.start_files and name != self.stem + ".sift":
                    if data != self.start_files[name]:
                        problems.append("changed the input %s" % name)
                elif name == self.stem + ".list":
                    if normalise(data) != self.files.get(name):
                        problems.append("left a partial .list")
                elif name == self.stem + ".tmp":
                    reference = self.files.get(name, b"")
                    if self.args.one_cpu and not reference.startswith(data):
                        problems.append("left a .tmp that is not the reference's first lines")
                elif name != self.stem + ".sift":
                    problems.append("left %s" % name)
        state = None
        if self.inspection:
            if files.get(self.stem + ".sift") != self.start_files[self.stem + ".sift"]:
                problems.append("an inspection changed the .sift")
        else:
            state = self.sift_state(files)
            if state < 0:
                problems.append("left a partial .sift")
        return problems, state

    def points(self):
        bound = min(self.total, self.args.bound)
        points = list(range(1, bound + 1))
        points += list(range(bound + self.args.stride, self.total + 1, self.args.stride))
        if points[-1] != self.total:
            points.append(self.total)
        return points


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--shim", required=True)
    # Native only: nothing can be preloaded into a program under Wine.
    programs.add_options(ap, native_only=True)
    ap.add_argument("--program", required=True, choices=("quorvex", "quorvex-inspect"))
    ap.add_argument("--data", help="folder holding the data set")
    ap.add_argument("--generate", type=int, default=0, help="a generated data set of this many cases")
    ap.add_argument("--stem", required=True)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--one-cpu", action="store_true", help="each run on one processor (one worker)")
    ap.add_argument("--bound", type=int, default=1 << 30, help="every N up to this one")
    ap.add_argument("--stride", type=int, default=1, help="then every stride-th N")
    ap.add_argument("options", nargs="*", help="further options of the program")
    args = ap.parse_args()

    sweep = Sweep(args)
    sweep.prepare()
    sweep.reference()
    points = sweep.points()
    cpus = list(sweep.cpus)

    def one(index_and_n):
        index, n = index_and_n
        cpu = cpus[index % len(cpus)]
        return n, sweep.run("n%d" % n, n, cpu)

    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(cpus)) as pool:
        for n, result in pool.map(one, enumerate(points)):
            results[n] = result

    failures = 0
    ended = completed = recovered = 0
    last_state, last_state_n = 0, 0
    for n in points:
        status, out, err, files, count = results[n]
        problems, state = sweep.check(n, status, out, err, files)
        if status == 0 and count is not None and int(count) >= n:
            recovered += 1
        if args.one_cpu and state is not None and state >= 0:
            if state < last_state:
                problems.append("the .sift state %d follows state %d of allocation %d" % (state, last_state, last_state_n))
            last_state, last_state_n = state, n
        if status == 0:
            completed += 1
        elif status == 1:
            ended += 1
        if problems:
            failures += 1
            if failures <= 20:
                print("FAIL allocation %d of %d: %s" % (n, sweep.total, "; ".join(problems)))
    if ended == 0:
        # Every run completing means that nothing was made to fail.
        failures += 1
        print("FAIL no run ended with message 8: no allocation was made to fail")
    shutil.rmtree(sweep.scratch, ignore_errors=True)
    print("%s -f %s %s%s: %d allocations, %d runs: %d ended with message 8, %d completed unchanged "
          "(%d of them beyond their own count)" %
          (args.program, args.stem, " ".join(args.options), " (one worker)" if args.one_cpu else "",
           sweep.total, len(points), ended, completed, completed - recovered))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
