#!/usr/bin/env bash
# The show on Wayland, natively and as an X11 client of Xwayland, side by
# side: the processor time (user plus system, from /proc/PID/stat) of the
# program and of the compositor (sway, and Xwayland on the X11 path) over a
# fixed window, at Speed 1000 and at Speed 984, on one headless 1920x1080
# output. Each case gets a fresh sway and a fresh home for the program.
#
#   bash bench/wayland/run.sh [build-dir]     (default: build)
#
# The build needs the targets quorlune and qv_shipped_pictures. Run as root,
# sway and the program run as the user nobody (sway refuses root) in a
# network namespace of their own, so that another show on the machine does
# not stop this one (the single-instance guard is an abstract socket).
# QV_BENCH_SECONDS (default 10): the measured window, after a settling second.
# Results also go to <build-dir>/bench-wayland.md as a Markdown table.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${QV_BENCH_SECONDS:-10}
program=$build/bin/quorlune
[ -x "$program" ] || { echo "no $program: build quorlune and qv_shipped_pictures" >&2; exit 1; }
for tool in sway grim Xwayland setpriv; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  if [ -z "${QV_BENCH_UNSHARED:-}" ]; then
    exec env QV_BENCH_UNSHARED=1 unshare -n bash "$0" "$build"
  fi
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

