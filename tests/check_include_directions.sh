#!/usr/bin/env bash
# Fails when a file of the engine includes a folder it may not: every folder below the given
# source root must be one of the given layers, and may include (with #include "folder/File.h")
# only its own folder and the layers named before it. A quoted include without a folder means the
# file's own folder. A tree with no file to look at fails too, so the check never passes blind.
#
# Usage: check_include_directions.sh <engine source root> <layer> <layer> ...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <engine source root> <layer>..."; exit 1; }
root=$1
shift
[ -d "$root" ] || { echo "missing engine source root: $root"; exit 1; }

declare -A rank
position=0
for layer in "$@"; do
  rank[$layer]=$position
  position=$((position + 1))
done

status=0
files=0
includes=0
for folderPath in "$root"/*/; do
  folder=$(basename "$folderPath")
  if [ -z "${rank[$folder]+known}" ]; then
    echo "$folder/ is not in the layer order ($*)"
    status=1
    continue
  fi
  while IFS= read -r -d '' file; do
    files=$((files + 1))
    relative=${file#"$root"/}
    while IFS=: read -r line target; do
      includes=$((includes + 1))
      included=${target%%/*}
      [ "$included" = "$target" ] && included=$folder
      if [ -z "${rank[$included]+known}" ]; then
        echo "$relative:$line includes \"$target\", outside the engine's folders"
        status=1
      elif [ "${rank[$included]}" -gt "${rank[$folder]}" ]; then
        echo "$relative:$line includes \"$target\": $folder may not include $included" \
             "(it comes later in: $*)"
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  done < <(find "$folderPath" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

[ "$files" -gt 0 ] || { echo "no source files below $root"; exit 1; }
[ $status -eq 0 ] && echo "$files files, $includes includes checked: every include runs in the order $*"
exit $status
