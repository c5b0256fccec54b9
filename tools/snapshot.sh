#!/usr/bin/env bash
# A PNG of the real brisvel window: tools/snapshot.sh OUT.png [options] [FILE ...]
# Options: --size WxH  --scale S  --theme light|dark  --lang CODE
#          --view continuous|two|single  --zoom fit-width|fit-page|PERCENT  --page N
#          --do 'ACTION;ACTION…'  key:CHORD  type:TEXT  wait:MS  click:X,Y  rclick:X,Y  dclick:X,Y
#               drag:X1,Y1,X2,Y2  wheel:X,Y,NOTCHES  ctrl-wheel:X,Y,NOTCHES  (logical window points)
#               cmd:ID  (runs command ID as choosing it in the context menu does)
#          --answer VALUE (dialogs, in order; the print dialog takes a PDF path and prints
#                          every page into that file, "cancel" cancels any dialog)
#          --print-state  (tab_count, active_tab, start (cards shown with no tab), pages, current_page, zoom, view_mode,
#                          find while the find bar is open, toast, prompt, prompt_text)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
(cd "$top" && bash tools/setup.sh >&2 &&
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISVEL_TESTS=OFF >/dev/null &&
  cmake --build build/release -j 2 --target brisvel-snapshot >&2)
exec "$top/build/release/tools/snapshot/brisvel-snapshot" "$@"
