#!/bin/sh
# Makes the tool-made pictures of the corpus again from the inputs in this folder (see
# ../README.md). Needs inkscape, librsvg2-bin, pngquant, imagemagick, gifsicle and python3.
# Run from tests/data/pictures. The tools' versions change their bytes, not what they show.
set -eu
t=$(mktemp -d)
trap 'rm -r "$t"' EXIT

inkscape sources/inkscape-logo.svg --export-type=wmf --export-filename=inkscape-logo.wmf
inkscape sources/inkscape-tiles.svg --export-type=wmf --export-filename=inkscape-tiles.wmf
python3 sources/make_text_wmf.py crafted-text.wmf

rsvg-convert sources/badge.svg -o "$t/badge.png"
pngquant --force --speed 1 --output pngquant-badge.png 32 "$t/badge.png"
convert -size 32x24 xc:none +antialias -fill 'gray(90)' -draw 'roundrectangle 2,2 29,21 6,6' \
  -fill 'gray(200)' -draw 'circle 16,12 16,6' \
  -define png:color-type=0 -define png:bit-depth=8 imagemagick-grey-key.png
convert -size 40x30 xc:none +antialias -fill '#c03020' -draw 'polygon 20,2 38,28 2,28' \
  -fill '#20a040' -draw 'circle 20,19 20,12' -define png:color-type=2 imagemagick-rgb-key.png

# A ball rolling over a bar: on white (optimised to patches with transparent pixels), and on
# a transparent screen (each frame cleared to the background).
for i in 0 1 2 3 4 5; do
  x=$((6 + i * 7))
  convert -size 48x32 xc:white -fill '#2050c0' -draw 'rectangle 0,26 47,31' \
    -fill '#e02020' -draw "circle $x,14 $((x + 5)),14" \
    -fill '#ffd700' -draw 'rectangle 20,2 27,6' "$t/o$i.gif"
  convert -size 48x32 xc:none -fill '#2050c0' -draw 'rectangle 0,26 47,31' \
    -fill '#e02020' -draw "circle $x,14 $((x + 5)),14" "$t/t$i.gif"
done
gifsicle -O3 --delay 10 --loopcount "$t"/o?.gif > gifsicle-optimized.gif
gifsicle -O2 --delay 10 --loopcount --disposal background "$t"/t?.gif \
  > gifsicle-dispose-background.gif

# A scene with patches that are put away again (previous), kept (none) or cleared
# (background), at their offsets.
convert -size 40x30 xc:'#ffeecc' -fill '#008060' -draw 'rectangle 4,4 35,25' "$t/base.gif"
convert -size 12x10 xc:'#c00000' -fill none -stroke white -draw 'line 0,0 11,9' "$t/red.gif"
convert -size 8x8 xc:none -fill '#0000c0' -draw 'circle 4,4 4,1' "$t/blue.gif"
gifsicle --delay 20 --loopcount --disposal none "$t/base.gif" \
  --disposal previous --position 6,5 "$t/red.gif" \
  --disposal previous --position 24,14 "$t/blue.gif" \
  --disposal none --position 30,2 "$t/blue.gif" \
  --disposal background --position 2,18 "$t/red.gif" \
  --disposal none --position 14,10 "$t/blue.gif" > gifsicle-dispose-previous.gif
