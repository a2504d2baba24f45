#!/usr/bin/env bash
# A screenshot of the show under the real XScreenSaver daemon: installs the
# build into a temporary prefix, starts a virtual display and the daemon
# (as the user nobody when run as root: the daemon runs no savers as root)
# with a fresh home that picks the saver, activates it, and saves the screen.
#   bash scripts/xscreensaver-shot.sh [build-dir] [monitor widths...]
# With monitor widths (such as 400 640 560) the display is that many
# monitors side by side, and the daemon runs one copy on each.
set -euo pipefail
build=${1:-build}
shift || true
widths=("$@")
width=1280
name=xscreensaver-show
if [ ${#widths[@]} -gt 0 ]; then
  width=0
  for w in "${widths[@]}"; do width=$((width + w)); done
  name=xscreensaver-monitors
fi
work=$(mktemp -d /tmp/qv-xscreensaver-shot.XXXXXX)
chmod 755 "$work"
cmake --install "$build" --prefix "$work/prefix" > /dev/null
chmod -R a+rX "$work/prefix"
mkdir -p "$work/home"
cat > "$work/home/.xscreensaver" <<CONF
lock: False
fade: False
unfade: False
splash: False
mode: one
selected: 0
programs: quorlune --root \n
CONF
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$work/home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 ${width}x480x24 -nolisten tcp -noreset > /dev/null 2>&1 &
xvfb=$!
trap 'kill $daemon $xvfb 2> /dev/null || true' EXIT
sleep 1
x=0
for k in "${!widths[@]}"; do
  output=none
  [ "$k" -eq 0 ] && output=screen
  DISPLAY=$display xrandr --setmonitor "m$k" "${widths[$k]}/169x480/127+$x+0" "$output" > /dev/null
  x=$((x + widths[k]))
done
run() { "${as_user[@]}" env -i HOME="$work/home" DISPLAY="$display" \
  PATH="$work/prefix/libexec/xscreensaver:/usr/bin:/bin" "$@"; }
run xscreensaver -no-splash > "$work/xscreensaver.log" 2>&1 &
daemon=$!
for _ in $(seq 50); do run xscreensaver-command -activate > /dev/null 2>&1 && break; sleep 0.2; done
sleep 5
DISPLAY=$display import -window root "$work/$name.png"
run xscreensaver-command -deactivate > /dev/null 2>&1 || true
echo "$work/$name.png"
