#!/usr/bin/env bash
# Makes the host simulator's picture library: GIF pictures from
# ImageMagick's built-in images, scaled and reduced with netpbm's tools,
# some written by ImageMagick and netpbm themselves and the ones that need a
# given structure (a size, interlacing, several images, local colour tables)
# by vanto-picture-encode; and RLE pictures made with pbmtocis from the same
# images.  The black-and-white images the RLE pictures were made from are
# kept in SOURCEDIR.
#
# Usage: make_pictures.sh OUTDIR SOURCEDIR ENCODER
set -euo pipefail

out=${1:?usage: make_pictures.sh OUTDIR SOURCEDIR ENCODER}
src=${2:?usage: make_pictures.sh OUTDIR SOURCEDIR ENCODER}
encode=${3:?usage: make_pictures.sh OUTDIR SOURCEDIR ENCODER}
mkdir -p "$out" "$src"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ImageMagick 6 installs convert; newer ones call it magick.
if command -v convert >/dev/null 2>&1; then im=convert; else im=magick; fi
for tool in "$im" pamscale pnmquant pamcut pnmcat pamtogif ppmtopgm pamditherbw pamtopnm pbmtocis; do
  command -v "$tool" >/dev/null 2>&1 || { echo "make_pictures.sh: $tool is missing (scripts/deps.sh build)" >&2; exit 1; }
done

q() { pnmquant "$1" 2>/dev/null; }            # colour reduction to $1 colours
scale() { pamscale -width "$1" -height "$2" 2>/dev/null; }
# The picture made as large as fits into WxH, centred on white.
fit() { "$im" "$3" -resize "$1x$2" -background white -gravity center -extent "$1x$2" ppm:-; }
# Exactly WxH, with no new colours (each pixel copied).
blocks() { "$im" "$3" -filter point -resize "$1x$2!" ppm:-; }

for name in rose wizard logo netscape; do "$im" "$name:" ppm:"$tmp/$name.ppm"; done

# --- written by ImageMagick and netpbm ----------------------------------------
"$im" logo: GIF87:"$out/LOGO.GIF"
"$im" netscape: GIF87:"$out/NETSCAPE.GIF"
"$im" wizard: -resize 50% -colors 256 GIF87:"$out/WIZARD.GIF"
pamscale -xyfit 320 200 "$tmp/rose.ppm" 2>/dev/null | q 256 | pamtogif 2>/dev/null > "$out/ROSE.GIF"

# --- one picture of each size the mode choice tells apart -----------------------
scale 320 200 < "$tmp/rose.ppm" | q 256 > "$tmp/s320.ppm"
scale 640 350 < "$tmp/logo.ppm" | q 16 > "$tmp/s350.ppm"
blocks 640 480 "$tmp/netscape.ppm" > "$tmp/s480.ppm"
fit 800 600 "$tmp/wizard.ppm" | q 256 > "$tmp/s600.ppm"
scale 1024 768 < "$tmp/logo.ppm" | q 16 > "$tmp/s768.ppm"
for s in 320x200:s320 640x350:s350 640x480:s480 800x600:s600 1024x768:s768; do
  size=${s%:*}
  "$encode" "$out/${size^^}.GIF" "$size" --global="$tmp/${s#*:}.ppm" "$tmp/${s#*:}.ppm"
done

# --- interlaced ---------------------------------------------------------------------
scale 640 480 < "$tmp/rose.ppm" | q 256 > "$tmp/interlaced.ppm"
"$encode" "$out/INTERLAC.GIF" 640x480 --global="$tmp/interlaced.ppm" "$tmp/interlaced.ppm+interlaced"

# --- four images under one global table, the last one interlaced ------------------
scale 320 240 < "$tmp/rose.ppm" > "$tmp/q1.ppm"
fit 320 240 "$tmp/wizard.ppm" > "$tmp/q2.ppm"
blocks 320 240 "$tmp/netscape.ppm" > "$tmp/q3.ppm"
scale 320 240 < "$tmp/logo.ppm" > "$tmp/q4.ppm"
{ pnmcat -lr "$tmp/q1.ppm" "$tmp/q2.ppm" > "$tmp/top.ppm"; pnmcat -lr "$tmp/q3.ppm" "$tmp/q4.ppm" > "$tmp/bottom.ppm"; } 2>/dev/null
pnmcat -tb "$tmp/top.ppm" "$tmp/bottom.ppm" 2>/dev/null | q 256 > "$tmp/multi.ppm"
for q in 0,0 320,0 0,240 320,240; do
  pamcut -left "${q%,*}" -top "${q#*,}" -width 320 -height 240 "$tmp/multi.ppm" > "$tmp/multi-$q.ppm"
done
"$encode" "$out/MULTI.GIF" 640x480 --global="$tmp/multi.ppm" \
  "$tmp/multi-0,0.ppm@0,0" "$tmp/multi-320,0.ppm@320,0" "$tmp/multi-0,240.ppm@0,240" \
  "$tmp/multi-320,240.ppm@320,240+interlaced"

# --- local colour tables: the second image has none and uses the global one -------
blocks 320 240 "$tmp/netscape.ppm" > "$tmp/global.ppm"
fit 320 480 "$tmp/wizard.ppm" | q 64 > "$tmp/local1.ppm"
scale 320 240 < "$tmp/rose.ppm" | q 128 > "$tmp/local3.ppm"
"$encode" "$out/LOCAL.GIF" 640x480 --global="$tmp/global.ppm" \
  "$tmp/local1.ppm@0,0+local" "$tmp/global.ppm@320,0" "$tmp/local3.ppm@320,240+local+interlaced"

# --- RLE: high resolution 256x192, medium 128x96 ---------------------------------------
bw() { fit "$1" "$2" "$tmp/$3.ppm" | ppmtopgm | pamditherbw -fs 2>/dev/null | pamtopnm > "$4"; }
bw 256 192 wizard "$src/WIZARD.RLE.pbm"
bw 128 96 wizard "$src/WIZARD.RLM.pbm"
bw 256 192 logo "$src/LOGO.RLE.pbm"
# -i: the white of the image is what the terminal draws.
for f in WIZARD.RLE WIZARD.RLM LOGO.RLE; do pbmtocis -i "$src/$f.pbm" > "$out/$f"; done
