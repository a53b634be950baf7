#!/usr/bin/env bash
# Writes data/FExifTest.jpg: the sample photo whose EXIF block the designer's test file
# "TestRuzaVad.jpg" carries. A drawn rose on a studio grey, 480 x 615 px, then the camera
# make, model, dates and orientation written into a fresh EXIF block with exiv2.
set -euo pipefail
out="${1:-$(dirname "$0")/../data/FExifTest.jpg}"
convert -size 480x615 xc:'#d2d2d2' \
  -fill '#3c7a3c' -draw 'rectangle 236,330 244,600' \
  -draw 'ellipse 200,450 38,14 0,360' -draw 'ellipse 282,500 38,14 0,360' \
  -fill '#b01e32' -draw 'circle 240,250 240,150' \
  -fill '#d2344a' -draw 'circle 240,245 240,180' \
  -fill '#8c1426' -draw 'ellipse 240,240 30,22 0,360' \
  -stroke '#8c1426' -strokewidth 3 -fill none -draw 'arc 190,200 290,290 200,340' \
  -strip -sampling-factor 2x2 -quality 85 "JPEG:$out"
exiv2 -M'set Exif.Image.Make Vimago Studio' \
  -M'set Exif.Image.Model ET-100 Test Camera' \
  -M'set Exif.Image.Orientation 1' \
  -M'set Exif.Image.DateTime 2026:12:15 20:00:00' \
  -M'set Exif.Photo.DateTimeOriginal 2026:12:15 20:00:00' \
  -M'set Exif.Photo.DateTimeDigitized 2026:12:15 20:00:00' \
  -M'set Exif.Photo.PixelXDimension 480' \
  -M'set Exif.Photo.PixelYDimension 615' \
  mo "$out"
