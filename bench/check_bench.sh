#!/usr/bin/env bash
# Check benchmark on generated data with planted conditional anomalies.
#
#   bench/check_bench.sh [CASES [ATTRIBUTES]] ...   (default: 100000 20)
#
# For each size: generates the data set (bench/make_dataset.py) in
# $BENCH_DIR (default build/bench-data in this clone) unless it is there,
# runs the checker with one worker (taskset -c 0) and with all workers,
# checks that both write the same report and .list, and prints one line:
# cases, attributes, seconds with 1 and with all workers, the speed-up,
# cases per second (all workers), peak memory and the recall of the planted
# anomalies (share of them in .list).
#
# With QUORVEX_REFERENCE set to the checker of another build, each size also
# runs that checker, its runs alternating with the checker's (reference one
# worker, checker one worker, reference all, checker all) so that both meet
# the same load; its report and .list must be the same, and its line follows
# the checker's, marked "ref".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Both as absolute paths: the runs start in the data folder.
checker=$(realpath -e "${QUORVEX:-$top/build/quorvex}")
reference=${QUORVEX_REFERENCE:+$(realpath -e "$QUORVEX_REFERENCE")}
# In this clone's build folder, not one shared by every clone of the
# machine: two clones benchmarking at once would write each other's outputs.
dir=${BENCH_DIR:-$top/build/bench-data}
# A data set is named by its parameters and the generator's digest, so that
# a changed generator or parameter makes a new one instead of reusing stale
# data; it is reused only once its generator has ended well (the .made mark).
generator=$(sha256sum "$top/bench/make_dataset.py" | cut -c1-12)
mkdir -p "$dir"
[ $# -eq 0 ] && set -- 100000 20
printf '%9s %5s %9s %9s %8s %10s %9s %7s\n' cases atts "1 worker" "all" speedup "cases/s" "peak MB" recall
while [ $# -gt 0 ]; do
  cases=$1; atts=${2:-20}; shift; [ $# -gt 0 ] && shift
  stem=g${cases}x${atts}-$generator
  ( cd "$dir"
    if [ ! -f $stem.made ]; then
      python3 "$top/bench/make_dataset.py" $stem "$cases" "$atts"
      : > $stem.made
    fi
    run() {  # label program taskset-prefix...
      local label=$1 program=$2; shift 2
      /usr/bin/time -f "%e %M" -o $stem.$label.time "$@" "$program" -f $stem -s -r > $stem.$label.out
      cp $stem.list $stem.$label.list
      grep -v -e '^Quorvex' -e '^Time:' $stem.$label.out > $stem.$label.cmp
    }
    same() {  # label label
      cmp -s $stem.$1.cmp $stem.$2.cmp && cmp -s $stem.$1.list $stem.$2.list
    }
    line() {  # one-label all-label mark
      read -r t1 m1 < $stem.$1.time
      read -r tn mn < $stem.$2.time
      python3 - "$cases" "$atts" "$t1" "$tn" "$m1" "$mn" $stem.truth $stem.$2.list "$3" <<'PY'
import sys
cases, atts, t1, tn, m1, mn = int(sys.argv[1]), int(sys.argv[2]), *map(float, sys.argv[3:7])
truth = {int(l) for l in open(sys.argv[7]) if l.strip()}
found = {int(l) for l in open(sys.argv[8]) if l.strip()}
recall = len(truth & found) / len(truth) if truth else 1.0
print("%9d %5d %9.1f %9.1f %8.2f %10.0f %9.0f %6.0f%%%s" % (cases, atts, t1, tn, t1 / tn, cases / tn,
      max(m1, mn) / 1024, 100 * recall, sys.argv[9]))
PY
    }
    [ -n "$reference" ] && run ref-one "$reference" taskset -c 0
    run one "$checker" taskset -c 0
    [ -n "$reference" ] && run ref-all "$reference"
    run all "$checker"
    same one all || { echo "$stem: 1 worker and all workers differ"; exit 1; }
    line one all ""
    if [ -n "$reference" ]; then
      same ref-one all && same ref-all all || { echo "$stem: the reference differs"; exit 1; }
      line ref-one ref-all "  ref"
    fi
  )
done
