#!/usr/bin/env bash
# Report benchmark: what the order of a long report costs beside the check.
#
#   bench/report_bench.sh [CASES ATTRIBUTES PER_MILLE] ...   (default: 600000 20 3)
#
# For each size: generates the data set (bench/make_outliers.py) in
# $BENCH_DIR (default build/bench-data), named by a hash of the generator
# and its arguments so that a changed generator or size makes a new one.
# Checks it with -c 0 (the whole data set only: no subset trees, so that the
# check is short and the report's own cost shows), once with the full report
# and once with -n 1, $BENCH_RUNS times each (default 3), keeping the
# fastest. Makes sure the -n 1 report is the start of the full one, and
# prints one line: cases, attributes, the possible anomalies, the elapsed
# and processor seconds of the full report and of -n 1, and the difference
# of the processor seconds (ordering and printing all but one block).
#
# With QUORVEX_REFERENCE set to the checker of another build, each size also
# runs that checker, its runs alternating with the checker's so that both
# meet the same load; its full report, its -n 1 report and its .list must be
# the same bytes as the checker's, and its line follows, marked "ref".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Both as absolute paths: the runs start in the data folder.
checker=$(realpath -e "${QUORVEX:-$top/build/quorvex}")
reference=${QUORVEX_REFERENCE:+$(realpath -e "$QUORVEX_REFERENCE")}
dir=${BENCH_DIR:-$top/build/bench-data}
runs=${BENCH_RUNS:-3}
mkdir -p "$dir"
[ $# -eq 0 ] && set -- 600000 20 3
printf '%8s %5s %9s %8s %8s %8s %8s %9s\n' cases atts anomalies "full s" "full cpu" "-n1 s" "-n1 cpu" "order cpu"
while [ $# -gt 0 ]; do
  cases=$1; atts=${2:-20}; per_mille=${3:-3}; shift; shift || true; shift || true
  key=$( (cat "$top/bench/make_outliers.py"; echo "$cases $atts $per_mille") | sha1sum | cut -c1-12)
  stem=o${cases}x${atts}-$key
  ( cd "$dir"
    # .data comes last: a data set whose writing was cut short is made again.
    if [ ! -f $stem.data ]; then
      python3 "$top/bench/make_outliers.py" $stem.part "$cases" "$atts" "$per_mille"
      mv $stem.part.names $stem.names
      mv $stem.part.data $stem.data
    fi
    run() {  # label program options...: one more line of times in $stem.label.times
      local label=$1 program=$2; shift 2
      /usr/bin/time -f "%e %U %S" -a -o $stem.$label.times "$program" -f $stem -s -r -c 0 "$@" > $stem.$label.out
      cp $stem.list $stem.$label.list
      sed -n '/^[0-9]* possible anomal/,$p' $stem.$label.out | grep -v '^Time:' > $stem.$label.cmp
    }
    labels="full one"
    [ -n "$reference" ] && labels="ref-full ref-one $labels"
    for label in $labels; do rm -f $stem.$label.times; done
    for _ in $(seq "$runs"); do
      [ -n "$reference" ] && run ref-full "$reference"
      run full "$checker"
      [ -n "$reference" ] && run ref-one "$reference" -n 1
      run one "$checker" -n 1
    done
    prefix() {  # one-label full-label: the -n 1 report is the full one's start
      python3 -c 'import sys; a, b = (open(p).read() for p in sys.argv[1:]); sys.exit(not b.startswith(a.rstrip("\n")))' \
        $stem.$1.cmp $stem.$2.cmp
    }
    prefix one full || { echo "$stem: the -n 1 report is not the start of the full one"; exit 1; }
    fastest() {  # label: elapsed and processor seconds of its run of least processor time
      awk '{ p = $2 + $3; if (NR == 1 || p < best) { best = p; e = $1 } } END { print e, best }' $stem.$1.times
    }
    line() {  # full-label one-label mark
      local count
      count=$(sed -n 's/^\([0-9]*\) possible anomal.*/\1/p' $stem.$1.cmp)
      read -r e1 p1 <<< "$(fastest $1)"
      read -r e2 p2 <<< "$(fastest $2)"
      awk -v c="$cases" -v a="$atts" -v n="$count" -v e1="$e1" -v p1="$p1" -v e2="$e2" -v p2="$p2" -v mark="$3" \
          'BEGIN { printf "%8d %5d %9d %8.2f %8.2f %8.2f %8.2f %9.2f%s\n", c, a, n, e1, p1, e2, p2, p1 - p2, mark }'
    }
    line full one ""
    if [ -n "$reference" ]; then
      for pair in "ref-full full" "ref-one one"; do
        read -r theirs ours <<< "$pair"
        cmp -s $stem.$theirs.cmp $stem.$ours.cmp && cmp -s $stem.$theirs.list $stem.$ours.list ||
          { echo "$stem: the reference's $ours report or .list differs"; exit 1; }
      done
      line ref-full ref-one "  ref"
    fi
  )
done
