#!/usr/bin/env bash
# The tests built and run a second time under sanitizers, as CI does after
# ./test.sh: every test with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/asan), and the engine thread with its queue under ThreadSanitizer
# (build/tsan). PDFium is loaded without RTLD_DEEPBIND in these builds: a
# deep-bound library would call its own malloc and free past the sanitizers'.
#   tools/sanitize.sh [asan|tsan]... (default: both)
# BRISVEL_MUTATED_VARIANTS sets the mutated-file share under ASan (default 500);
# BRISVEL_SANITIZE_JOBS the parallel build and test jobs (default 2).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
jobs="${BRISVEL_SANITIZE_JOBS:-2}"

configure() {
  local dir="$1" flags="$2"
  # Warnings are held to in the normal build; the sanitizers' instrumentation
  # makes the optimiser warn about things that are not there.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -fno-omit-frame-pointer $flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -fno-omit-frame-pointer $flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
    -DBRISVEL_TESTS=ON -DBRISVEL_PDFIUM_DEEPBIND=OFF >/dev/null
}

run_asan() {
  configure build/asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  nice -n 10 cmake --build build/asan -j "$jobs"
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:suppressions=$top/tools/sanitizer/asan.supp"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export BRISVEL_MUTATED_VARIANTS="${BRISVEL_MUTATED_VARIANTS:-500}"
  (cd build/asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
}

run_tsan() {
  configure build/tsan "-fsanitize=thread"
  nice -n 10 cmake --build build/tsan -j "$jobs" --target engine_thread_tests
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" build/tsan/tests/engine/engine_thread_tests
}

for kind in "${@:-asan tsan}"; do
  for k in $kind; do "run_$k"; done
done
