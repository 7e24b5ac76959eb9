#!/usr/bin/env bash
# Renders the raster images in assets/images from the SVG sources beside this
# script. Needs rsvg-convert (Debian: librsvg2-bin) and, for the JPEG logo,
# Qt's qml runner (Debian: qml-qt6).
set -euo pipefail

src="$(cd "$(dirname "$0")" && pwd)"
out="$src/../images"
qml="${QML:-/usr/lib/qt6/bin/qml}"
mkdir -p "$out"

render() { # name width height
    rsvg-convert -w "$2" -h "$3" "$src/$1.svg" -o "$out/$1.png"
}

render welcome 640 640
render right_arrow 96 96
render waves 1280 320
render onboarding_1 640 640
render onboarding_2 640 640
render onboarding_3 640 640

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 512 -h 512 "$src/logo.svg" -o "$tmp/logo.png"
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software timeout 60 \
    "$qml" "$src/to_jpeg.qml" -- "$tmp/logo.png" "$out/logo.jpg"

# The program draws these two from their vectors, at the size they are shown;
# the raster files above stay shipped under their usual names.
cp "$src/logo.svg" "$src/waves.svg" "$out/"

ls -l "$out"
