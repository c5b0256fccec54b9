#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints one "name: value" figure a line.
# Usage: bench/run.sh [PDF ...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash tools/setup.sh --bench >&2
# The program's Qt parts are configured for the print benchmark; only the
# benchmark targets are built.
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISVEL_TESTS=OFF \
  -DBRISVEL_APP=ON -DBRISVEL_BENCH=ON >/dev/null
cmake --build build/bench -j 2 --target render_bench view_bench find_bench font_bench pages_bench \
  export_bench print_bench open_bench ocr_bench smaller_bench stamp_bench thumbs_bench \
  brisvel-snapshot compare_bench edit_bench brisvel first_frame >&2
args=()
for f in "$@"; do args+=("$(realpath "$f")"); done
build/bench/bench/render_bench "${args[@]}"
build/bench/bench/view_bench
build/bench/bench/find_bench "${args[@]}"
# Open to first page, for each PDF given (or a generated one), beside pdftoppm.
build/bench/bench/open_bench "${args[@]}"
build/bench/bench/font_bench
# Extracting every other page of the first PDF given, or of a generated 2,415-page one.
build/bench/bench/pages_bench ${args[0]+"${args[0]}"}
build/bench/bench/export_bench
build/bench/bench/print_bench
# One A4 page of Latin and Hangul beside the tesseract command line on the same picture.
build/bench/bench/ocr_bench
# Size and time of a smaller copy beside qpdf's packing of scanned pages and of text.
build/bench/bench/smaller_bench
# Page numbers on a generated 1,000-page document, and what they add to the saved file.
build/bench/bench/stamp_bench
# The side panel on a generated 2,000-page document.
build/bench/bench/thumbs_bench
# 300 Page Down presses through the window, beside the mupdf viewer, for each PDF given;
# then launch to first page on screen, beside the mupdf viewer.
if [ ${#args[@]} -gt 0 ]; then
  bash bench/scroll_peers.sh build/bench/tools/snapshot/brisvel-snapshot "${args[@]}"
  bash bench/launch_peers.sh build/bench/brisvel build/bench/bench/first_frame "${args[@]}"
fi
# Two generated 300-page documents compared: 20 changed words on 10 pages, and every footer.
build/bench/bench/compare_bench
# A key typed into a live text edit on a dense page until the page is drawn again.
build/bench/bench/edit_bench
