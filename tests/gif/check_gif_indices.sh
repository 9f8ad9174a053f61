#!/usr/bin/env bash
# Checks the gif-indices tool against giflib's giftext -r: the same bytes for
# whole files (ones without extensions, whose text giftext would print too),
# and for a truncated file exit status 1, a message, and the rows before the
# cut as a prefix of the full output.
# Usage: check_gif_indices.sh GIF-INDICES CORPUS-DIR
set -euo pipefail
tool=$1
corpus=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for name in bw-61x23 colours4-96x64 interlaced-7x13 multi-local-tables multi-offsets-interlaced \
            photo-800x600-interlaced plasma-1024x768-noclear rose-640x480-giflib shape-1x40; do
  "$tool" "$corpus/$name.gif" > "$tmp/ours"
  giftext -r "$corpus/$name.gif" > "$tmp/theirs"
  cmp "$tmp/ours" "$tmp/theirs" || { echo "FAIL: $name differs from giftext -r"; exit 1; }
done

head -c 100000 "$corpus/photo-800x600.gif" > "$tmp/cut.gif"
if "$tool" "$tmp/cut.gif" > "$tmp/ours" 2> "$tmp/err"; then
  echo "FAIL: truncated file reported as success"; exit 1
fi
grep -q "truncated" "$tmp/err" || { echo "FAIL: no message for the truncated file"; cat "$tmp/err"; exit 1; }
size=$(stat -c %s "$tmp/ours")
if [ "$size" -eq 0 ] || [ $((size % 800)) -ne 0 ]; then
  echo "FAIL: truncated output is $size bytes, not whole 800-pixel rows"; exit 1
fi
# The cut falls inside a sub-block; its missing bytes come back as zeros, as
# from the picture file source, and may complete one last row with them.
keep=$((size - 800))
giftext -r "$corpus/photo-800x600.gif" > "$tmp/theirs"
cmp -n "$keep" "$tmp/ours" "$tmp/theirs" \
  || { echo "FAIL: rows before the cut differ"; exit 1; }

if "$tool" "$tmp/missing.gif" 2> /dev/null; then echo "FAIL: missing file reported as success"; exit 1; fi
echo "gif-indices agrees with giftext -r"
