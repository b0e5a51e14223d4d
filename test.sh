#!/bin/sh
# Builds everything and runs every test; with --sanitize also under ASan and UBSan.
# KOBR_WERROR=ON makes every compiler warning an error (CI sets it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
run() {
  dir=$1; shift
  cmake -S "$here" -B "$dir" -DKOBR_WERROR="${KOBR_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs")
}
run "$here/build"
if [ "${1:-}" = "--sanitize" ]; then
  # Tests compare what the companion commands print: the leak checker's list of the
  # suppressions it used would join their output.
  export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run "$here/build-san" -DKOBR_SANITIZE=ON -DKOBR_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
fi
