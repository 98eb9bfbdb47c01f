#!/usr/bin/env bash
# Check benchmark on generated data with planted conditional anomalies.
#
#   bench/check_bench.sh [CASES [ATTRIBUTES]] ...   (default: 100000 20)
#
# For each size: generates the data set (bench/make_dataset.py) in
# $BENCH_DIR (default /tmp/quorvex-bench), runs the checker with one worker
# (taskset -c 0) and with all workers, checks that both write the same
# report and .list, and prints one line: cases, attributes, seconds with 1
# and with all workers, the speed-up, cases per second (all workers), peak
# memory and the recall of the planted anomalies (share of them in .list).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
checker=${QUORVEX:-$top/build/quorvex}
dir=${BENCH_DIR:-/tmp/quorvex-bench}
mkdir -p "$dir"
[ $# -eq 0 ] && set -- 100000 20
printf '%9s %5s %9s %9s %8s %10s %9s %7s\n' cases atts "1 worker" "all" speedup "cases/s" "peak MB" recall
while [ $# -gt 0 ]; do
  cases=$1; atts=${2:-20}; shift; [ $# -gt 0 ] && shift
  stem=g${cases}x${atts}
  ( cd "$dir"
    [ -f $stem.data ] || python3 "$top/bench/make_dataset.py" $stem "$cases" "$atts"
    run() {  # label taskset-prefix...
      local label=$1; shift
      /usr/bin/time -f "%e %M" -o $stem.$label.time "$@" "$checker" -f $stem -s -r > $stem.$label.out
      cp $stem.list $stem.$label.list
    }
    run one taskset -c 0
    run all
    grep -v -e '^Quorvex' -e '^Time:' $stem.one.out > $stem.one.cmp
    grep -v -e '^Quorvex' -e '^Time:' $stem.all.out > $stem.all.cmp
    cmp -s $stem.one.cmp $stem.all.cmp && cmp -s $stem.one.list $stem.all.list ||
      { echo "$stem: 1 worker and all workers differ"; exit 1; }
    read -r t1 m1 < $stem.one.time
    read -r tn mn < $stem.all.time
    python3 - "$cases" "$atts" "$t1" "$tn" "$m1" "$mn" $stem.truth $stem.all.list <<'PY'
import sys
cases, atts, t1, tn, m1, mn = int(sys.argv[1]), int(sys.argv[2]), *map(float, sys.argv[3:7])
truth = {int(l) for l in open(sys.argv[7]) if l.strip()}
found = {int(l) for l in open(sys.argv[8]) if l.strip()}
recall = len(truth & found) / len(truth) if truth else 1.0
print("%9d %5d %9.1f %9.1f %8.2f %10.0f %9.0f %6.0f%%" % (cases, atts, t1, tn, t1 / tn, cases / tn,
      max(m1, mn) / 1024, 100 * recall))
PY
  )
done
