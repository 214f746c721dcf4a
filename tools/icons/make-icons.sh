#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG into the hicolor
# tree under deploy/linux/icons. The PNGs are kept in the repository, so a
# build needs no SVG renderer; run this again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../.."
id=app.lumora.Lumora
icons=deploy/linux/icons/hicolor
svg=$icons/scalable/apps/$id.svg
command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found (Debian: librsvg2-bin)" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" --format png "$svg" --output "$icons/${size}x${size}/apps/$id.png"
done
