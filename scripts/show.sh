#!/usr/bin/env bash
# Installs what the show needs, builds the program alone, and runs the show
# (quorlune /s) with the default settings an installation gives a new user.
# With a display the show runs there until a key, a click or the pointer
# ends it. With no display it runs on a virtual one for a few seconds with a
# fresh temporary home (so it shows the pictures shipped with it), saves
# screenshots into ./screenshots/, prints where they are, and ends the show.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh show
# The program and its pictures only: no tests, no benchmarks (scripts/test.sh
# turns them on in the same folder).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF -DQV_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build -j"${QV_JOBS:-$(nproc)}" --target quorlune qv_shipped_pictures

# The default settings an installation leaves in /etc/xdg/quindle/user.reg,
# read while the user has no settings of their own (a user who has keeps
# theirs).
defaults=$(mktemp -d)
mkdir -p "$defaults/quindle"
cp resources/linux/user.reg "$defaults/quindle/user.reg"
export XDG_CONFIG_DIRS="$defaults:${XDG_CONFIG_DIRS:-/etc/xdg}"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  status=0
  build/bin/quorlune /s || status=$?
  rm -rf "$defaults"
  exit "$status"
fi

echo "show: no display; running the show on a virtual one"
source scripts/xvfb.sh
home=$(mktemp -d)
show_pid=""
cleanup() {
  if [ -n "$show_pid" ] && kill -0 "$show_pid" 2>/dev/null; then kill "$show_pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$home" "$defaults"
}
trap cleanup EXIT
start_xvfb 1920x1080x24
mkdir -p "$home/config" "$home/data" "$home/tmp"
# A new user: no settings and no photo list of their own, so the show takes
# the default settings and the pictures shipped with the program.
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp

build/bin/quorlune /s &
show_pid=$!

shots="$root/screenshots"
mkdir -p "$shots"
rm -f "$shots"/show-*.png
for n in 1 2 3; do
  sleep 3
  if ! kill -0 "$show_pid" 2>/dev/null; then
    echo "show: the show ended early" >&2
    exit 1
  fi
  import -window root "$shots/show-$n.png"
done

# Any key other than the show's own ends it.
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$show_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$show_pid" 2>/dev/null; then
  echo "show: the show did not end on a key" >&2
  exit 1
fi
wait "$show_pid" || true
show_pid=""
echo "show: screenshots saved:"
ls -1 "$shots"/show-*.png
