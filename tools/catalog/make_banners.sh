#!/bin/sh
# Draws the nine programme header banners app/assets/r0.jpeg .. r8.jpeg
# (1280x480 each): a sky-like gradient, two soft glows and a pair of
# translucent waves, one palette per banner. Programmes without artwork show
# one of them, blurred, behind their header. Needs ImageMagick 6 (`convert`).
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

W=1280
H=480

# An offset as ImageMagick wants it, signs included ("+40-120").
offset() {
    printf '%+d%+d' "$1" "$2"
}

# banner index, gradient from, gradient to, gradient angle, glow colour,
# glow x, glow y, second glow colour, wave colour, wave crest offset
banner() {
    n=$1 from=$2 to=$3 angle=$4 glow=$5 gx=$6 gy=$7 glow2=$8 wave=$9 shift=${10}
    out="$repo/app/assets/r$n.jpeg"
    convert -size ${W}x${H} -define gradient:angle="$angle" gradient:"$from"-"$to" "$work/base.png"
    convert -size 760x760 radial-gradient:"$glow"-'rgba(0,0,0,0)' "$work/glow.png"
    convert -size 520x520 radial-gradient:"$glow2"-'rgba(0,0,0,0)' "$work/glow2.png"
    # Crest heights move with the shift so no two banners share a skyline.
    y1=$((300 + shift))
    y2=$((360 - shift))
    y3=$((330 + shift / 2))
    convert "$work/base.png" \
        "$work/glow.png" -geometry "$(offset $((gx - 380)) $((gy - 380)))" -compose screen -composite \
        "$work/glow2.png" -geometry "$(offset $((W - gx - 260)) $((H - gy - 200)))" -compose screen -composite \
        \( -size ${W}x${H} xc:none -fill "$wave" \
           -draw "path 'M 0,$y1 C 260,$((y1 - 70)) 520,$((y2 + 40)) 760,$y2 C 980,$((y2 - 40)) 1140,$((y3 - 60)) $W,$y3 L $W,$H L 0,$H Z'" \
           -blur 0x3 \) -compose over -composite \
        \( -size ${W}x${H} xc:none -fill 'rgba(0,0,0,0.28)' \
           -draw "path 'M 0,$((y2 + 50)) C 320,$((y2 + 10)) 600,$((y1 + 90)) 900,$((y1 + 60)) C 1080,$((y1 + 40)) 1200,$((y3 + 50)) $W,$((y3 + 40)) L $W,$H L 0,$H Z'" \
           -blur 0x2 \) -compose over -composite \
        -quality 84 -sampling-factor 4:2:0 -strip "$out"
}

banner 0 '#1d2b64' '#f8cdda' 135 'rgba(255,214,170,0.85)' 980 140 'rgba(140,180,255,0.55)' 'rgba(40,30,90,0.55)' 0
banner 1 '#0f3443' '#34e89e' 160 'rgba(210,255,230,0.70)' 300 120 'rgba(120,220,255,0.45)' 'rgba(10,50,60,0.55)' 30
banner 2 '#42275a' '#e96f6f' 120 'rgba(255,200,150,0.80)' 640 80 'rgba(255,150,200,0.45)' 'rgba(60,20,60,0.55)' -20
banner 3 '#141e30' '#4d79b3' 150 'rgba(180,210,255,0.75)' 1040 200 'rgba(255,230,180,0.40)' 'rgba(15,25,55,0.60)' 45
banner 4 '#5a3f37' '#f2c57c' 135 'rgba(255,240,200,0.85)' 420 160 'rgba(255,180,120,0.50)' 'rgba(80,45,35,0.55)' 10
banner 5 '#093028' '#6fb3a0' 170 'rgba(220,255,240,0.65)' 880 100 'rgba(255,240,190,0.40)' 'rgba(8,45,40,0.60)' -35
banner 6 '#2c3e50' '#bd8bd6' 140 'rgba(245,215,255,0.75)' 220 180 'rgba(160,200,255,0.50)' 'rgba(40,30,70,0.55)' 25
banner 7 '#3a1c71' '#ffaf7b' 110 'rgba(255,220,180,0.80)' 1100 120 'rgba(220,140,255,0.45)' 'rgba(50,20,80,0.55)' -10
banner 8 '#1f4037' '#c6dc8c' 155 'rgba(250,255,210,0.75)' 560 140 'rgba(170,230,200,0.45)' 'rgba(25,60,45,0.55)' 40

ls -l "$repo"/app/assets/r[0-8].jpeg
