#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Non-interactive and idempotent; runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config git clang libclang-rt-14-dev
  # windows and controls
  libfltk1.3-dev libx11-dev libxext-dev libxft-dev libfontconfig1-dev libxinerama-dev
  fonts-dejavu-core fonts-liberation2
  # pictures
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libgif-dev libopenjp2-7-dev
  libtiff-dev libwebp-dev
  # HEIC/HEIF and AVIF (libheif brings its HEVC and AV1 decoders and the
  # x265 and aom encoders the picture generator uses), JPEG XL
  libheif-dev libjxl-dev
  # AV1 straight through dav1d (the AVIF decoder that holds less memory)
  libdav1d-dev
  # tests
  libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils
  strace
  libxfixes-dev
  # the monitors' refresh rate (RandR), which paces the show's frames
  libxrandr-dev
  # benchmarks and their anchor tools
  libjpeg-turbo-progs imagemagick libvips-tools python3-pil time
  # the screen-saver hosts and the package (tests/hosts)
  xscreensaver x11-xserver-utils libxml2-utils dpkg-dev
  # fuzzing seeds: real-world photos with EXIF (three deliberately corrupt)
  # and WebP wallpapers, copied into the corpora by tests/fuzz/run.sh
  golang-github-rwcarlsen-goexif-dev gnome-backgrounds
  # the phone formats' own decoders, the benchmark's floor
  libheif-examples libjxl-tools
  # the desktop's file chooser that FLTK opens for "Add..." (config_dialog)
  libgtk-3-0
  # the Windows build (scripts/windows-build.sh): MinGW-w64 with POSIX
  # threads for 32-bit Windows and, for machines that cannot run 32-bit
  # programs, 64-bit; Wine to run the tests (wine32 needs the i386
  # architecture, added below)
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# wine32 comes from the i386 architecture.
if [ "$(dpkg --print-architecture)" = "amd64" ] &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
