#!/usr/bin/env bash
# Renders the raster images in assets/images from the SVG sources beside this
# script and copies the ones the program draws from their vectors (the logo
# and the dashboard's waves, rendered at the size they are shown). Needs
# rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail

src="$(cd "$(dirname "$0")" && pwd)"
out="$src/../images"
mkdir -p "$out"

render() { # name width height
    rsvg-convert -w "$2" -h "$3" "$src/$1.svg" -o "$out/$1.png"
}

render welcome 640 640
render right_arrow 96 96
render onboarding_1 640 640
render onboarding_2 640 640
render onboarding_3 640 640

cp "$src/logo.svg" "$src/waves.svg" "$out/"

ls -l "$out"
