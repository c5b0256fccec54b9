#!/usr/bin/env bash
# Fuzzes one parser with libFuzzer for SECONDS:
#   tools/fuzz.sh hand_over_frame|page_list|file_list|desktop_exec|settings_ini SECONDS
# Starts from the target's seeds (fuzz/seeds/TARGET); inputs it finds worth
# keeping go to build/fuzz/corpus/TARGET, and a crash goes to
# fuzz/crashes/TARGET/, where CI replays it from then on: fix it, keep the file.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: tools/fuzz.sh TARGET SECONDS}"
seconds="${2:?usage: tools/fuzz.sh TARGET SECONDS}"
cd "$top"
if [ ! -d "fuzz/seeds/$target" ]; then
  echo "fuzz: no target $target (see fuzz/seeds/)" >&2
  exit 2
fi
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
if [ ! -f build/fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRISVEL_FUZZ=ON -DBRISVEL_TESTS=OFF -DBRISVEL_APP=OFF -DBRISVEL_PDFIUM_DEEPBIND=OFF >/dev/null
fi
nice -n 10 cmake --build build/fuzz -j 2 --target "fuzz_$target"
mkdir -p "build/fuzz/corpus/$target" "fuzz/crashes/$target"
exec "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="fuzz/crashes/$target/" "build/fuzz/corpus/$target" "fuzz/seeds/$target"
