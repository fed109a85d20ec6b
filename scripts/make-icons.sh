#!/usr/bin/env bash
# Draws the application icon in every size the desktop asks for, with the game itself: the
# headless player takes a screenshot of packaging/icon (a one-scene assets folder made of the
# game's own pictures) on a square window of each size. The PNGs are committed; run this
# after changing the icon's scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/test/airport-trip}
out=packaging/icons
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for size in 32 48 64 128 256 512; do
  printf 'screenshot %s\n' "$PWD/$out/airport-trip-$size.png" |
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --headless --assets packaging/icon \
      --settings assets/settings/deployment.json --window "${size}x$size" --data-dir "$data" --script -
done
echo "icons in $out"
