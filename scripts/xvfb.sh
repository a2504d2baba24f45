# Sourced: start_xvfb WxHxD starts a virtual X server on a free display and
# exports DISPLAY; stop_xvfb ends it.
start_xvfb() {
  local geometry=${1:-1280x1024x24}
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp +extension MIT-SHM 3>"$fifo" >/dev/null 2>&1 &
  QV_XVFB_PID=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}
stop_xvfb() {
  if [ -n "${QV_XVFB_PID:-}" ]; then
    kill "$QV_XVFB_PID" 2>/dev/null || true
    wait "$QV_XVFB_PID" 2>/dev/null || true
  fi
}
