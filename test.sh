#!/usr/bin/env bash
# Set-up, build and every test. The exit code is the tests'.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
cd "$top"
bash tools/setup.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1" -DBRISVEL_TESTS=ON -DBRISVEL_WERROR=ON >/dev/null
cmake --build build/test -j 2
cd build/test
# Widget tests run on Qt's offscreen platform; nothing needs a display.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 "$@"
