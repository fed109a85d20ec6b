#!/usr/bin/env bash
# The game in a web page.
#
#   scripts/web.sh build        installs what is missing, builds the libraries once into a cache
#                               folder outside the clone, and the game into build/web/
#   scripts/web.sh serve [PORT] serves build/web/ on this machine (default port 8000)
#   scripts/web.sh test         the browser tests: the whole trip under node, and the page in
#                               headless Chromium (tests/web/)
#
# The libraries (SDL2, SDL2_ttf with FreeType and HarfBuzz, libpng, zlib) come from Debian's
# source packages and are built with Debian's emscripten; their folder is keyed by the Debian
# versions and by this recipe, so a new version or a new recipe builds them again and nothing else
# does. Only what the game uses is built, with no configure step: SDL2 without threads (its own
# emscripten configuration), FreeType with the TrueType driver, colour bitmaps (PNG) and the
# smooth rasteriser, HarfBuzz from its one-file build.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${AT_JOBS:-6}"
# Debian's emscripten runs its JavaScript tools with node and Debian's node modules (node-acorn).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/airport-trip-web"
recipe=5   # bump when the library build below changes
sources=(libsdl2 libsdl2-ttf libpng1.6 zlib freetype harfbuzz)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# emscripten to build, chromium and node for the browser tests, fontTools for the emoji subset,
# dpkg-dev for unpacking the source packages.
install_tools() {
  local missing
  mapfile -t missing < <(missing_of emscripten chromium python3-fonttools dpkg-dev nodejs)
  # nodesource's node counts as node
  if command -v node >/dev/null; then
    local m=() p
    for p in "${missing[@]}"; do [ "$p" = nodejs ] || m+=("$p"); done
    missing=("${m[@]}")
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "web: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# The Debian version of a source package as apt would fetch it (the newest it knows).
source_versions() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru; }

ensure_deb_src() {
  if [ -z "$(source_versions zlib | head -1)" ]; then
    echo "web: adding deb-src lines for the configured Debian suites"
    local list=/etc/apt/sources.list.d/airport-trip-web-src.sources
    {
      sed -n '/^Types:.*deb/,/^$/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
        sed 's/^Types:.*/Types: deb-src/'
    } | $sudo tee "$list" >/dev/null
    $sudo apt-get update -q
  fi
}

# Fetches and unpacks one source package into $src, trying its versions newest first (a mirror
# may lack the newest).
fetch_source() {
  local pkg="$1" v
  for v in $(source_versions "$pkg"); do
    if (cd "$src" && apt-get source -q --download-only "$pkg=$v" >/dev/null 2>&1); then
      local upstream="${v#*:}"
      (cd "$src" && dpkg-source -x --no-check "${pkg}_${upstream}.dsc" "$pkg" >/dev/null)
      echo "$pkg=$v"
      return 0
    fi
  done
  echo "web: cannot fetch the source package $pkg" >&2
  return 1
}

key_of_versions() {
  local s=""
  for p in "${sources[@]}"; do s+="$p=$(source_versions "$p" | head -1);"; done
  s+="recipe=$recipe;emcc=$(dpkg-query -W -f='${Version}' emscripten)"
  echo "$s" | sha1sum | cut -c1-12
}

cflags="-O2 -fno-exceptions"

