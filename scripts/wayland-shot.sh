#!/usr/bin/env bash
# A screenshot of the native Wayland show on two outputs of different sizes:
# a headless sway with a 1280x720 output at 0,0 and a 1920x1080 one at
# 1280,0, the show over both, and grim of the whole layout.
#   bash scripts/wayland-shot.sh [build-dir] [picture]
# Defaults: build, and docs/screenshots/wayland-two-outputs.jpg. The build
# needs the targets quorlune and qv_shipped_pictures. Run as root, sway and
# the show run as the user nobody (sway refuses root) in a network namespace
# of their own (the show's single-instance guard is an abstract socket).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
picture=$(realpath -m "${2:-$root/docs/screenshots/wayland-two-outputs.jpg}")
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if [ -z "${QV_SHOT_UNSHARED:-}" ]; then
    exec env QV_SHOT_UNSHARED=1 unshare -n bash "$0" "$build" "$picture"
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

work=$(mktemp -d /tmp/qv-wayland-shot.XXXXXX)
mkdir -p "$work/rt" "$work/home/config" "$work/home/data" "$work/home/tmp" "$work/defaults/quindle"
# The shipped settings, the photos in order: the same photo every time.
sed 's/^"DisplayInSequence"=.*/"DisplayInSequence"="True"/' "$root/resources/linux/user.reg" \
  >"$work/defaults/quindle/user.reg"
cat >"$work/sway.cfg" <<CFG
output HEADLESS-1 resolution 1280x720 position 0 0
xwayland disable
exec sh -c 'echo "\$WAYLAND_DISPLAY \$SWAYSOCK" > $work/home/sockets'
CFG
chmod -R a+rX "$work"
chmod 0700 "$work/rt"
[ ${#as_user[@]} -eq 0 ] || chown -R 65534:65534 "$work/rt" "$work/home"
# Started straight from here (no function or subshell between), so that
# $! is the process itself and the trap ends it.
run=("${as_user[@]}" env -i HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
  XDG_DATA_HOME="$work/home/data" TMPDIR="$work/home/tmp" XDG_CONFIG_DIRS="$work/defaults"
  XDG_RUNTIME_DIR="$work/rt" PATH=/usr/bin:/bin)
"${run[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.cfg" >"$work/sway.log" 2>&1 &
sway=$!
show=""
trap 'kill $show $sway 2> /dev/null || true; wait' EXIT
for _ in $(seq 100); do [ -s "$work/home/sockets" ] && break; sleep 0.1; done
read -r wayland swaysock <"$work/home/sockets"
session=("${run[@]}" WAYLAND_DISPLAY="$wayland" SWAYSOCK="$swaysock")
"${session[@]}" swaymsg create_output >/dev/null
"${session[@]}" swaymsg output HEADLESS-2 resolution 1920x1080 position 1280 0 >/dev/null

"${session[@]}" "$build/bin/quorlune" /s >"$work/quorlune.log" 2>&1 &
show=$!
# Up when the screens hold the photo: black outputs compress to a few KB.
for _ in $(seq 60); do
  sleep 0.5
  "${session[@]}" grim -t png "$work/home/shot.png" 2>/dev/null || continue
  [ "$(stat -c %s "$work/home/shot.png")" -gt 200000 ] && break
done
sleep 3
# A photo's grain makes a lossless picture of the whole layout megabytes.
"${session[@]}" grim -t jpeg -q 85 "$work/home/shot.jpg"
kill -0 "$show" || { echo "the show ended: $work/quorlune.log" >&2; exit 1; }
mkdir -p "$(dirname "$picture")"
cp "$work/home/shot.jpg" "$picture"
echo "$picture"
