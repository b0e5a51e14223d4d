#!/bin/sh
# Whole-process timings of the program against hledger and ledger on the same year of data:
# 1000 transactions and 132 + 132 categories. The program runs headless (a key script) through
# a report of both parts in long form to the screen (269 report frames); hledger and ledger run
# `bal` on the journal kobr-export writes from the same data file. Each is run several times;
# the medians and the ratios are printed, then start to the first screen and peak memory.
#
#   bench/compare.sh [RUNS]        (default 30 runs each; a peer that is not installed is skipped)
#
# KOBR_BENCH_BUILD names the build directory (default build-release, a Release build).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-30}
build=${KOBR_BENCH_BUILD:-$here/build-release}

have() { command -v "$1" >/dev/null 2>&1; }

echo "== building (Release) in $build"
name=compare
# shellcheck source=bench/common.sh
. "$here/bench/common.sh"
prepare_run kobr-export kobr-print2pdf
"$build/kobr-export" --century 19 90HOME.DAT >90HOME.journal

# One checked run: the report must be whole, or the figures mean nothing.
rm -f KOBRRPT.EPS KOBRRPT.GEN
status=0
KOBR_KEYS=report.keys "$kobr" || status=$?
frames=$(( $(wc -c <KOBRRPT.EPS) / 4000 ))
if [ "$status" -ne 3 ] || [ "$frames" -ne 269 ]; then
  echo "compare.sh: the report run ended with status $status and $frames frames (want 3 and 269)" >&2
  exit 1
fi
journal_check=ok
if have hledger && ! hledger -f 90HOME.journal check >/dev/null 2>&1; then journal_check="hledger check FAILED"; fi
echo "== data: $(wc -c <90HOME.DAT) bytes, report $frames frames; journal $(wc -l <90HOME.journal) lines ($journal_check)"

# median_ms NAME ENV COMMAND...: the median wall time of RUNS runs in milliseconds.
median_ms() {
  name=$1 keys=$2
  shift 2
  if have hyperfine; then
    KOBR_KEYS=$keys hyperfine -N -i --style none --warmup 3 --runs "$runs" \
      --prepare 'rm -f KOBRRPT.EPS KOBRRPT.GEN' --export-json "$name.json" "$*" >/dev/null 2>&1
    awk -F: '/"median"/ { gsub(/[ ,]/, "", $2); printf "%.2f\n", $2 * 1000; exit }' "$name.json"
  else
    i=0
    while [ "$i" -lt "$runs" ]; do
      rm -f KOBRRPT.EPS KOBRRPT.GEN
      t0=$(date +%s%N)
      KOBR_KEYS=$keys "$@" >/dev/null 2>&1 || :
      t1=$(date +%s%N)
      echo $(( t1 - t0 ))
      i=$((i + 1))
    done | sort -n | awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.2f\n", m / 1e6 }'
  fi
}

if have hyperfine; then timer="hyperfine, $runs runs"; else timer="own loop, $runs runs"; fi
echo "== whole process, median wall time ($timer)"
k=$(median_ms kobr report.keys "$kobr")
printf '  %-36s %8s ms\n' "kobr report (269 frames)" "$k"
for peer in hledger ledger; do
  if ! have $peer; then
    printf '  %-36s %8s\n' "$peer bal" "skipped: not installed"
    continue
  fi
  if [ $peer = ledger ]; then cmd="ledger --args-only -f 90HOME.journal bal"; else cmd="hledger -f 90HOME.journal bal"; fi
  p=$(median_ms $peer none.keys $cmd)
  printf '  %-36s %8s ms   %6.1fx the time of kobr\n' "$peer bal" "$p" "$(awk "BEGIN { print $p / $k }")"
done

f=$(median_ms first none.keys "$kobr")
printf '  %-36s %8s ms\n' "kobr start to first screen" "$f"

echo "== peak resident memory"
for keys in report.keys none.keys; do
  rm -f KOBRRPT.EPS KOBRRPT.GEN
  if [ -x /usr/bin/time ]; then
    kb=$(KOBR_KEYS=$keys /usr/bin/time -f %M "$kobr" 2>&1 >/dev/null | tail -n 1)
    printf '  %-36s %8s KB\n' "kobr ($keys)" "$kb"
  else
    printf '  %-36s %8s\n' "kobr ($keys)" "skipped: no /usr/bin/time"
  fi
done
if ldd "$kobr" 2>&1 | grep -q "statically linked"; then
  echo "== shared libraries of kobr: none (statically linked)"
else
  echo "== shared libraries of kobr: $(ldd "$kobr" | wc -l)"
fi
