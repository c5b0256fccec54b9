# The build folders the scripts share; sourced, not run.

# build/test, as CI builds it: optimised a little, with debug lines, warnings as errors.
configure_test_build() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1" -DBRISVEL_TESTS=ON -DBRISVEL_WERROR=ON >/dev/null
}
