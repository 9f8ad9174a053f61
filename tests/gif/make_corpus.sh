#!/usr/bin/env bash
# Generates the GIF oracle corpus into OUTDIR with netpbm, ImageMagick,
# gifsicle and the giflib tools. Every input is made from fixed seeds, so the
# corpus is the same on every run with the same tool versions.
#
# The files cover: initial code sizes 2 to 8 (2 to 256 colours), interlaced
# and plain images with heights that leave interlace passes empty, width 1,
# odd and over-wide rows, global, local and local-only colour tables, several
# images in one stream at offsets, extensions with many sub-blocks, and LZW
# data from four encoders, with clear codes where each places them, with no
# clear code at all (table full at 4096), and uncompressed (a clear every few
# codes). The large 256-colour photograph-like pictures are also the
# benchmark's inputs.
#
# Usage: make_corpus.sh OUTDIR
set -euo pipefail

out=${1:?usage: make_corpus.sh OUTDIR}
mkdir -p "$out"
# The corpus depends only on this script (and the tools' versions): keep a
# corpus made by the same script.
stamp=$(sha256sum "$0" | cut -d' ' -f1)
if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$stamp" ]; then
  echo "make_corpus.sh: $out is up to date"
  exit 0
fi
rm -f "$out"/*.gif "$out/.stamp"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ImageMagick 6 installs convert; newer ones call it magick.
if command -v convert >/dev/null 2>&1; then im=convert; else im=magick; fi

pam() { pamtogif "$@" 2>/dev/null; }      # quiet pamtogif
q() { pnmquant "$1" 2>/dev/null; }         # quiet colour reduction to $1 colours

# --- base pictures ---------------------------------------------------------
# A photograph (the built-in rose) blended with fractal plasma: smooth areas,
# fine detail and noise, like a scanned photograph.
"$im" -seed 7 -size 800x600 plasma:fractal \( rose: -resize '800x600!' \) \
  -compose blend -define compose:args=55 -composite ppm:"$tmp/photo.ppm"
"$im" -seed 11 -size 1024x768 plasma:fractal ppm:"$tmp/plasma.ppm"
"$im" -seed 3 -size 96x64 plasma:fractal ppm:"$tmp/small.ppm"
pgmnoise -randomseed=5 61 23 > "$tmp/noise.pgm"

# --- large 256-colour pictures (also the benchmark inputs) -----------------
"$im" "$tmp/photo.ppm" -dither FloydSteinberg -colors 256 GIF87:"$out/photo-800x600.gif"
"$im" -seed 13 -size 1600x1200 plasma:fractal \( rose: -resize '1600x1200!' \) \
  -compose blend -define compose:args=55 -composite \
  -dither FloydSteinberg -colors 256 GIF87:"$out/photo-1600x1200.gif"
"$im" "$tmp/photo.ppm" -dither FloydSteinberg -colors 256 -interlace GIF GIF87:"$out/photo-800x600-interlaced.gif"
"$im" rose: -resize '640x480!' -dither FloydSteinberg -colors 256 GIF87:"$out/rose-640x480.gif"
"$im" logo: -colors 256 GIF87:"$out/logo-640x480.gif"
q 256 < "$tmp/plasma.ppm" > "$tmp/plasma256.ppm"
pam < "$tmp/plasma256.ppm" > "$out/plasma-1024x768-pamtogif.gif"
# No clear code at all: the table fills to 4096 codes and stays full.
pam -noclear < "$tmp/plasma256.ppm" > "$out/plasma-1024x768-noclear.gif"
q 256 < "$tmp/photo.ppm" | pam -noclear > "$out/photo-800x600-noclear.gif"
# gifsicle's encoder, interlaced, and its lossy mode (long, unusual strings).
gifsicle -i "$out/photo-800x600.gif" > "$out/photo-800x600-gifsicle-interlaced.gif"
gifsicle --lossy=60 "$out/photo-800x600.gif" > "$out/photo-800x600-gifsicle-lossy.gif"
# giflib's own encoder, by a text dump and rebuild.
gifbuild -d "$out/rose-640x480.gif" | gifbuild > "$out/rose-640x480-giflib.gif"

# --- initial code sizes 2 to 8 ---------------------------------------------
pgmtopbm -threshold < "$tmp/noise.pgm" | pam > "$out/bw-61x23.gif"
pgmtopbm -threshold < "$tmp/noise.pgm" | pam -interlace > "$out/bw-61x23-interlaced.gif"
for n in 4 8 16 32 64 128; do
  q "$n" < "$tmp/small.ppm" | pam > "$out/colours$n-96x64.gif"
done
"$im" "$tmp/small.ppm" -colors 16 GIF87:"$out/colours16-96x64-im.gif"
"$im" "$tmp/small.ppm" -colors 16 -interlace GIF GIF87:"$out/colours16-96x64-im-interlaced.gif"

# --- uncompressed data: a clear code every few codes -------------------------
pam -nolzw < "$tmp/plasma256.ppm" > "$out/plasma-1024x768-nolzw.gif"
pgmtopbm -threshold < "$tmp/noise.pgm" | pam -nolzw > "$out/bw-61x23-nolzw.gif"
q 16 < "$tmp/small.ppm" | pam -nolzw -interlace > "$out/colours16-96x64-nolzw-interlaced.gif"

# --- row shapes --------------------------------------------------------------
for size in 1x1 1x40 2x9 3x7 17x5 255x3 257x2 1023x3 2048x2 2049x2 2100x4 4100x3; do
  w=${size%x*}; h=${size#*x}
  "$im" -seed 9 -size "${w}x${h}" plasma:fractal -colors 200 ppm:- | q 200 | pam > "$out/shape-$size.gif"
done
# Interlaced images whose short height leaves passes empty.
for h in 1 2 3 4 5 8 9 13; do
  "$im" -seed "$h" -size "7x$h" plasma:fractal ppm:- | q 32 | pam -interlace > "$out/interlaced-7x$h.gif"
done
"$im" -seed 4 -size 1x17 plasma:fractal -colors 8 -interlace GIF GIF87:"$out/interlaced-1x17-im.gif"

# --- several images, local colour tables, offsets ----------------------------
"$im" -seed 21 -size 40x30 plasma:fractal -colors 16 GIF87:"$tmp/a.gif"
"$im" -seed 22 -size 33x17 plasma:fractal -colors 64 GIF87:"$tmp/b.gif"
"$im" -seed 23 -size 50x9 plasma:fractal -colors 2 GIF87:"$tmp/c.gif"
# Different palettes merged: the later images carry local tables.
gifsicle --no-loopcount "$tmp/a.gif" "$tmp/b.gif" "$tmp/c.gif" > "$out/multi-local-tables.gif"
gifsicle -S 120x90 -p 10,20 "$tmp/a.gif" -p 70,5 -i "$tmp/b.gif" -p 0,80 "$tmp/c.gif" \
  > "$out/multi-offsets-interlaced.gif"
"$im" "$tmp/a.gif" "$tmp/b.gif" "$tmp/c.gif" GIF:"$out/multi-im.gif"
# gifsicle's frame optimisation: later frames are small sub-rectangles.
"$im" -seed 31 -size 64x48 plasma:fractal -colors 32 ppm:"$tmp/f0.ppm"
"$im" "$tmp/f0.ppm" -fill red -draw 'rectangle 10,10 20,20' ppm:"$tmp/f1.ppm"
"$im" "$tmp/f1.ppm" -fill blue -draw 'rectangle 30,5 45,40' ppm:"$tmp/f2.ppm"
"$im" "$tmp/f0.ppm" "$tmp/f1.ppm" "$tmp/f2.ppm" -colors 64 GIF:"$tmp/anim.gif"
gifsicle -O3 "$tmp/anim.gif" > "$out/multi-optimised.gif"

# Written by giflib's encoder from a text description: an image with only a
# local table (no global one) and a second, interlaced image with its own.
{
  echo "screen width 12"
  echo "screen height 10"
  echo "screen colors 4"
  echo "screen background 0"
  echo "pixel aspect byte 0"
  echo "image"
  echo "image left 1"
  echo "image top 2"
  echo "image map"
  echo "	rgb 0 0 0 is ."
  echo "	rgb 255 0 0 is r"
  echo "	rgb 0 255 0 is g"
  echo "	rgb 0 0 255 is b"
  echo "end"
  echo "image bits 5 by 4"
  echo "rgb.r"
  echo ".bgrr"
  echo "rrrrr"
  echo "bg.gb"
  echo "image"
  echo "image left 0"
  echo "image top 0"
  echo "image interlaced"
  echo "image map"
  for i in $(seq 0 15); do echo "	rgb $((i * 16)) $((255 - i * 16)) $i is $(printf '%x' "$i")"; done
  echo "end"
  echo "image bits 12 by 10"
  for r in $(seq 0 9); do
    line=""
    for c in $(seq 0 11); do line+=$(printf '%x' $(((r * 7 + c * 3 + r * c) % 16))); done
    echo "$line"
  done
} > "$tmp/description.txt"
gifbuild "$tmp/description.txt" > "$out/giflib-local-only.gif"

# --- extensions with several sub-blocks ------------------------------------
long=$(printf 'sub-block, filler! ; %.0s' $(seq 1 60))
gifsicle --comment "$long$long" --app-extension "VANTOTST1.0" "$long" -l3 -d 5 \
  "$tmp/a.gif" "$tmp/b.gif" > "$out/extensions-gifsicle.gif"
q 16 < "$tmp/small.ppm" | pam -comment="$long$long$long" > "$out/extensions-pamtogif.gif"

echo "$stamp" > "$out/.stamp"
count=$(find "$out" -name '*.gif' | wc -l)
echo "make_corpus.sh: $count files in $out"
