#!/usr/bin/env bash
# Fails when a file of a layered source tree (the engine's src/core, the application's src/app)
# includes a folder it may not: every folder below the given source root that holds C++ sources
# must be one of the given layers, and may include (with #include "folder/File.h") only its own
# folder and the layers named before it. The layers may name folders of another tree that comes
# before this one (the engine's, for the application); an include of a folder not named at all
# fails. A quoted include without a folder means the file's own folder. A folder without C++
# sources (the views' QML) has nothing to check. A tree with no file to look at fails too, so the
# check never passes blind.
#
# Usage: check_include_directions.sh <source root> <layer> <layer> ...
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <source root> <layer>..."; exit 1; }
root=$1
shift
[ -d "$root" ] || { echo "missing source root: $root"; exit 1; }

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
  [ -n "$(find "$folderPath" -type f \( -name '*.h' -o -name '*.cpp' \) -print -quit)" ] || continue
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
        echo "$relative:$line includes \"$target\", outside the layers"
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
