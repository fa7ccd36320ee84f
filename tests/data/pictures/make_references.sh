#!/bin/sh
# Makes the peers' decodings of the corpus again, into ref/ (see README.md). Needs ImageMagick,
# libwmf-bin (wmf2svg), librsvg2-bin (rsvg-convert) and fonts-urw-base35 (wmf2svg measures
# text with it). Run from this folder.
set -eu
mkdir -p ref
for f in *.png; do
  convert "$f" "PNG32:ref/${f%.png}.png"
done
for f in *.gif; do
  convert "$f" -coalesce "PNG32:ref/${f%.gif}-%d.png"
done
# wmf2svg writes every brush of a transparent-background metafile at half opacity (its own
# guess, marked "??" in its source); GDI fills them solid, so the opacity is set back to 1.
# The SVG is drawn at the picture's own size, the placeable frame at 96 dpi.
for f in *.wmf; do
  t=$(mktemp -d)
  wmf2svg -o "$t/r.svg" "$f"
  sed -i 's/fill-opacity:0\.5/fill-opacity:1.0/g' "$t/r.svg"
  size=$(python3 -c "
import struct,sys
d=open('$f','rb').read()
l,t,r,b,inch=struct.unpack('<hhhhH',d[6:16])
inch=inch or 1440
print((abs(r-l)*96+inch//2)//inch, (abs(b-t)*96+inch//2)//inch)")
  set -- $size
  rsvg-convert -w "$1" -h "$2" "$t/r.svg" -o "ref/${f%.wmf}.png"
  rm -r "$t"
done
