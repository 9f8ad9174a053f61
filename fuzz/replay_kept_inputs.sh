#!/usr/bin/env bash
# Runs a libFuzzer target once over every kept input of the given folders
# (files only, notes in .md left out); missing folders are skipped.  Each
# input is named on the command line, so the target runs it and nothing
# is written anywhere.
set -euo pipefail
target=$1
shift
inputs=()
for dir in "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$dir" -type f ! -name '*.md' -print0 | sort -z)
done
if ((${#inputs[@]} == 0)); then
  echo "$(basename "$target"): no kept inputs in $*" >&2
  exit 1
fi
exec "$target" -timeout=300 "${inputs[@]}"
