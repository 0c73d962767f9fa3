#!/usr/bin/env bash
# Fails when any engine archive given on the command line refers to Qt: a Qt symbol it needs
# (undefined) or carries (inline Qt code compiled into it). An archive that cannot be read fails
# too, so the check never passes without having looked.
set -euo pipefail
[ $# -gt 0 ] || { echo "no engine archives given"; exit 1; }
status=0
for archive in "$@"; do
  [ -f "$archive" ] || { echo "missing engine archive: $archive"; exit 1; }
  symbols=$(nm -C "$archive") || { echo "cannot read the symbols of $archive"; exit 1; }
  [ -n "$symbols" ] || { echo "no symbols in $archive"; exit 1; }
  hits=$(grep -E '[ (,<:]Q[A-Z][A-Za-z]+::|[ (,<]Q(String|Object|ByteArray|Url|Variant)\b|[ (]qt_' \
    <<<"$symbols" | head -5 || true)
  if [ -n "$hits" ]; then
    echo "$archive refers to Qt:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# engine archives checked: none refers to Qt"
exit $status
