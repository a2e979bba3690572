#!/usr/bin/env bash
# Renders the icon's larger sizes for desktops and HiDPI screens from tessarin.svg (needs rsvg-convert,
# Debian's librsvg2-bin). The results are committed beside it; run this again only after changing the
# picture. The 32x32 window icon stays the hand-made one of data/make_icon.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$here/tessarin.svg" --output "$here/tessarin-$size.png"
done
