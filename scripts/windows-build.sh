#!/usr/bin/env bash
# The Windows build: cross-compiles with MinGW-w64 (the POSIX-threads
# variant) and runs the tests under Wine on a virtual X server, in a fresh
# Wine prefix that is removed afterwards.
#
# The product is 32-bit (build-win32, cmake/mingw-i686.cmake); it is always
# built. Its tests run under wine32 where the kernel can start 32-bit
# programs; where it cannot (some virtual machines), the same sources are
# built once more for 64-bit Windows (build-win64) and their tests run under
# wine64 instead. The script says which.
#
# Usage: scripts/windows-build.sh   (QV_JOBS sets the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QV_JOBS:-$(nproc)}

bash scripts/setup.sh windows

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# The pictures compiled into the program (the preview, the dialog's glyphs,
# the icon) are drawn at build time by the picture generator, which has to run
# on this machine: the native qv-picgen is built first, in the normal build's
# folder when scripts/test.sh has made one, else in a small folder of its own.
if [ -f build/CMakeCache.txt ]; then
  host_dir=build
else
  host_dir=build-host-picgen
  cmake -S . -B "$host_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_BENCH=OFF \
    "${launcher[@]}" >/dev/null
fi
echo "== picture generator for this machine ($host_dir)"
cmake --build "$host_dir" -j"$jobs" --target qv-picgen
host_picgen=$(pwd)/$host_dir/bin/qv-picgen

build() {  # dir toolchain
  cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="cmake/$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQV_BENCH=OFF -DQV_HOST_PICGEN="$host_picgen" "${launcher[@]}" >/dev/null
  cmake --build "$1" -j"$jobs"
}

echo "== Windows build, 32-bit"
build build-win32 mingw-i686.cmake

# wine32 is a 32-bit Linux program itself.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  test_dir=build-win32
  wineserver=/usr/lib/wine/wineserver32
  loader=/usr/lib/wine/wine
else
  echo "== this kernel cannot start 32-bit programs (wine32): the tests run on the 64-bit build"
  build build-win64 mingw-x86_64.cmake
  test_dir=build-win64
  wineserver=/usr/lib/wine/wineserver64
  loader=/usr/lib/wine/wine64
fi

# The system's windows (message boxes) need an X server under Wine.
source scripts/xvfb.sh
start_xvfb 1024x768x24
prefix=$(mktemp -d "${TMPDIR:-/tmp}/qv-wine.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
  stop_xvfb
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINELOADER=$loader
# The tests that write the user's own settings run only in a throwaway profile.
export QV_THROWAWAY_PROFILE=1

echo "== Wine prefix $prefix"
# wineboot may report the 32-bit helpers it could not start on a 64-bit-only
# Wine; the prefix counts once its registry is there.
"$loader" wineboot -i >/dev/null 2>&1 || true
"$wineserver" -w
if [ ! -f "$prefix/system.reg" ]; then
  echo "windows-build: wineboot made no prefix in $prefix" >&2
  exit 1
fi
# One wineserver for the whole run: left to itself it exits a few seconds
# after its last client, and a test starting just then was refused
# ("recvmsg: Connection reset by peer"). The cleanup ends it.
"$wineserver" -p </dev/null >/dev/null 2>&1
# Wine's own services (services.exe, rpcss, plugplay...) are started by the
# first program of a server session and inherit its error stream. Under a
# persistent server they outlive that program, so when a test started them
# CTest waited for its output to close until the test's time ran out. They
# are started here, with nothing to hold open.
"$loader" wineboot </dev/null >/dev/null 2>&1
echo "== tests under Wine ($test_dir)"
ctest --test-dir "$test_dir" --output-on-failure -j"$jobs" --timeout 600
if [ "$test_dir" != build-win32 ]; then
  # What ships is the 32-bit build: its imports are read on this machine.
  echo "== the 32-bit program's imports"
  ctest --test-dir build-win32 --output-on-failure -R imports_system_dlls_only
fi
echo "== Windows tests passed"
