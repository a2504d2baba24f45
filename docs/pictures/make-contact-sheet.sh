#!/usr/bin/env bash
# Makes docs/pictures/contact-sheet.jpg from the shipped pictures that the
# build renders into <build>/share/quindle-vorlune/: each picture 100 pixels
# high with its file name and size below it. Needs ImageMagick.
#   bash docs/pictures/make-contact-sheet.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
pictures=$build/share/quindle-vorlune
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

n=0
for file in "$pictures"/*; do
  name=$(basename "$file")
  size=$(identify -format '%w × %h' "$file[0]")
  n=$((n + 1))
  convert "$file[0]" -resize x100 -background '#202020' -fill '#e0e0e0' -font DejaVu-Sans \
    -pointsize 15 label:"$name   $size" -gravity west -append "$work/$(printf %02d $n).png"
done
[ "$n" -gt 0 ] || { echo "no pictures in $pictures: build first" >&2; exit 1; }
convert "$work"/*.png -background '#202020' -gravity north -splice 0x10 -gravity west -append \
  -bordercolor '#202020' -border 8 -quality 86 "$here/contact-sheet.jpg"
echo "wrote $here/contact-sheet.jpg"
