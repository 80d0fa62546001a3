#!/bin/sh
# Runs every benchmark of the build folder given, reporting medians of 5 repetitions.
set -e
build=${1:-build}
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
