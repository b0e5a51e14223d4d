# shellcheck shell=sh disable=SC2154,SC2034
# Shared by compare.sh and profile.sh (sourced, not run): the Release build of what they need
# and a scratch working directory holding the year of data, the supplied files and the two key
# scripts. The caller sets `here` (the source tree), `build` and `name` (its own name).

# prepare_run TARGET... : builds kobr, the fixture maker and the supplied files (and TARGETs),
# then leaves the shell in the working directory with $kobr set.
prepare_run() {
  mkdir -p "$build"
  if ! { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKOBR_TESTS=OFF &&
         cmake --build "$build" --parallel 6 --target kobr kobr-bench-fixture supplied "$@"; } \
       >"$build/$name-build.log" 2>&1; then
    cat "$build/$name-build.log" >&2
    echo "$name.sh: the build failed" >&2
    exit 1
  fi
  kobr=$build/kobr
  work=$(mktemp -d "${TMPDIR:-/tmp}/kobr-$name.XXXXXX")
  trap 'rm -rf "$work"' EXIT INT TERM
  cd "$work" || exit 1
  "$build/kobr-bench-fixture" .
  cp "$build/share/COLOR.SCR" "$build/share/MONO.SCR" "$build/share/ERRORMES.HLP" .
  # Title key, category set 1, data file 90HOME on C:, Esc from the register, main-menu 4: the
  # period 0101-1231, Y, both parts, long form, screen only, Epson. The report reads any key
  # typed ahead of it, so the script ends there: the program stops (status 3, keys used up) at
  # the question that follows the report, with every frame stored.
  printf 'x<Enter>C90HOME<Enter><Esc>401011231yblsy' >report.keys
  : >none.keys  # no keys: the program stops where it first waits, at the title screen
  unset NO_COLOR KOBR_PRINTER KOBR_DRIVE_A KOBR_DRIVE_B KOBR_DRIVE_C KOBR_SCREEN_OUT
}
