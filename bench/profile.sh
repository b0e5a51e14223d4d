#!/bin/sh
# Instruction counts of the whole-process runs bench/compare.sh times, under callgrind: the
# report run (269 frames) and the run that stops at the first screen. Unlike wall times on a
# shared machine, the counts repeat from run to run, so they show what a change saved.
#
#   bench/profile.sh [KEEP_DIR]    (KEEP_DIR keeps callgrind.out.* for callgrind_annotate)
#
# KOBR_BENCH_BUILD names the build directory (default build-release, a Release build, built
# here as compare.sh builds it).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KOBR_BENCH_BUILD:-$here/build-release}
keep=${1:-}

if ! command -v valgrind >/dev/null 2>&1; then
  echo "profile.sh: valgrind is not installed" >&2
  exit 1
fi
name=profile
# shellcheck source=bench/common.sh
. "$here/bench/common.sh"
prepare_run

for keys in report none; do
  rm -f KOBRRPT.EPS KOBRRPT.GEN
  KOBR_KEYS=$keys.keys valgrind --tool=callgrind --callgrind-out-file="callgrind.out.$keys" \
    "$kobr" >/dev/null 2>"valgrind.$keys.log" || :
  total=$(awk '/^summary:/ { print $2 }' "callgrind.out.$keys")
  note=
  if [ $keys = report ]; then note="   ($(( $(wc -c <KOBRRPT.EPS 2>/dev/null || echo 0) / 4000 )) frames stored)"; fi
  printf '  %-36s %12s instructions%s\n' "kobr ($keys.keys)" "$total" "$note"
done
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp callgrind.out.report callgrind.out.none "$keep/"
  echo "  callgrind_annotate $keep/callgrind.out.report   (and .none)"
fi