# zlib and libpng: their C files compiled straight, nothing to configure.
build_zlib() {
  local d="$src/zlib" o="$work/zlib"
  mkdir -p "$o"
  local f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    echo "$d/$f.c"
  done | xargs -P "$jobs" -I{} sh -c 'emcc '"$cflags"' -DZ_HAVE_UNISTD_H -c {} -o '"$o"'/$(basename {} .c).o'
  emar rcs "$prefix/lib/libz.a" "$o"/*.o
  cp "$d/zlib.h" "$d/zconf.h" "$prefix/include/"
}

build_png() {
  local d="$src/libpng1.6" o="$work/png"
  mkdir -p "$o"
  cp "$d/scripts/pnglibconf.h.prebuilt" "$d/pnglibconf.h"
  local f
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
    echo "$d/$f.c"
  done | xargs -P "$jobs" -I{} sh -c 'emcc '"$cflags"' -DPNG_ARM_NEON_OPT=0 -I'"$prefix"'/include -c {} -o '"$o"'/$(basename {} .c).o'
  emar rcs "$prefix/lib/libpng.a" "$o"/*.o
  cp "$d/png.h" "$d/pngconf.h" "$d/pnglibconf.h" "$prefix/include/"
}

# FreeType with only the modules a TrueType font with colour bitmaps needs.
build_freetype() {
  local d="$src/freetype" o="$work/freetype"
  mkdir -p "$o/config"
  cat >"$o/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
EOF
  local f
  for f in base/ftsystem base/ftinit base/ftdebug base/ftbase base/ftbbox base/ftglyph base/ftbitmap base/ftmm base/ftstroke \
           truetype/truetype sfnt/sfnt smooth/smooth psnames/psnames gzip/ftgzip; do
    echo "$d/src/$f.c"
  done | xargs -P "$jobs" -I{} sh -c 'emcc '"$cflags"' -DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_USE_PNG -DFT_CONFIG_OPTION_SYSTEM_ZLIB \
      "-DFT_CONFIG_MODULES_H=<ftmodule.h>" -I'"$o"'/config -I'"$d"'/include -I'"$prefix"'/include \
      -c {} -o '"$o"'/$(basename {} .c).o'
  emar rcs "$prefix/lib/libfreetype.a" "$o"/*.o
  cp -r "$d/include/." "$prefix/include/freetype2/"
}

# HarfBuzz from its one-file build, shaping with FreeType's fonts.
build_harfbuzz() {
  local d="$src/harfbuzz" o="$work/harfbuzz"
  mkdir -p "$o" "$prefix/include/harfbuzz"
  em++ -Os -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT -I"$prefix/include/freetype2" \
    -c "$d/src/harfbuzz.cc" -o "$o/harfbuzz.o"
  emar rcs "$prefix/lib/libharfbuzz.a" "$o/harfbuzz.o"
  cp "$d"/src/hb*.h "$prefix/include/harfbuzz/"
}

# SDL2's own configuration for emscripten (include/SDL_config_emscripten.h, picked by
# SDL_config.h) needs no configure step: its C files are compiled straight, the drivers that
# configuration names and no others. (SDL's CMake build would spend some 5 minutes on checks.)
build_sdl2() {
  local d="$src/libsdl2" o="$work/sdl2" part
  mkdir -p "$o" "$prefix/include/SDL2"
  for part in "" atomic audio audio/disk audio/dummy audio/emscripten cpuinfo events file filesystem/emscripten \
              haptic haptic/dummy hidapi joystick joystick/emscripten libm loadso/dlopen locale locale/emscripten \
              misc misc/emscripten power power/emscripten render render/opengles2 render/software sensor \
              sensor/dummy stdlib thread thread/generic timer timer/unix video video/emscripten video/yuv2rgb; do
    ls "$d/src/$part"/*.c
  done | xargs -P "$jobs" -I{} sh -c 'f={}; emcc '"$cflags"' -I'"$d"'/include -c "$f" \
      -o '"$o"'/$(echo "${f#'"$d"'/src/}" | tr / _).o'
  emar rcs "$prefix/lib/libSDL2.a" "$o"/*.o
  cp "$d"/include/*.h "$prefix/include/SDL2/"
}

build_sdl2_ttf() {
  local d="$src/libsdl2-ttf" o="$work/ttf"
  mkdir -p "$o"
  emcc $cflags -DTTF_USE_HARFBUZZ=1 -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
    -I"$prefix/include/harfbuzz" -c "$d/SDL_ttf.c" -o "$o/SDL_ttf.o"
  emar rcs "$prefix/lib/libSDL2_ttf.a" "$o/SDL_ttf.o"
  cp "$d/SDL_ttf.h" "$prefix/include/SDL2/"
}

build_libraries() {
  ensure_deb_src
  local key
  key="$(key_of_versions)"
  prefix="$cache_root/libs-$key"
  if [ -f "$prefix/.done" ]; then
    return 0
  fi
  echo "web: building the libraries into $prefix"
  local start=$SECONDS
  src="$cache_root/src-$key"
  work="$cache_root/work-$key"
  rm -rf "$src" "$work" "$prefix"
  mkdir -p "$src" "$work" "$prefix/lib" "$prefix/include"
  local p
  for p in "${sources[@]}"; do fetch_source "$p"; done >"$prefix/versions.txt"
  build_zlib
  build_png
  build_freetype
  # SDL2 and HarfBuzz take the longest; they build side by side.
  build_harfbuzz &
  local hb=$!
  build_sdl2
  wait $hb
  build_sdl2_ttf
  rm -rf "$src" "$work"
  touch "$prefix/.done"
  # Libraries of older versions or recipes are let go.
  find "$cache_root" -maxdepth 1 -name 'libs-*' ! -name "libs-$key" -exec rm -rf {} +
  echo "web: libraries built in $((SECONDS - start)) s"
}

# The game: configured once into build/web-cmake, the page into build/web/, and the node
# player beside the cmake files (build/web-cmake/airport-trip-node.js).
build_game() {
  local out="$here/build/web" bin="$here/build/web-cmake"
  if [ ! -f "$bin/build.ninja" ] || ! grep -q "AT_WEB_PREFIX:PATH=$prefix\$" "$bin/CMakeCache.txt"; then
    emcmake cmake -S "$here" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAT_WEB_PREFIX="$prefix" \
      -DAT_WEB_OUT="$out" -DAT_BENCH=OFF -DAT_WERROR="${AT_WERROR:-OFF}" >/dev/null
  fi
  cmake --build "$bin" -j "$jobs"
  echo "web: the page is in $out"
}

case "${1:-build}" in
  build)
    install_tools
    build_libraries
    build_game
    ;;
  libs)
    install_tools
    build_libraries
    echo "$prefix"
    ;;
  test)
    # Both need a page built by `scripts/web.sh build`.
    [ -f "$here/build/web/index.html" ] || { echo "web: no page yet; run scripts/web.sh build" >&2; exit 1; }
    data="$(mktemp -d)"
    trap 'rm -rf "$data"' EXIT
    echo "web: the whole trip under node"
    start=$SECONDS
    node "$here/build/web-cmake/airport-trip-node.js" --headless --assets "$here/assets" --data-dir "$data" \
      --script "$here/tests/scenes/whole_trip.script" --dump-state >"$data/state.json"
    python3 - "$data/state.json" <<'PY'
import json, sys
state = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
missing = [k for k in ("L2", "L3", "L4", "L5", "L6") if state["prefs"].get(k) != 1]
if missing:
    sys.exit("web: the whole trip under node ended without " + ", ".join(missing) + " stored: " + json.dumps(state["prefs"]))
print("web: the whole trip under node stored L2-L6 and ended in " + state["sceneName"])
PY
    echo "web: the page in headless Chromium ($((SECONDS - start)) s so far)"
    node "$here/tests/web/page_test.mjs" "$here/build/web" ${AT_WEB_SCREENSHOT:+--screenshot "$AT_WEB_SCREENSHOT"}
    echo "web: tests passed in $((SECONDS - start)) s"
    ;;
  serve)
    port="${2:-8000}"
    [ -f "$here/build/web/index.html" ] || { echo "web: no page yet; run scripts/web.sh build" >&2; exit 1; }
    echo "web: http://localhost:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$here/build/web"
    ;;
  *)
    echo "usage: scripts/web.sh build | serve [PORT] | test" >&2
    exit 2
    ;;
esac
