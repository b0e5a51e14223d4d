#!/bin/sh
# Every #include "folder/..." under src/ names the file's own folder or one its layer may use.
# usage: check_layers.sh SRC_DIR TABLE   (TABLE lines: "folder: lower1 lower2 ...")
set -eu
src=$1
table=$2
status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  line=$(grep "^$folder:" "$table" || true)
  if [ -z "$line" ]; then
    echo "$folder: a folder under src/ with no layer in the table"
    status=1
    continue
  fi
  allowed=" $folder ${line#*:} "
  for f in "$dir"*; do
    [ -f "$f" ] || continue
    # Quoted includes only; a path that climbs out of the folder counts as breaking the rule.
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" | while IFS= read -r hit; do
      path=$(printf '%s\n' "$hit" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
      case $path in
        */*) to=${path%%/*} ;;
        *) to=$folder ;;
      esac
      case $path in ../*|*/../*) to=".." ;; esac
      case $allowed in
        *" $to "*) ;;
        *) echo "${f#$src/}:${hit%%:*}: $folder may not include \"$path\"" ;;
      esac
    done
  done
done > "${TMPDIR:-/tmp}/kobr_layers.$$"
if [ -s "${TMPDIR:-/tmp}/kobr_layers.$$" ]; then
  cat "${TMPDIR:-/tmp}/kobr_layers.$$"
  status=1
fi
rm -f "${TMPDIR:-/tmp}/kobr_layers.$$"
exit $status
