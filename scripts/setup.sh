#!/usr/bin/env bash
# Installs what building and running the game needs on Debian: the compiler and build tools,
# SDL2 with its font and image parts (sound is mixed by the game itself), JSON, curl, the test
# and benchmark libraries, and the fonts the pictures are drawn with. Only what is missing is installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  nlohmann-json3-dev libcurl4-openssl-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev
  fonts-noto-color-emoji fonts-quicksand fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
