#!/usr/bin/env bash
# Runs mutated variants of the corpus for SECONDS, starting at FIRST (default:
# a number from the clock, printed, so a run can be repeated). Every fault is
# printed with its variant number; `hostile_probe --write N FILE` writes that
# variant out. Uses the test build (build/test), configured as ./test.sh does.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: tools/mutate.sh SECONDS [FIRST]}"
cd "$top"
source tools/builds.sh
configure_test_build
cmake --build build/test -j 2 --target hostile_probe
export BRISVEL_CORPUS="${BRISVEL_CORPUS:-$top/../shared/corpus}"
exec build/test/tests/hostile/hostile_probe --seconds "$seconds" ${2:+"$2"}
