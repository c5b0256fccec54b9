// Damaged copies of a PDF made the ways files really break: cut short, bytes
// changed in the cross-reference table, the trailer or a stream, numbers made
// absurd, objects lost or repeated. The same seed always gives the same bytes,
// so a variant that hurts the program is named by its seed alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brisvel::hostile {

enum class Mutation : uint8_t {
  Truncate,
  XrefBytes,
  TrailerBytes,
  StreamBytes,
  DropObject,
  DuplicateObject,
  NumberChange,
};
inline constexpr int kMutationKinds = 7;

const char* mutation_name(Mutation mutation);

// A small, fast generator whose sequence never changes with the platform or
// the standard library.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform enough in [0, bound); 0 when bound is 0.
  uint64_t below(uint64_t bound) { return bound ? next() % bound : 0; }

 private:
  uint64_t state_;
};

struct MutatedVariant {
  std::string bytes;
  // What was done, e.g. "stream-bytes@1234 x3; truncate@800", for the report.
  std::string description;
};

// One to three mutations of `original` chosen by `seed`.
MutatedVariant mutate(std::string_view original, uint64_t seed);

// A single mutation of the given kind; a kind that finds nothing to work on
// (no stream, no table) changes bytes anywhere instead.
MutatedVariant apply_mutation(std::string bytes, Mutation mutation, SeededRandom& random);

}  // namespace brisvel::hostile
