// Wall-clock timing for the benchmarks: a span since a start, and a shell
// command run and timed (its failure reported on standard error).
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace brisvel {

using BenchClock = std::chrono::steady_clock;

inline double seconds_since(BenchClock::time_point start) {
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

inline double command_seconds(const std::string& command) {
  const auto start = BenchClock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return seconds_since(start);
}

}  // namespace brisvel
