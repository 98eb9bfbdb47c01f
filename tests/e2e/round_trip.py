#!/usr/bin/env python3
"""Round trip of a saved analysis: the inspector must find on a data set's
own cases what the check found.

For each data set (a .names and a .data, no .test) the runner, in a fresh
scratch folder,
  1. runs `quorvex -f <stem> -r [options]`, which saves <stem>.sift and
     <stem>.list;
  2. copies <stem>.data byte for byte to <stem>.cases;
  3. runs `quorvex-inspect -f <stem> -r`;
  4. compares the two reports from the count line to the line before
     "Time:", and the two .list files: they must be equal byte for byte.

The saved statistics have the precision their record formats give them
("%g": six significant digits for means, SDs and fractions; "%.8g" for
limits; "%.5f" for discrete scores), so a score or a comparison that falls
within that rounding can make the two differ. Seen on larger generated sets
(bench:20000:12:5 shows both): two discrete blocks whose ratios differ only
past the fifth decimal print in another order, and where two tests give a
case the same weighted score, the check decides with its unrounded ratio
against the stored float score (so the later test may win) while the
inspector compares the two saved scores and keeps the earlier. None of the
data sets run here comes that close; a difference fails the test and must
be explained.

With --planted, the generated data set is also inspected with new cases:
every case of .data again, followed by copies of unflagged cases whose
value of one attribute was moved far past what its saved tests allow. Every
planted case must be reported with that attribute, and the copies of the
training cases must be reported exactly as in the check.

Usage: round_trip.py --bin BUILD [--exe-suffix .exe] [--emulator WORD...]
                     --scratch DIR [--planted] DATASET...
where DATASET is path/to/stem (its .names and .data beside it), optionally
followed by ":" and checker options separated by commas (stem:-c,2), or
"generated:<seed>:<cases>" for a data set this script writes.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys

import programs

COUNT_LINE = re.compile(rb"\n\d+ possible anomal(?:y|ies) identified\n")
BLOCK_HEAD = re.compile(rb"^case (\d+): \(label ([^)]*)\)  \[[0-9.]+\]\n\t(\S+) = ", re.M)


def run(command, cwd):
    """Its exit status and its output, standard error after standard output."""
    out_path = os.path.join(cwd, "run.stdout")
    code, text, _ = programs.run(command, cwd, out_path)
    os.remove(out_path)
    return code, text.replace(b"\r\n", b"\n")


def report_part(text):
    """The report from its count line up to the elapsed-time line."""
    m = COUNT_LINE.search(text)
    if not m:
        return None
    end = text.find(b"\n\nTime: ", m.start())
    return text[m.start():end if end >= 0 else len(text)]


def read_file(path):
    with open(path, "rb") as f:
        return f.read().replace(b"\r\n", b"\n")


# ---- the generated data set -------------------------------------------------

GROUPS = ["g%d" % i for i in range(1, 9)]


def generated_names():
    return (
        "y.   | every attribute is checked; y depends on grp\n\n"
        "id:     label.\n"
        "grp:    " + ", ".join(GROUPS) + ".\n"
        "size:   [ordered] small, medium, large.\n"
        "flag:   yes, no.\n"
        "x:      continuous.\n"
        "y:      continuous.\n"
        "cost:   continuous.\n"
        "kind:   discrete 6.\n"
        "when:   timestamp.\n"
        "hour:   time.\n"
        "day:    date.\n"
        "note:   ignore.\n"
        "ratio := y / x.\n"
        "high := x > 56.\n")


def generated_cases(seed, count):
    """Rows of the generated data set, with a few anomalies of its own."""
    rng = random.Random(seed)
    rows = []
    for i in range(count):
        g = rng.randrange(len(GROUPS))
        size = rng.choice(["small", "medium", "large"])
        flag = "yes" if rng.random() < 0.7 else "no"
        x = round(rng.gauss(50, 4), 2)
        y = round(10 * (g + 1) + rng.gauss(0, 1.5) + (3 if size == "large" else 0), 2)
        cost = round(rng.lognormvariate(3, 0.5), 2)
        kind = rng.choice(["k1", "k2", "k3", "k4"]) if flag == "yes" else "k5"
        when = "2025/%02d/%02d %02d:%02d:00" % (rng.randint(1, 12), rng.randint(1, 28),
                                                  rng.randint(0, 23), rng.randint(0, 59))
        hour = "%02d:%02d:%02d" % (rng.randint(8, 17), rng.randint(0, 59), rng.randint(0, 59))
        day = "2024-%02d-%02d" % (rng.randint(1, 12), rng.randint(1, 28))
        row = ["C%05d" % (i + 1), GROUPS[g], size, flag, str(x), str(y), str(cost), kind, when,
               hour, day, "n%d" % (i % 7)]
        r = rng.random()
        if r < 0.01:
            row[rng.choice([2, 4, 5, 6, 7])] = "?"
        elif r < 0.02:
            row[rng.choice([1, 4, 6])] = "N/A"
        rows.append(row)
    # Anomalies of the training data: a y of another group, a cost far out,
    # a kind that does not go with its flag.
    for k in range(3):
        i = rng.randrange(count)
        if rows[i][5] not in ("?", "N/A") and rows[i][1] != "N/A":
            rows[i][5] = str(round(float(rows[i][5]) + 35, 2))
    rows[rng.randrange(count)][6] = "4000"
    i = rng.randrange(count)
    rows[i][3], rows[i][7] = "no", "k2"
    return rows


def write_rows(path, rows):
    with open(path, "w", newline="\n") as f:
        for r in rows:
            f.write(",".join(r) + "\n")


# ---- one data set ---------------------------------------------------------------

def check_and_inspect(args, scratch, stem, options):
    problems = []
    checker = programs.command(args, "quorvex")
    inspector = programs.command(args, "quorvex-inspect")
    code, check_out = run(checker + ["-f", stem, "-r"] + options, scratch)
    if code != 0:
        return ["checker exit status %d:\n%s" % (code, check_out.decode("latin-1"))], None, None
    shutil.copyfile(os.path.join(scratch, stem + ".data"), os.path.join(scratch, stem + ".cases"))
    check_list = read_file(os.path.join(scratch, stem + ".list"))
    os.remove(os.path.join(scratch, stem + ".list"))
    code, inspect_out = run(inspector + ["-f", stem, "-r"], scratch)
    if code != 0:
        return ["inspector exit status %d:\n%s" % (code, inspect_out.decode("latin-1"))], None, None
    expected = report_part(check_out)
    actual = report_part(inspect_out)
    if expected is None or actual is None:
        problems.append("no count line in a report")
    elif expected != actual:
        import difflib
        diff = difflib.unified_diff(expected.decode("latin-1").splitlines(True),
                                    actual.decode("latin-1").splitlines(True), "check", "inspection")
        problems.append("reports differ:\n" + "".join(diff))
    inspect_list = read_file(os.path.join(scratch, stem + ".list"))
    if inspect_list != check_list:
        problems.append("case lists differ:\n%r\n%r" % (check_list[:300], inspect_list[:300]))
    return problems, expected, actual


def plant(args, scratch, stem, rows, check_report):
    """Inspects the training cases followed by planted ones."""
    flagged = set(int(m.group(1)) for m in BLOCK_HEAD.finditer(check_report))
    rng = random.Random(7)
    planted = {}
    candidates = [i for i in range(len(rows)) if i + 1 not in flagged
                  and all(rows[i][c] not in ("?", "N/A") for c in range(len(rows[i])))]
    new_rows = [list(r) for r in rows]
    # Far past every saved test of the attribute: the cost of a thousand
    # typical costs, and a y with the digits of another group's mean.
    for n, (column, value) in enumerate([(6, "90000"), (5, "900"), (6, "85000"), (5, "-700")]):
        row = list(rows[rng.choice(candidates)])
        row[0] = "P%03d" % (n + 1)
        row[column] = value
        new_rows.append(row)
        # ratio is y / x: a planted y makes it unusual too.
        planted[row[0]] = ("y", "ratio") if column == 5 else ("cost",)
    write_rows(os.path.join(scratch, stem + ".cases"), new_rows)
    code, out = run(programs.command(args, "quorvex-inspect") + ["-f", stem], scratch)
    if code != 0:
        return ["planted inspection exit status %d" % code]
    report = report_part(out)
    problems = []
    found = {m.group(2).decode(): m.group(3).decode() for m in BLOCK_HEAD.finditer(report)}
    for label, att in sorted(planted.items()):
        if found.get(label) not in att:
            problems.append("planted case %s (%s) reported as %r" % (label, att, found.get(label)))
    # The training cases keep their own results: the blocks of the check
    # come first (the planted cases score lower, so they are removed first).
    training = [b for b in re.split(rb"\n(?=case )", check_report)[1:]]
    inspected = [b for b in re.split(rb"\n(?=case )", report)[1:]
                 if not re.match(rb"case \d+: \(label P", b)]
    if training != inspected:
        problems.append("the training cases are not reported as in the check")
    return problems


def main():
    ap = argparse.ArgumentParser()
    programs.add_options(ap)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--planted", action="store_true")
    ap.add_argument("datasets", nargs="+")
    args = ap.parse_args()

    failures = 0
    for dataset in args.datasets:
        rows = None
        if dataset.startswith("generated:"):
            _, seed, count = dataset.split(":")
            stem, options = "generated", []
            scratch = os.path.join(os.path.abspath(args.scratch), "generated-" + seed)
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
            with open(os.path.join(scratch, stem + ".names"), "w", newline="\n") as f:
                f.write(generated_names())
            rows = generated_cases(int(seed), int(count))
            write_rows(os.path.join(scratch, stem + ".data"), rows)
        elif dataset.startswith("bench:"):
            _, count, atts, seed = dataset.split(":")
            stem, options = "bench", []
            scratch = os.path.join(os.path.abspath(args.scratch), "bench-" + "-".join((count, atts, seed)))
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
            maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "make_dataset.py")
            subprocess.run([sys.executable, maker, stem, count, atts, seed], cwd=scratch, check=True)
        else:
            path, _, opts = dataset.partition(":")
            options = [o for o in opts.split(",") if o]
            stem = os.path.basename(path)
            scratch = os.path.join(os.path.abspath(args.scratch), stem + "".join(options))
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
            for suffix in (".names", ".data"):
                shutil.copyfile(path + suffix, os.path.join(scratch, stem + suffix))
        problems, check_report, _ = check_and_inspect(args, scratch, stem, options)
        if not problems and rows is not None and args.planted:
            problems = plant(args, scratch, stem, rows, check_report)
        count = len(re.findall(rb"\ncase \d+:", check_report)) if check_report else 0
        if problems:
            failures += 1
            print("FAIL %s: %s" % (dataset, "\n".join(problems)))
        else:
            print("ok   %s (%d possible anomalies)" % (dataset, count))
    print("%d of %d data sets passed" % (len(args.datasets) - failures, len(args.datasets)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
