#!/bin/sh
# Regenerates the tiny encoded images the header tests read.
# Needs ImageMagick's convert and cwebp; the outputs are checked in, so the
# tests themselves need neither.
set -eu
cd "$(dirname "$0")"
convert -size 3x2 xc:red -strip png:tiny.png
convert -size 17x9 gradient:blue-white -strip jpeg:tiny.jpg
convert -size 5x4 xc:green gif:tiny.gif
convert -size 7x3 xc:yellow bmp3:tiny.bmp
convert -size 13x7 xc:orange -strip png:/tmp/orv-webp-src.png
cwebp -quiet /tmp/orv-webp-src.png -o tiny-lossy.webp
cwebp -quiet -lossless /tmp/orv-webp-src.png -o tiny-lossless.webp
convert -size 13x7 xc:'rgba(255,0,0,0.5)' png32:/tmp/orv-webp-alpha.png
cwebp -quiet -exact /tmp/orv-webp-alpha.png -o tiny-alpha.webp
rm -f /tmp/orv-webp-src.png /tmp/orv-webp-alpha.png
