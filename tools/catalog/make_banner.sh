#!/bin/sh
# Draws the start-screen picture app/assets/banner.jpg (1280x800): a sunrise
# over two hills, from gradients only. Needs ImageMagick 6 (`convert`).
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 1280x660 gradient:'#27305a'-'#f6a862' "$work/sky.png"
convert -size 900x900 radial-gradient:'rgba(255,240,200,0.95)'-'rgba(255,200,120,0)' "$work/glow.png"
convert -size 1280x800 xc:'#c9744a' "$work/sky.png" -geometry +0+0 -composite "$work/base.png"
convert "$work/base.png" "$work/glow.png" -geometry +190+140 -compose screen -composite \
  \( -size 1280x800 xc:none -fill '#fff4d6' -draw 'circle 640,590 640,520' -blur 0x6 \) -compose over -composite \
  \( -size 1280x800 xc:none -fill 'rgba(70,40,60,0.92)' \
     -draw "path 'M 0,630 C 250,560 420,600 640,620 C 860,640 1050,560 1280,600 L 1280,800 L 0,800 Z'" -blur 0x2 \) -composite \
  \( -size 1280x800 xc:none -fill 'rgba(40,24,44,0.97)' \
     -draw "path 'M 0,700 C 300,650 500,720 760,690 C 980,665 1150,710 1280,680 L 1280,800 L 0,800 Z'" -blur 0x1 \) -composite \
  -quality 88 -strip "$repo/app/assets/banner.jpg"
