#!/usr/bin/env bash
# CPU time and peak memory of 300 Page Down presses, whole process, for each
# PDF given: brisvel's window (offscreen) in its default view and in single
# fitted pages, beside the mupdf viewer on a private X server given the same
# presses. Prints "name[file]: value" lines.
# Usage: bench/scroll_peers.sh SNAPSHOT_PROGRAM PDF ...
set -euo pipefail
snapshot="$1"
shift
presses=300
delay_ms=30
size_w=1280 size_h=860

work="$(mktemp -d)"
source "$(dirname "$0")/xvfb.sh"
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# "user+sys seconds" and "peak MiB" of a finished /usr/bin/time -f '%U %S %M' report.
cpu_of() { awk '{printf "%.2f", $1 + $2}' "$1"; }
mib_of() { awk '{printf "%.0f", $3 / 1024}' "$1"; }

ours() {  # FILE LABEL EXTRA-OPTIONS...
  local file="$1" label="$2"
  shift 2
  local actions
  actions="$(printf 'key:PgDown;wait:%d;' $(seq $presses | sed "s/.*/$delay_ms/"))"
  /usr/bin/time -f '%U %S %M' -o "$work/ours.time" \
    "$snapshot" "$work/ours.png" --size "${size_w}x${size_h}" "$@" \
    --do "${actions%;}" --print-state "$file" >"$work/ours.state" 2>/dev/null
  local name
  name="$(basename "$file")"
  echo "scroll_cpu_s${label}[$name]: $(cpu_of "$work/ours.time")"
  echo "scroll_peak_mib${label}[$name]: $(mib_of "$work/ours.time")"
  echo "scroll_last_page${label}[$name]: $(sed -n 's/^current_page: //p' "$work/ours.state")"
}

peer() {  # FILE
  local file="$1" name
  name="$(basename "$file")"
  DISPLAY="$xvfb_display" /usr/bin/time -f '%U %S %M' -o "$work/peer.time" \
    mupdf -W "$size_w" -H "$size_h" "$file" >/dev/null 2>&1 &
  local pid=$!
  local window
  window="$(DISPLAY="$xvfb_display" timeout 20 xdotool search --sync --class mupdf | head -1)"
  # The first page is on screen once the window exists; give it the same
  # settling time as ours gets before its first press.
  sleep 0.5
  # Without a window manager nothing has the focus; xdotool says so at every key.
  DISPLAY="$xvfb_display" xdotool key --window "$window" --delay "$delay_ms" --repeat "$presses" Next \
    2>/dev/null || true
  DISPLAY="$xvfb_display" xdotool key --window "$window" q 2>/dev/null || true
  wait "$pid" || true
  echo "mupdf_scroll_cpu_s[$name]: $(cpu_of "$work/peer.time")"
  echo "mupdf_scroll_peak_mib[$name]: $(mib_of "$work/peer.time")"
}

have_peer=1
for tool in mupdf xdotool Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || have_peer=0
done
if [ "$have_peer" = 1 ]; then
  start_xvfb "$((size_w + 100))" "$((size_h + 100))"
fi

for file in "$@"; do
  name="$(basename "$file")"
  ours "$file" ""
  default_cpu="$(cpu_of "$work/ours.time")"
  ours "$file" "_single_fit_page" --view single --zoom fit-page
  single_cpu="$(cpu_of "$work/ours.time")"
  if [ "$have_peer" = 1 ]; then
    peer "$file"
    peer_cpu="$(cpu_of "$work/peer.time")"
    ratio() { awk -v a="$1" -v b="$peer_cpu" 'BEGIN{printf "%.2f", (b > 0 ? a / b : 0)}'; }
    echo "scroll_cpu_ratio[$name]: $(ratio "$default_cpu")"
    echo "scroll_cpu_ratio_single_fit_page[$name]: $(ratio "$single_cpu")"
  else
    echo "mupdf_scroll_cpu_s[$name]: peer not installed"
  fi
done
