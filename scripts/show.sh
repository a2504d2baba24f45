#!/usr/bin/env bash
# Installs what is needed, builds, and runs the show (quorlune /s).
# With a display the show runs there until a key, a click or the pointer
# ends it. With no display it runs on a virtual one for a few seconds with a
# fresh temporary home (so it shows the pictures shipped with it), saves
# screenshots into ./screenshots/, prints where they are, and ends the show.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${QV_JOBS:-$(nproc)}"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/bin/quorlune /s
fi

echo "show: no display; running the show on a virtual one"
source scripts/xvfb.sh
home=$(mktemp -d)
show_pid=""
cleanup() {
  if [ -n "$show_pid" ] && kill -0 "$show_pid" 2>/dev/null; then kill "$show_pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$home"
}
trap cleanup EXIT
start_xvfb 1920x1080x24
mkdir -p "$home/config/quindle" "$home/data" "$home/tmp"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data TMPDIR=$home/tmp
# The settings key as an installation leaves it: with it and no photo list,
# the show takes the pictures shipped with the program.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver]\r\n"ShowQuindleInfo"="True"\r\n\r\n' \
  >"$home/config/quindle/user.reg"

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
