#!/bin/sh
# Builds kobr and starts it in a ready working directory (created and seeded on first use).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${KOBR_BUILD_DIR:-$here/build}
prefix=$build/stage
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets="kobr supplied"
for t in kobr-export kobr-print2pdf; do [ -f "$here/tools/$t.cpp" ] && targets="$targets $t"; done
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" --target $targets >/dev/null
cmake --install "$build" --prefix "$prefix" >/dev/null

work=${KOBR_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/kobr}
mkdir -p "$work" "$work/A" "$work/B"
# Backups go beside the working directory unless told otherwise.
KOBR_BACKUP_DIR=${KOBR_BACKUP_DIR:-$work/backup}
export KOBR_BACKUP_DIR
for f in "$prefix"/share/kobr/*; do
  [ -e "$work/$(basename "$f")" ] || cp "$f" "$work/"
done
cd "$work"
exec "$prefix/bin/kobr"
