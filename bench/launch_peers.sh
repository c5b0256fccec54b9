#!/usr/bin/env bash
# Launch to first page on screen, for each PDF given: brisvel's own window and
# the mupdf viewer, each started afresh on a private X server and watched by
# first_frame (the time until the window first looks as it finally does).
# The median of five launches each. Prints "name[file]: value" lines.
# Usage: bench/launch_peers.sh BRISVEL FIRST_FRAME PDF ...
set -euo pipefail
program="$1" first_frame="$2"
shift 2
runs=5
settle_ms=1000
# brisvel's first window takes 75 % x 85 % of the screen: 1280 x 860 here.
screen_w=1707 screen_h=1012

work="$(mktemp -d)"
source "$(dirname "$0")/xvfb.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT

for tool in Xvfb "$first_frame"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "launch_first_page_ms: $tool not installed"
    exit 0
  fi
done
start_xvfb "$screen_w" "$screen_h"

# Private folders, kept across the runs: every launch after the first finds
# its settings as a returning user's would.
home="$work/home"
mkdir -p "$home"
ours() {
  DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    "$first_frame" "$settle_ms" "$program" "$1"
}
peer() {
  DISPLAY="$xvfb_display" "$first_frame" "$settle_ms" mupdf "$1"
}
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"

# The median of the runs' first_frame_ms, or nothing when a run showed no window.
median_launch() {  # ours|peer FILE
  local values=()
  for _ in $(seq "$runs"); do
    local ms
    ms="$("$1" "$2" 2>/dev/null | sed -n 's/^first_frame_ms: //p')"
    [ -n "$ms" ] || return 0
    values+=("$ms")
  done
  printf '%s\n' "${values[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

have_peer=1
command -v mupdf >/dev/null 2>&1 || have_peer=0
for file in "$@"; do
  name="$(basename "$file")"
  ours_ms="$(median_launch ours "$file")"
  echo "launch_first_page_ms[$name]: ${ours_ms:-no window}"
  if [ "$have_peer" = 0 ]; then
    echo "mupdf_launch_first_page_ms[$name]: peer not installed"
    continue
  fi
  peer_ms="$(median_launch peer "$file")"
  echo "mupdf_launch_first_page_ms[$name]: ${peer_ms:-no window}"
  if [ -n "$ours_ms" ] && [ -n "$peer_ms" ]; then
    echo "launch_first_page_ratio[$name]: $(awk -v a="$ours_ms" -v b="$peer_ms" 'BEGIN{printf "%.2f", a / b}')"
  fi
done