work=$(mktemp -d /tmp/qv-bench-wayland.XXXXXX)
chmod 755 "$work"
tick=$(getconf CLK_TCK)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# User plus system clock ticks of a process (0 when there is no process).
ticks() {
  if [ -z "$1" ] || [ ! -r "/proc/$1/stat" ]; then echo 0; return; fi
  # The name in parentheses may hold spaces: count the fields after it.
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# The Xwayland serving DISPLAY $1: wlroots starts it detached from sway.
xwayland_of() {
  local pid
  for pid in $(pgrep -x Xwayland || true); do
    if [ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | awk '{ print $2 }')" = "$1" ]; then
      echo "$pid"
      return
    fi
  done
}

# One case: way (native or xwayland) and speed. Prints
# "way speed program% sway% xwayland% moving".
measure() {
  local way=$1 speed=$2
  local dir=$work/$way-$speed
  mkdir -p "$dir/rt" "$dir/home/config" "$dir/home/data" "$dir/home/tmp" "$dir/defaults/quindle"
  # The shipped settings at this speed, the photos in order: every case
  # shows the same photo.
  sed -e "s/^\"Speed\"=.*/\"Speed\"=\"$speed\"/" \
    -e 's/^"DisplayInSequence"=.*/"DisplayInSequence"="True"/' \
    "$root/resources/linux/user.reg" >"$dir/defaults/quindle/user.reg"
  # sway tells its sockets through a command it runs once it is up.
  cat >"$dir/sway.cfg" <<CFG
output HEADLESS-1 resolution 1920x1080 position 0 0
xwayland enable
exec sh -c 'echo "\$WAYLAND_DISPLAY \$DISPLAY" > $dir/home/sockets'
CFG
  chmod -R a+rX "$dir"
  chmod 0700 "$dir/rt"
  [ ${#as_user[@]} -eq 0 ] || chown -R 65534:65534 "$dir/rt" "$dir/home"
  local base=(env -i HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/config"
    XDG_DATA_HOME="$dir/home/data" TMPDIR="$dir/home/tmp" XDG_CONFIG_DIRS="$dir/defaults"
    XDG_RUNTIME_DIR="$dir/rt" PATH=/usr/bin:/bin)
  "${as_user[@]}" "${base[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$dir/sway.cfg" >"$dir/sway.log" 2>&1 &
  local sway=$!
  pids+=("$sway")
  local _
  for _ in $(seq 100); do [ -s "$dir/home/sockets" ] && break; sleep 0.1; done
  local wayland display
  read -r wayland display <"$dir/home/sockets" || { echo "sway did not start: $dir/sway.log" >&2; exit 1; }
  local session=("${base[@]}" WAYLAND_DISPLAY="$wayland")
  local show=("${session[@]}")
  [ "$way" = native ] || show+=(QUORLUNE_DISPLAY=x11 DISPLAY="$display")
  "${as_user[@]}" "${show[@]}" "$program" /s >"$dir/quorlune.log" 2>&1 &
  local show_pid=$!
  pids+=("$show_pid")

  # Up when the screen holds a photo: a black screen compresses to a few KB.
  local up=no
  for _ in $(seq 60); do
    "${as_user[@]}" "${session[@]}" grim -t png "$dir/home/shot.png" 2>/dev/null || true
    if [ "$(stat -c %s "$dir/home/shot.png" 2>/dev/null || echo 0)" -gt 100000 ]; then up=yes; break; fi
    kill -0 "$show_pid" 2>/dev/null || break
    sleep 0.5
  done
  [ $up = yes ] || { echo "$way, Speed $speed: the show did not come up ($dir)" >&2; exit 1; }
  local xwayland=""
  [ "$way" = native ] || xwayland=$(xwayland_of "$display")
  sleep 1

  local p0 s0 x0 t0 p1 s1 x1 t1
  p0=$(ticks "$show_pid"); s0=$(ticks "$sway"); x0=$(ticks "$xwayland"); t0=$(date +%s.%N)
  sleep "$seconds"
  p1=$(ticks "$show_pid"); s1=$(ticks "$sway"); x1=$(ticks "$xwayland"); t1=$(date +%s.%N)
  kill -0 "$show_pid" 2>/dev/null || { echo "$way, Speed $speed: the show ended ($dir)" >&2; exit 1; }

  # The photo moves: two screens a second apart differ.
  local moving=no
  "${as_user[@]}" "${session[@]}" grim -t ppm "$dir/home/a.ppm"
  sleep 1
  "${as_user[@]}" "${session[@]}" grim -t ppm "$dir/home/b.ppm"
  cmp -s "$dir/home/a.ppm" "$dir/home/b.ppm" || moving=yes
  mv "$dir/home/shot.png" "$dir/shot.png"
  rm -f "$dir/home/a.ppm" "$dir/home/b.ppm"

  kill "$show_pid" 2>/dev/null || true
  wait "$show_pid" 2>/dev/null || true
  kill "$sway" 2>/dev/null || true
  wait "$sway" 2>/dev/null || true
  awk -v w="$way" -v s="$speed" -v m="$moving" -v tick="$tick" -v t0="$t0" -v t1="$t1" \
    -v p=$((p1 - p0)) -v c=$((s1 - s0)) -v x=$((x1 - x0)) -v xw="$xwayland" \
    'BEGIN { f = 100 / tick / (t1 - t0);
             printf "%s %s %.1f %.1f %s %s\n", w, s, p * f, c * f, (xw == "" ? "-" : sprintf("%.1f", x * f)), m }'
}

results=$work/results
: >"$results"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); window ${seconds} s after a settling second"
for speed in 1000 984; do
  for way in native xwayland; do
    measure "$way" "$speed" >>"$results"
    tail -n 1 "$results"
  done
done

report=$build/bench-wayland.md
awk '
  { way[$1 " " $2] = $0; prog[$1 " " $2] = $3; comp[$1 " " $2] = $4 + ($5 == "-" ? 0 : $5)
    order[++n] = $1 " " $2 }
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "-" }
  END {
    print "| Speed | Way | Program | sway | Xwayland | Together | Photo moves |"
    print "|---|---|---|---|---|---|---|"
    for (i = 1; i <= n; ++i) {
      split(way[order[i]], f, " ")
      printf "| %s | %s | %s %% | %s %% | %s | %.1f %% of a core | %s |\n", f[2],
        (f[1] == "native" ? "native Wayland" : "X11 through Xwayland"), f[3], f[4],
        (f[5] == "-" ? "-" : f[5] " %"), f[3] + f[4] + (f[5] == "-" ? 0 : f[5]), f[6]
    }
    print ""
    print "Goal: native no more than the Xwayland path in total (program + compositor)."
    print ""
    print "| Speed | native / Xwayland: program | compositor | together | goal |"
    print "|---|---|---|---|---|"
    for (s = 1; s <= 2; ++s) {
      speed = (s == 1 ? 1000 : 984)
      n1 = "native " speed; x1 = "xwayland " speed
      tn = prog[n1] + comp[n1]; tx = prog[x1] + comp[x1]
      printf "| %d | %s | %s | %s | %s |\n", speed, ratio(prog[n1], prog[x1]),
        ratio(comp[n1], comp[x1]), ratio(tn, tx), (tn <= tx ? "met" : "NOT met")
    }
  }' "$results" | tee "$report"
echo "screens of each case and the logs: $work"
