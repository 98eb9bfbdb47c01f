#!/usr/bin/env bash
# Reading benchmark: the case reader and the analysis-header reader on
# generated data, natively or, for a Windows build, under Wine.
#
#   bench/read_bench.sh [BUILD]          (default: build)
#
# BUILD is a build folder holding bench_read (cmake --build BUILD --target
# bench_read). A Windows build (one holding bench_read.exe) runs under
# tests/e2e/wine-run with the prefix BUILD/wineprefix, the one its tests
# use. The measures, each on a data set of its own, each the best of
# READ_BENCH_RUNS runs (default 3), are the seconds that bench_read times
# inside the program (Wine's start is left out):
#
#   cases N   reading N cases of a label and four attributes, for each N of
#             READ_BENCH_CASES (default 500000 1000000 2000000): the case
#             array grows with N
#   labels    reading 100,000 cases with labels of 400 bytes: 40 MB of
#             label texts in the label pool
#   header    reading the header of a .sift whose one attribute has a name
#             of 20,000,000 bytes: one value of the header reader's buffer
#
# QUORVEX_REFERENCE_BUILD names another build folder of the same platform
# (the previous commit's libraries built with this bench/, whose bench_read
# knows --header): every measure runs there too, its runs alternating with
# this build's so that both meet the same load, and its figure is printed
# beside this build's.
#
# The data sets go to BENCH_DIR (default BUILD/bench-read). Each is made
# again when its parameters or its generator change: a stamp beside it holds
# them with the generator's checksum. BENCH_GENERATE names the generator
# (default: BUILD's bench_generate, or build/bench_generate beside a Windows
# build, which writes the same bytes faster).
set -euo pipefail
export LC_ALL=C  # printf and sort -g read and write a decimal point
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
reference=${QUORVEX_REFERENCE_BUILD:+$(cd "$QUORVEX_REFERENCE_BUILD" && pwd)}
dir=${BENCH_DIR:-$build/bench-read}
runs=${READ_BENCH_RUNS:-3}
sizes=${READ_BENCH_CASES:-500000 1000000 2000000}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

generator=${BENCH_GENERATE:-}
if [ -z "$generator" ]; then
  if [ -x "$build/bench_generate" ]; then generator=$build/bench_generate
  else generator=$top/build/bench_generate; fi
fi
[ -x "$generator" ] || { echo "no generator $generator: build the Linux bench_generate" >&2; exit 1; }

# The command that starts a program of a build folder, into the array
# command: the program itself, or wine-run with the folder's prefix.
starter() {  # build-folder program
  if [ -f "$1/$2.exe" ]; then
    command=(env "WINEPREFIX=$1/wineprefix" "$top/tests/e2e/wine-run" "$1/$2.exe")
  elif [ -x "$1/$2" ]; then
    command=("$1/$2")
  else
    echo "no $2 in $1" >&2
    exit 1
  fi
}

# Makes a data set again unless its stamp shows the same parameters and
# generator. stamp-name stamp-text command...
make_once() {
  local name=$1 stamp=$2
  shift 2
  if [ -f "$dir/$name.stamp" ] && [ "$(cat "$dir/$name.stamp")" = "$stamp" ]; then return; fi
  rm -f "$dir/$name.stamp"
  (cd "$dir" && "$@")
  printf '%s\n' "$stamp" > "$dir/$name.stamp"
}
generator_sum=$(sha256sum "$generator" | cut -d' ' -f1)
script_sum=$(sha256sum "$0" | cut -d' ' -f1)

# The header set: a .sift of one continuous attribute with a name of the
# given length, and no records.
write_header_set() {  # stem name-length
  python3 - "$1" "$2" <<'PY'
import sys
stem, length = sys.argv[1], int(sys.argv[2])
with open(stem + ".sift", "wb") as f:
    f.write(b'id="Quorvex 2.02 2026-01-01"\natts="1"\natt="' + b"n" * length +
            b'" sstat="0"\nminabnorm="8"\n0\n')
PY
}

for n in $sizes; do
  make_once "cases$n" "$generator_sum $n 5 8" "$generator" "cases$n" "$n" 5
done
make_once labels "$generator_sum 100000 2 400" "$generator" labels 100000 2 400
make_once header "$script_sum 20000000" write_header_set header 20000000

# The seconds bench_read gives for one measure with a build folder's
# program. kind: read (the cases of stem) or header (the header of stem).
measure() {  # build-folder kind stem
  local command out
  starter "$1" bench_read
  if [ "$2" = header ]; then
    out=$(cd "$dir" && "${command[@]}" --header "$3" | tr -d '\r')
  else
    out=$(cd "$dir" && "${command[@]}" "$3" | tr -d '\r')
  fi
  awk '/^(read|header):/ { print $2 }' <<< "$out"
}
least() { sort -g | head -1; }

if [ -n "$reference" ]; then
  printf '%-16s %12s %12s\n' measure "this build" reference
else
  printf '%-16s %12s\n' measure seconds
fi
report() {  # label kind stem
  local mine=() theirs=() i
  for ((i = 0; i < runs; i++)); do
    [ -n "$reference" ] && theirs+=("$(measure "$reference" "$2" "$3")")
    mine+=("$(measure "$build" "$2" "$3")")
  done
  local best_mine best_theirs
  best_mine=$(printf '%s\n' "${mine[@]}" | least)
  if [ -n "$reference" ]; then
    best_theirs=$(printf '%s\n' "${theirs[@]}" | least)
    printf '%-16s %12.3f %12.3f\n' "$1" "$best_mine" "$best_theirs"
  else
    printf '%-16s %12.3f\n' "$1" "$best_mine"
  fi
}
for n in $sizes; do report "cases $n" read "cases$n"; done
report "labels 40 MB" read labels
report "header 20 MB" header header
