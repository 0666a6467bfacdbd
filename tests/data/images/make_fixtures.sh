#!/usr/bin/env bash
# Makes the Photoshop fixtures with ImageMagick, so the reader is tested against files
# written by another program. The pattern, 16 x 6 pixels, is what the tests expect:
#   red = 16 x, green = 40 y, blue = 200, alpha = 255 left of x = 8, else 128.
# Usage: make_fixtures.sh (in this directory). Needs ImageMagick 6 ("convert").
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

{
	printf 'P7\nWIDTH 16\nHEIGHT 6\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
	for ((y = 0; y < 6; y++)); do
		for ((x = 0; x < 16; x++)); do
			alpha=$((x < 8 ? 255 : 128))
			printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((x * 16)) $((y * 40)) 200 $alpha)"
		done
	done
} > "$tmp/pattern.pam"
convert "$tmp/pattern.pam" -alpha off "$tmp/pattern.ppm"

for kind in rgb rgba; do
	source="$tmp/pattern.ppm"
	[[ $kind == rgba ]] && source="$tmp/pattern.pam"
	convert "$source" -density 72 -units PixelsPerInch -compress none "${kind}_raw.psd"
	convert "$source" -density 72 -units PixelsPerInch -compress RLE "${kind}_rle.psd"
done
