#!/usr/bin/env python3
"""The check under limits on its address space (ulimit -v), with all its
workers: the address space a check needs grows with its data, not with the
number of its workers, so a small data set checks completely under every
limit from 128 MB to 1 GB, in steps of 32 MB, and each run gives the same
report and .sift as the run without a limit.

The data set is bench/make_dataset.py's, 2,000 cases of 9 attributes (a
few MB at its peak). Before the workers shared one heap, each of them that
met another at the allocator got an arena of its own, reserving 64 MB of
address space, and such checks ended with message 8 under some of these
limits and not others, depending on the processor count.

With fewer than two processors there is one worker, and the test reports
itself skipped (77).

Usage: address_space.py --bin BUILD --source TOP --scratch DIR
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))
import programs  # noqa: E402
import run_fixture  # noqa: E402

MB = 1 << 20
SKIPPED = 77
LIMITS = range(128 * MB, 1024 * MB + 1, 32 * MB)


def check(checker, folder, limit):
    def set_limit():
        if limit:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    status, out, err = programs.run(checker + ["-f", "set", "-r"], folder, os.path.join(folder, "run.stdout"),
                                    os.path.join(folder, "run.stderr"), timeout=300, preexec_fn=set_limit)
    outputs = {"stdout": out}
    for suffix in (".sift", ".list"):
        with open(os.path.join(folder, "set" + suffix), "rb") as f:
            outputs[suffix] = f.read()
    return status, err, {n: run_fixture.normalise(n, d) for n, d in outputs.items()}


def main():
    ap = argparse.ArgumentParser()
    # Native only: neither Windows nor Wine has the limit.
    programs.add_options(ap, native_only=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--scratch", required=True)
    args = ap.parse_args()
    workers = min(len(os.sched_getaffinity(0)), 8)
    if workers < 2:
        # One worker never had an arena of its own to reserve.
        print("one processor: nothing to compare; skipped")
        return SKIPPED
    checker = programs.command(args, "quorvex")
    folder = os.path.abspath(args.scratch)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run([sys.executable, os.path.join(args.source, "bench", "make_dataset.py"),
                    os.path.join(folder, "set"), "2000", "9", "1"], check=True)
    status, err, reference = check(checker, folder, 0)
    if status != 0 or err or b"possible anomal" not in reference["stdout"]:
        print("the check without a limit failed: status %d\n%s" % (status, err.decode(errors="replace")))
        return 1
    failures = 0
    for limit in LIMITS:
        status, err, outputs = check(checker, folder, limit)
        if status != 0 or err or outputs != reference:
            failures += 1
            print("FAIL %d MB: status %d, %s" % (limit // MB, status,
                  "outputs differ" if outputs != reference else "outputs as without a limit"))
            print(outputs["stdout"].decode(errors="replace")[-300:])
    print("%d of %d limits gave the complete check (%d workers)" % (len(LIMITS) - failures, len(LIMITS), workers))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
