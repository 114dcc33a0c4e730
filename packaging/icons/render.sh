#!/usr/bin/env bash
# Renders the icon's bitmaps from kestrune.svg. Run it after changing the drawing and commit
# what it writes: the build uses the bitmaps as they are, so it needs no SVG renderer.
#   needs: rsvg-convert (librsvg2-bin), convert (imagemagick), png2icns (icnsutils)
set -euo pipefail
cd "$(dirname "$0")"
bitmaps=()
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" kestrune.svg -o "kestrune-$size.png"
  bitmaps+=("kestrune-$size.png")
done

# Windows: one .ico holding every size.
convert "${bitmaps[@]}" ../windows/kestrune.ico

# macOS: an .icns with the sizes the format knows.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for size in 16 32 128 256 512; do
  rsvg-convert -w "$size" -h "$size" kestrune.svg -o "$scratch/$size.png"
done
png2icns ../macos/kestrune.icns "$scratch"/{16,32,128,256,512}.png >/dev/null
