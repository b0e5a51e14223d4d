#!/bin/sh
# Builds kobr (without the tests and benchmarks, so only a C++ compiler, CMake and
# pkg-config are needed) and starts it. Options are passed on: ./run.sh -C ~/books
# kobr itself chooses and prepares its working directory (see kobr --help). The programs,
# the supplied files and the manual pages go into build-run/stage, which is on neither PATH
# nor the manual path: README.md, "Installing for your user", puts them where both look.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${KOBR_BUILD_DIR:-$here/build-run}
prefix=$build/stage
log=$build/run-build.log
mkdir -p "$build"

# run_step TEXT COMMAND...: says what it does, keeps the output in the log, shows it on failure.
run_step() {
  text=$1
  shift
  printf 'run.sh: %s\n' "$text"
  if ! "$@" >>"$log" 2>&1; then
    printf 'run.sh: that failed; the last lines of %s:\n' "$log" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

: >"$log"
# Later builds configure themselves again when a CMakeLists.txt changed.
[ -f "$build/CMakeCache.txt" ] ||
  run_step "configuring the build in $build" \
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBR_TESTS=OFF -DKOBR_BENCHMARKS=OFF
[ -x "$build/kobr" ] || printf 'run.sh: the first build takes a minute or two\n'
run_step "building kobr" cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
run_step "installing it into $prefix" cmake --install "$build" --prefix "$prefix"
exec "$prefix/bin/kobr" "$@"
