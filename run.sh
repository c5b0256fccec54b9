#!/usr/bin/env bash
# Set-up, Release build, then brisvel with the given files.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
(cd "$top" && bash tools/setup.sh &&
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISVEL_TESTS=OFF >/dev/null &&
  cmake --build build/release -j 2 --target brisvel)
exec "$top/build/release/brisvel" "$@"
