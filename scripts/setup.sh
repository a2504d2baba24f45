#!/usr/bin/env bash
# Installs the Debian packages a task needs, by group:
#   show     the build of the program and a virtual display for its screenshots
#   test     show, plus the tests, the screen-saver hosts, the package checks,
#            the benchmarks and the fuzzing
#   windows  show, plus the Windows cross build and Wine (with the i386
#            architecture that Wine's 32-bit half comes from)
# No group names every group. Non-interactive and idempotent; runs as root
# or through sudo.
#   bash scripts/setup.sh show
#   bash scripts/setup.sh test windows
set -euo pipefail

SHOW=(
  # toolchain
  build-essential cmake pkg-config
  # windows and controls; the monitors' refresh rate (RandR) paces the frames
  libfltk1.3-dev libx11-dev libxext-dev libxft-dev libfontconfig1-dev libxinerama-dev
  libxfixes-dev libxrandr-dev libxpresent-dev
  # the show native on Wayland: the client library, key maps, text without
  # X, and the protocols' descriptions with their code generator (the
  # layer shell's description comes with the Rust crate of the protocols)
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev
  libxkbcommon-dev libfreetype-dev
  fonts-dejavu-core fonts-liberation2
  # pictures
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libgif-dev libopenjp2-7-dev
  libtiff-dev libwebp-dev
  # HEIC/HEIF and AVIF (libheif brings its HEVC and AV1 decoders and the
  # x265 and aom encoders the picture generator uses), JPEG XL
  libheif-dev libjxl-dev
  # AV1 straight through dav1d (the AVIF decoder that holds less memory)
  libdav1d-dev
  # scripts/show.sh without a display: a virtual one, a key to end the
  # show, and screenshots
  xvfb xauth xdotool x11-utils imagemagick
)

TEST=(
  git clang libclang-rt-14-dev
  libgtest-dev libgmock-dev strace
  # benchmarks and their anchor tools
  libjpeg-turbo-progs libvips-tools python3-pil time
  # the screen-saver hosts run for real (tests/hosts): XScreenSaver, MATE's
  # screen saver under its own session bus, XSecureLock
  xscreensaver x11-xserver-utils mate-screensaver xsecurelock dbus dbus-x11
  # the native Wayland show on a headless compositor: its idle daemon,
  # screenshots, typed keys, and X11 clients beside it
  sway swayidle grim wtype xwayland
  # the package's checks: the XScreenSaver entry against its DTD, the
  # desktop entries, Debian's policy
  libxml2-utils dpkg-dev desktop-file-utils lintian
  # fuzzing seeds: real-world photos with EXIF (three deliberately corrupt)
  # and WebP wallpapers, copied into the corpora by tests/fuzz/run.sh
  golang-github-rwcarlsen-goexif-dev gnome-backgrounds
  # the phone formats' own decoders, the benchmark's floor
  libheif-examples libjxl-tools
  # the desktop's file chooser that FLTK opens for "Add..." (config_dialog)
  libgtk-3-0
)

# MinGW-w64 with POSIX threads for 32-bit Windows and, for machines that
# cannot run 32-bit programs, 64-bit; Wine to run the tests (wine32 needs
# the i386 architecture, added below).
WINDOWS=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64
)

groups=("$@")
if [ "${#groups[@]}" -eq 0 ]; then groups=(show test windows); fi

packages=("${SHOW[@]}")
windows=0
for group in "${groups[@]}"; do
  case "$group" in
    show) ;;
    test) packages+=("${TEST[@]}") ;;
    windows) packages+=("${WINDOWS[@]}"); windows=1 ;;
    *) echo "setup: unknown group '$group' (show, test, windows)" >&2; exit 2 ;;
  esac
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# wine32 comes from the i386 architecture; only the Windows build adds it.
if [ "$windows" -eq 1 ] && [ "$(dpkg --print-architecture)" = "amd64" ] &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: all packages present (${groups[*]})"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
