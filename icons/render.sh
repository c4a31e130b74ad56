#!/bin/sh
# Renders the application's icon files from the source drawing mark.svg. The results are committed, so
# this runs only when the drawing changes: it needs rsvg-convert (librsvg2-bin) and python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {
    rsvg-convert --width "$1" --height "$1" --output "$2" "$here/mark.svg"
}

# The icon theme's sizes, each drawn from the drawing itself; 256 pixels is the 128-pixel icon at scale 2.
for size in 16 24 32 48 64 128; do
    render "$size" "$here/${size}x${size}.png"
done
render 256 "$here/128x128@2x.png"

# The container formats embed PNG images; each size is drawn from the vector source rather than scaled
# from another bitmap, so small sizes stay sharp.
for size in 16 32 48 64 128 256 512 1024; do
    render "$size" "$work/$size.png"
done
python3 "$here/pack_icons.py" "$work" "$here/icon.icns" "$here/icon.ico"
