#!/usr/bin/env bash
# Lints QML with qmllint against the QML modules a build made, and fails when it warns more often
# than the ceiling file allows. The ceiling counts the warnings not mended yet (a few come from Qt
# itself); it may only go down, so the check says when it can be lowered. Every warning is
# printed. A run that finds no QML file fails too, so the check never passes blind.
#
# Usage: check_qml_lint.sh <qmllint> <ceiling file> <import dir>... -- <folder or .qml file>...
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 <qmllint> <ceiling file> <import dir>... -- <folder or file>..."; exit 1; }
qmllint=$1 ceilingFile=$2
shift 2
imports=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  imports+=(-I "$1")
  shift
done
[ $# -gt 0 ] && shift
[ -r "$ceilingFile" ] || { echo "missing ceiling file: $ceilingFile"; exit 1; }
ceiling=$(grep -v '^#' "$ceilingFile" | tr -d '[:space:]')
[[ "$ceiling" =~ ^[0-9]+$ ]] || { echo "$ceilingFile holds no count"; exit 1; }

files=()
for target in "$@"; do
  if [ -d "$target" ]; then
    while IFS= read -r -d '' file; do files+=("$file"); done \
      < <(find "$target" -name '*.qml' -not -path '*/build/*' -print0 | sort -z)
  else
    files+=("$target")
  fi
done
[ ${#files[@]} -gt 0 ] || { echo "no QML file to lint in: $*"; exit 1; }

# qmllint's own exit status only says whether it warned; the count is what the ceiling bounds.
output=$("$qmllint" --bare "${imports[@]}" "${files[@]}" 2>&1 || true)
count=$(grep -c '^Warning: ' <<<"$output" || true)
printf '%s\n' "$output"
echo "qmllint: $count warnings in ${#files[@]} files; the ceiling is $ceiling ($ceilingFile)"
if [ "$count" -gt "$ceiling" ]; then
  echo "FAILED: more warnings than the ceiling allows; mend the new ones (the ceiling never goes up)"
  exit 1
fi
if [ "$count" -lt "$ceiling" ]; then
  echo "Fewer warnings than the ceiling: lower it to $count in $ceilingFile"
fi
