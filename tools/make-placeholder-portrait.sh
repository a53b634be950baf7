#!/usr/bin/env bash
# Writes data/P_PaszportIcon.bmp: the neutral placeholder portrait the designer's preview
# places in every photo field. 413 x 531 px (35 x 45 mm at 300 dpi), 24-bit BMP, greys only.
set -euo pipefail
out="${1:-$(dirname "$0")/../data/P_PaszportIcon.bmp}"
convert -size 413x531 xc:'#c8c8c8' \
  -fill '#6e6e6e' -draw 'ellipse 206,585 215,175 0,360' \
  -fill '#d9d9d9' -draw 'rectangle 168,320 244,430' \
  -fill '#4b4b4b' -draw 'ellipse 206,205 105,128 0,360' \
  -fill '#e4e4e4' -draw 'ellipse 206,235 92,118 0,360' \
  -fill '#8c8c8c' -draw 'ellipse 170,215 11,6 0,360' -draw 'ellipse 242,215 11,6 0,360' \
  -stroke '#8c8c8c' -strokewidth 3 -fill none -draw 'line 206,230 200,272' \
  -draw 'arc 180,285 232,315 20,160' \
  -type TrueColor -compress None "BMP3:$out"
