#!/usr/bin/env bash
# Set-up, build and every test. The exit code is the tests'.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
cd "$top"
bash tools/setup.sh
source tools/builds.sh
configure_test_build
cmake --build build/test -j 2
cd build/test
# Widget tests run on Qt's offscreen platform; nothing needs a display.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 "$@"
