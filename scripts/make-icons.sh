#!/usr/bin/env bash
# Regenerates every icon file under src/res/icons/ from org.zandrel.Zandrel.svg.
# The generated files are committed, so a build never needs these converters.
# Needs the Debian packages librsvg2-bin (rsvg-convert), imagemagick (convert)
# and icoutils (icotool).
set -euo pipefail
cd "$(dirname "$0")/../src/res/icons"

for tool in rsvg-convert convert icotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "make-icons.sh: $tool not found; install librsvg2-bin imagemagick icoutils" >&2
    exit 1
  fi
done

id=org.zandrel.Zandrel
svg=$id.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Icons of the Linux desktop (hicolor theme).
for n in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${n}x${n}/apps"
  rsvg-convert -w "$n" -h "$n" "$svg" -o "hicolor/${n}x${n}/apps/$id.png"
done

# The Windows icon group: 48, 32, 24, 16 in 16 and in 256 colours, then
# 256, 48, 32, 24, 16 in 32-bit. Palette images carry only on/off
# transparency, so alpha is cut at half before quantising.
low=()
for depth in 4 8; do
  colours=$((1 << depth))
  low+=(-b "$depth")
  for n in 48 32 24 16; do
    out="$work/c${colours}_$n.png"
    convert "hicolor/${n}x${n}/apps/$id.png" -channel A -threshold 50% +channel \
      +dither -colors "$colours" "PNG8:$out"
    low+=("$out")
  done
done
icotool -c -o zandrel.ico "${low[@]}" \
  -b 32 -r "hicolor/256x256/apps/$id.png" \
  "hicolor/48x48/apps/$id.png" "hicolor/32x32/apps/$id.png" \
  "hicolor/24x24/apps/$id.png" "hicolor/16x16/apps/$id.png"

echo "make-icons.sh: icons written to $(pwd)"
