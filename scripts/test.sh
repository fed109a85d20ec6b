#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything (a compiler warning fails the build) and
# runs every test: once in a normal build and once with the address and undefined-behaviour
# sanitizers; then each fuzz target for a short while (AT_FUZZ_SECONDS, 20 by default;
# scripts/fuzz.sh alone for a long run); last, the tests whose work crosses threads (the ad
# networks, the main-thread queue, the courier) once more under the thread sanitizer; at the
# end the web page (scripts/web.sh build, then its tests under node and headless Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --fuzz
jobs=${AT_JOBS:-$(nproc)}  # AT_JOBS=N for a machine shared with other builds
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAT_WERROR=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DAT_SANITIZE=ON -DAT_BENCH=OFF -DAT_WERROR=ON
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

AT_JOBS=$jobs scripts/fuzz.sh "${AT_FUZZ_SECONDS:-20}"

# The threaded tests under the thread sanitizer: a build of its own, only the test program.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAT_TSAN=ON -DAT_BENCH=OFF -DAT_WERROR=ON
cmake --build build/tsan -j "$jobs" --target airport_tests
# (The sound device's tests too, but not the one that starts the game's window: the GL driver
# is not built for the sanitizer and its own threads are all it would report.)
threaded='*AdThreads*:PictureHelpers.*:FilePrefsTest.WrittenBehindAFailure*:AnalyticsFile.*:AdCallsTest.*:AdsInTheGame.*:MainQueue*:HeldScene.*:CurlWebClient.*:StandInWebClient.*:CrossPromotion.*:SdlAudio.*:CurlLibrary.*:SpeechClips.*:DeskVoice.*-SdlAudio.TheMenu*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/airport_tests --gtest_filter="$threaded"

# The web page (scripts/web.sh): the libraries built once into the user's cache folder (outside
# the clone, kept between runs), the game into build/web/, then the whole trip under node and
# the page in headless Chromium. It adds some 10 minutes on 15 cores and 16 on 2 (cold), which
# would take a 2-core run past its budget: on fewer than 4 cores it runs only with AT_WEB=1;
# AT_WEB=0 leaves it out anywhere.
web=${AT_WEB:-auto}
if [ "$web" = auto ]; then
  if [ "$(nproc)" -ge 4 ]; then web=1; else web=0; fi
fi
if [ "$web" = 1 ]; then
  AT_JOBS=$jobs scripts/web.sh build
  scripts/web.sh test
else
  echo "test: the web page's build and tests are left out on $(nproc) cores (AT_WEB=1 runs them)"
fi
