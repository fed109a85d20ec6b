#!/usr/bin/env bash
# Installs what building and running the game needs on Debian: the compiler and build tools,
# SDL2 with its font part and its image part for the tests (sound is mixed by the game itself),
# libpng and libjpeg (pictures from the web are decoded with them directly, screenshots
# written with libpng), JSON, curl, the test
# and benchmark libraries (and a small web server for the web client's tests), gettext's msgfmt
# (it makes the catalogues of the words in po/), the fonts the pictures are drawn with,
# eSpeak NG (libespeak-ng-dev for its header, espeak-ng-data for its voices: the ticket desk speaks the letters
# the child taps, loaded only when first used), and the packaging tools (the
# metainfo check, the .deb), and a virtual X server (xvfb-run) for the benchmark of a calm
# screen in a real window. Only what is missing is installed.
# With --fuzz also clang and its libFuzzer runtime for scripts/fuzz.sh; should those not install,
# the fuzz script runs its built-in mutation loop instead, so their failure stops nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  appstream dpkg-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev libjpeg-dev
  nlohmann-json3-dev libcurl4-openssl-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev libcpp-httplib-dev
  gettext
  fonts-noto-color-emoji fonts-quicksand fonts-dejavu-core
  libespeak-ng-dev espeak-ng-data
  xvfb xauth
)

# libclang-rt-dev is the libFuzzer runtime of the default clang (libclang-rt-14-dev on Debian 12).
fuzz_packages=(clang libclang-rt-dev)

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
fuzz_missing=()
[ "${1:-}" = "--fuzz" ] && mapfile -t fuzz_missing < <(missing_of "${fuzz_packages[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#fuzz_missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#fuzz_missing[@]} -gt 0 ]; then
  echo "Installing for the fuzz targets: ${fuzz_missing[*]}"
  $sudo apt-get install -y -q --no-install-recommends "${fuzz_missing[@]}" ||
    echo "setup: clang or libFuzzer could not be installed; scripts/fuzz.sh will use its built-in mutation loop"
fi
