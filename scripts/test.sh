#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build, the
# sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer), the fuzz
# targets for a bounded time, and the Windows build's tests under Wine. Tests that need a display get a virtual X
# server started here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${QV_JOBS:-$(nproc)}

bash scripts/setup.sh test

# One virtual X server for the display tests of both builds.
source scripts/xvfb.sh
start_xvfb 1280x1024x24
trap stop_xvfb EXIT

run_build() {  # dir, extra cmake args...
  local dir=$1; shift
  # The tests and benchmarks on, also in a folder scripts/show.sh made
  # without them.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=ON -DQV_BENCH=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900
}

echo "== build and tests"
run_build build
echo "== sanitizer build and tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp \
  run_build build-asan -DQV_SANITIZE=ON -DQV_BENCH=OFF

if [ -x tests/fuzz/run.sh ]; then
  echo "== fuzz targets"
  tests/fuzz/run.sh "$root/build-fuzz"
fi
# Its own virtual X server and Wine prefix; it installs its own extras.
bash scripts/windows-build.sh
echo "== all tests passed"
