#!/usr/bin/env bash
# Check benchmark on data sets with long value lists.
#
#   bench/high_cardinality_bench.sh [CASES VALUES] ...
#       (default: 50000 5000 50000 12000 100000 50000)
#
# For each size: generates the data set (bench/make_high_cardinality.py) in
# $BENCH_DIR (default build/bench-data in this clone) unless it is there,
# runs the checker with all workers and with one (taskset -c 0), checks
# that both write the same report, .sift and .list, and prints one line:
# cases, values, then seconds and peak memory with all workers and with one.
#
# With QUORVEX_REFERENCE set to the checker of another build, that checker
# runs on the same data set (all workers) right before the checker, so both
# meet the same load; its report, .sift and .list must be the same bytes,
# and its seconds and peak memory follow on the line (or its exit status
# when it fails). QUORVEX_REFERENCE_LIMIT_KB, when set, limits the virtual
# memory of the reference's runs (ulimit -v), for a build that would reserve
# more than the machine has.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Both as absolute paths: the runs start in the data folder.
checker=$(realpath -e "${QUORVEX:-$top/build/quorvex}")
reference=${QUORVEX_REFERENCE:+$(realpath -e "$QUORVEX_REFERENCE")}
limit=${QUORVEX_REFERENCE_LIMIT_KB:-}
# In this clone's build folder, not one shared by every clone of the
# machine: two clones benchmarking at once would write each other's outputs.
dir=${BENCH_DIR:-$top/build/bench-data}
# A data set is named by its parameters and the generator's digest, so that
# a changed generator or parameter makes a new one instead of reusing stale
# data; it is reused only once its generator has ended well (the .made mark).
generator=$(sha256sum "$top/bench/make_high_cardinality.py" | cut -c1-12)
mkdir -p "$dir"
[ $# -eq 0 ] && set -- 50000 5000 50000 12000 100000 50000
printf '%8s %7s %8s %8s %8s %8s' cases values "all s" "all MB" "one s" "one MB"
[ -n "$reference" ] && printf ' %8s %8s' "ref s" "ref MB"
printf '\n'
while [ $# -gt 0 ]; do
  cases=$1; values=${2:-5000}; shift; [ $# -gt 0 ] && shift
  stem=hc${cases}x${values}-$generator
  ( cd "$dir"
    if [ ! -f $stem.made ]; then
      python3 "$top/bench/make_high_cardinality.py" $stem "$cases" "$values"
      : > $stem.made
    fi
    run() {  # label command...: time, peak memory and the outputs kept as $stem.label.*
      local label=$1; shift
      rm -f $stem.sift $stem.list
      local status=0
      /usr/bin/time -f "%e %M" -o $stem.$label.time "$@" -f $stem -r > $stem.$label.out || status=$?
      grep -v -e '^Quorvex' -e '^Time:' $stem.$label.out > $stem.$label.cmp || true
      sed -E 's/^(id="Quorvex [^ ]+ )[0-9]+-[0-9][0-9]-[0-9][0-9]"/\1"/' $stem.sift > $stem.$label.sift 2>/dev/null || true
      cp $stem.list $stem.$label.list 2>/dev/null || : > $stem.$label.list
      return $status
    }
    same() {  # label label
      cmp -s $stem.$1.cmp $stem.$2.cmp && cmp -s $stem.$1.sift $stem.$2.sift && cmp -s $stem.$1.list $stem.$2.list
    }
    figures() {  # label: seconds and MB
      read -r t m < $stem.$1.time
      awk -v t="$t" -v m="$m" 'BEGIN { printf " %8.1f %8.0f", t, m / 1024 }'
    }
    ref_status=0
    if [ -n "$reference" ]; then
      if [ -n "$limit" ]; then
        ( ulimit -v "$limit"; run ref "$reference" ) || ref_status=$?
      else
        run ref "$reference" || ref_status=$?
      fi
    fi
    run all "$checker"
    run one taskset -c 0 "$checker"
    same all one || { echo "$stem: 1 worker and all workers differ"; exit 1; }
    printf '%8d %7d' "$cases" "$values"
    figures all
    figures one
    if [ -n "$reference" ]; then
      if [ $ref_status -ne 0 ]; then
        printf '   reference: exit status %d' $ref_status
      else
        figures ref
        same ref all || { printf '\n'; echo "$stem: the reference differs"; exit 1; }
      fi
    fi
    printf '\n'
  )
done
