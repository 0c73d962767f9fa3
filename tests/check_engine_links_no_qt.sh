#!/usr/bin/env bash
# Fails when any engine archive given on the command line refers to a Qt symbol.
set -euo pipefail
[ $# -gt 0 ] || { echo "no engine archives given"; exit 1; }
status=0
for archive in "$@"; do
  [ -f "$archive" ] || { echo "missing engine archive: $archive"; exit 1; }
  if hits=$(nm -C --undefined-only "$archive" 2>/dev/null | grep -E ' (Q[A-Z][A-Za-z]+::|qt_|QString|QObject)' | head -5) && [ -n "$hits" ]; then
    echo "$archive refers to Qt:"
    echo "$hits"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# engine archives checked: none refers to Qt"
exit $status
