# Sourced by the benchmarks that watch real windows: a private X server.
# start_xvfb WIDTH HEIGHT sets xvfb_display (":N") and xvfb_pid; stop_xvfb ends it.
# -displayfd picks a free display and says which once the server is ready.

start_xvfb() {
  local ready
  ready="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$ready" ] && break
    sleep 0.05
  done
  xvfb_display=":$(head -1 "$ready")"
  rm -f "$ready"
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
