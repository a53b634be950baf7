#!/usr/bin/env bash
# Writes the capture program's sample photos into data/: "P_paszport.bmp" (passport sample),
# "P_PJ.bmp" (driving-licence sample) and "PhotoKal.bmp" (printer calibration photo). Drawn
# head-and-shoulders portraits on a uniform background, 600 x 800 px, 24-bit BMP; the
# calibration photo adds a grey scale, primary and secondary colours and skin tones.
set -euo pipefail
dir="${1:-$(dirname "$0")/../data}"

# portrait BACKGROUND SKIN HAIR CLOTHES OUT
portrait() {
  convert -size 600x800 xc:"$1" \
    -fill "$4" -draw 'ellipse 300,865 300,300 0,360' \
    -fill "$2" -draw 'rectangle 255,480 345,600' \
    -fill "$3" -draw 'ellipse 300,300 150,175 0,360' \
    -fill "$2" -draw 'ellipse 300,345 128,162 0,360' \
    -draw 'ellipse 170,350 18,34 0,360' -draw 'ellipse 430,350 18,34 0,360' \
    -fill '#ffffff' -draw 'ellipse 248,320 22,11 0,360' -draw 'ellipse 352,320 22,11 0,360' \
    -fill '#3a2a20' -draw 'circle 248,320 248,329' -draw 'circle 352,320 352,329' \
    -stroke "$3" -strokewidth 6 -fill none \
    -draw 'line 220,290 276,286' -draw 'line 324,286 380,290' \
    -stroke '#b07c64' -strokewidth 4 -draw 'line 300,330 292,395' -draw 'line 292,395 312,398' \
    -stroke '#a04848' -strokewidth 5 -draw 'arc 262,420 338,450 20,160' \
    -type TrueColor -compress None "BMP3:$5"
}

portrait '#dde1e6' '#e2b99c' '#4a3222' '#2c3a55' "$dir/P_paszport.bmp"
portrait '#e4e4e4' '#d7a887' '#1e1a18' '#5a2e2e' "$dir/P_PJ.bmp"

# The calibration photo: the passport portrait below three rows of patches.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
portrait '#dde1e6' '#e2b99c' '#4a3222' '#2c3a55' "$tmp/face.bmp"
greys=()
for v in 0 26 51 77 102 128 153 179 204 230 255; do
  greys+=(-size 54x60 "xc:rgb($v,$v,$v)")
done
convert "${greys[@]}" +append -gravity center -background '#808080' -extent 600x60 "$tmp/greys.png"
convert -size 100x70 xc:'#ff0000' xc:'#00ff00' xc:'#0000ff' xc:'#00ffff' xc:'#ff00ff' xc:'#ffff00' \
  +append "$tmp/colours.png"
convert -size 100x70 xc:'#f3d9c6' xc:'#e8bc9c' xc:'#d29f7c' xc:'#b07b58' xc:'#8a5a3c' xc:'#5c3a26' \
  +append "$tmp/skin.png"
convert "$tmp/face.bmp" -crop 600x600+0+150 +repage "$tmp/face.png"
convert "$tmp/greys.png" "$tmp/colours.png" "$tmp/skin.png" "$tmp/face.png" -append \
  -gravity north -background '#808080' -extent 600x800 \
  -type TrueColor -compress None "BMP3:$dir/PhotoKal.bmp"
