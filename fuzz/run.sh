#!/bin/sh
# Builds the fuzz targets with clang and runs each on a copy of its seed corpus.
# usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]   (default 10 seconds, every target)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KOBR_FUZZ_BUILD:-$here/build-fuzz}
secs=${1:-10}
[ $# -gt 0 ] && shift
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DKOBR_WERROR="${KOBR_WERROR:-OFF}" -DKOBR_FUZZ=ON -DKOBR_TESTS=OFF -DKOBR_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" >/dev/null
targets=${*:-$(cd "$here/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//; s/^fuzz_//')}
status=0
for t in $targets; do
  work="$build/corpus-$t"
  mkdir -p "$work" "$build/findings"
  cp "$here/fuzz/corpus/$t/"* "$work/" 2>/dev/null || true
  echo "== fuzz_$t for ${secs}s"
  if ! (cd "$build/findings" && "$build/fuzz_$t" -max_total_time="$secs" -rss_limit_mb=2048 \
        -print_final_stats=1 "$work" 2>"$build/fuzz_$t.log"); then
    status=1
    tail -n 40 "$build/fuzz_$t.log"
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$build/fuzz_$t.log" || true
done
exit $status
