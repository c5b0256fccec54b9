/*
 * Makes damaged copies of a PDF's bytes that depend only on a seed. mutate draws from a
 * SeededRandom how many mutations to apply, one to three, picks each kind, and runs apply_mutation
 * on the previous result, joining the notes with "; ". Each helper finds its target by plain
 * substring search, such as xref tables, trailers, streams or "N G obj" to "endobj" ranges, then
 * flips bytes there, cuts, erases or blanks, duplicates, or rewrites a digit run. Every choice
 * comes from the one generator in a fixed order, so reordering any below() call changes every
 * variant; when the target is missing, most kinds fall back to changing bytes anywhere, with
 * "(none)" in the note.
 */
#include "hostile/mutator.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace brisvel::hostile {
namespace {

// An empty Span tells change_bytes to use the whole file; trailer_span and stream_span return one
// when they find nothing.
struct Span {
  size_t begin = 0, end = 0;  // [begin, end)
  size_t size() const { return end - begin; }
};

// Bytes a damaged file typically carries: digits, delimiters, nothing at all.
using namespace std::string_view_literals;
constexpr std::string_view kReplacements = "0123456789 \n\r<>[]()/%\0\xff"sv;

void change_bytes(std::string& bytes, Span where, SeededRandom& random, std::string& note) {
  if (bytes.empty()) return;
  // 1 to 8 positions are picked inside the span, and one position may be picked more than once.
  if (where.size() == 0) where = {0, bytes.size()};
  const uint64_t count = 1 + random.below(8);
  note += "@" + std::to_string(where.begin) + " x" + std::to_string(count);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = where.begin + random.below(where.size());
    const uint64_t how = random.below(3);
    // One of three kinds per position: flip one bit, write a byte from kReplacements, or write any
    // byte value.
    if (how == 0)
      bytes[at] = static_cast<char>(bytes[at] ^ (1u << random.below(8)));
    else if (how == 1)
      bytes[at] = kReplacements[random.below(kReplacements.size())];
    else
      bytes[at] = static_cast<char>(random.below(256));
  }
}

std::vector<size_t> all_of(const std::string& bytes, std::string_view word) {
  std::vector<size_t> found;
  // Searching again from at + 1 finds overlapping matches too.
  for (size_t at = bytes.find(word); at != std::string::npos; at = bytes.find(word, at + 1))
    found.push_back(at);
  return found;
}

// The cross-reference tables (from "xref" to "trailer"), or failing that the
// file's last kilobyte, where the cross-reference stream and startxref live.
Span xref_span(const std::string& bytes, SeededRandom& random) {
  std::vector<Span> tables;
  for (size_t at : all_of(bytes, "xref")) {
    // Skips the "xref" inside "startxref", which points at a table rather than starting one.
    if (at >= 5 && bytes.compare(at - 5, 5, "start") == 0) continue;
    const size_t end = bytes.find("trailer", at);
    // A table with no later "trailer" runs to the end of the file.
    tables.push_back({at, end == std::string::npos ? bytes.size() : end});
  }
  if (!tables.empty()) return tables[random.below(tables.size())];
  // For 5000 bytes the span is 3976 to 5000; a file under 1024 bytes is taken whole.
  return {bytes.size() - std::min<size_t>(bytes.size(), 1024), bytes.size()};
}

Span trailer_span(const std::string& bytes, SeededRandom& random) {
  std::vector<size_t> trailers = all_of(bytes, "trailer");
  for (size_t at : all_of(bytes, "startxref")) trailers.push_back(at);
  if (trailers.empty()) return {};
  const size_t at = trailers[random.below(trailers.size())];
  // 200 bytes from the keyword, cut short at the file's end.
  return {at, std::min(bytes.size(), at + 200)};
}

Span stream_span(const std::string& bytes, SeededRandom& random) {
  std::vector<Span> streams;
  for (size_t at : all_of(bytes, "stream")) {
    // Skips the "stream" inside "endstream".
    if (at >= 3 && bytes.compare(at - 3, 3, "end") == 0) continue;
    const size_t end = bytes.find("endstream", at);
    // at + 7 skips "stream" and one line-end byte, and end > at + 8 leaves at least two bytes of
    // data to change.
    if (end != std::string::npos && end > at + 8) streams.push_back({at + 7, end});
  }
  return streams.empty() ? Span{} : streams[random.below(streams.size())];
}

// "12 0 obj" ... "endobj" ranges.
std::vector<Span> objects(const std::string& bytes) {
  std::vector<Span> found;
  // Walks back over the digits ending just before `end`; it returns `end` itself when there are
  // none.
  auto digits_before = [&](size_t end) {
    size_t start = end;
    while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') --start;
    return start;
  };
  for (size_t at : all_of(bytes, " obj")) {
    const size_t generation = digits_before(at);
    // For "12 0 obj", at is 4, generation 3 and start 0; a generation at the file's start, with no
    // space before it, is skipped, which also keeps generation - 1 in range.
    if (generation == at || generation == 0 || bytes[generation - 1] != ' ') continue;
    const size_t start = digits_before(generation - 1);
    if (start == generation - 1) continue;
    const size_t end = bytes.find("endobj", at);
    if (end == std::string::npos) continue;
    // + 6 takes in the "endobj" keyword itself.
    found.push_back({start, end + 6});
  }
  return found;
}

void truncate(std::string& bytes, SeededRandom& random, std::string& note) {
  // Half of the cuts fall in the last kilobyte, where the tables are.
  const size_t size = bytes.size();
  // Either any cut point from 0 to size, or one in the last kilobyte: for 5000 bytes, 3976 to
  // 5000; a cut at size leaves the file unchanged.
  const size_t at = random.below(2) == 0 ? random.below(size + 1)
                                         : size - random.below(std::min<size_t>(size, 1024) + 1);
  note += "@" + std::to_string(at);
  bytes.resize(at);
}

void drop_object(std::string& bytes, SeededRandom& random, std::string& note) {
  const std::vector<Span> found = objects(bytes);
  if (found.empty()) return change_bytes(bytes, {}, random, note += "(none)");
  const Span object = found[random.below(found.size())];
  note += "@" + std::to_string(object.begin);
  if (random.below(2) == 0) {
    bytes.erase(object.begin, object.size());  // every later offset is now wrong
  } else {
    // Blanking keeps the length, so offsets to later objects stay right while this object is gone.
    std::fill(bytes.begin() + object.begin, bytes.begin() + object.end, ' ');
  }
}

void duplicate_object(std::string& bytes, SeededRandom& random, std::string& note) {
  const std::vector<Span> found = objects(bytes);
  if (found.empty()) return change_bytes(bytes, {}, random, note += "(none)");
  const Span object = found[random.below(found.size())];
  std::string copy = bytes.substr(object.begin, object.size());
  // A second definition of the same number, sometimes with different contents.
  if (random.below(2) == 0) change_bytes(copy, {}, random, note);
  // The copy goes after a randomly chosen object's end, possibly right after the object it copies.
  const Span after = found[random.below(found.size())];
  note += "@" + std::to_string(object.begin) + "->" + std::to_string(after.end);
  bytes.insert(after.end, "\n" + copy + "\n");
}

void change_number(std::string& bytes, SeededRandom& random, std::string& note) {
  // Start somewhere and take the next run of digits.
  static constexpr const char* kAbsurd[] = {
      "0", "-1", "2147483647", "4294967296", "99999999999", "-2147483648", "1e308", "65535"};
  if (bytes.empty()) return;
  // The scan runs only forward from a random start, so a start past the last digit falls back to
  // change_bytes even when the file has digits earlier.
  size_t at = random.below(bytes.size());
  while (at < bytes.size() && !(bytes[at] >= '0' && bytes[at] <= '9')) ++at;
  if (at == bytes.size()) return change_bytes(bytes, {}, random, note += "(none)");
  size_t end = at;
  while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
  // The whole digit run is replaced, so "1024" can become "-1" or "1e308" and the file's length
  // can change.
  const char* number = kAbsurd[random.below(std::size(kAbsurd))];
  note += "@" + std::to_string(at) + "=" + number;
  bytes.replace(at, end - at, number);
}

}  // namespace

const char* mutation_name(Mutation mutation) {
  switch (mutation) {
    case Mutation::Truncate: return "truncate";
    case Mutation::XrefBytes: return "xref-bytes";
    case Mutation::TrailerBytes: return "trailer-bytes";
    case Mutation::StreamBytes: return "stream-bytes";
    case Mutation::DropObject: return "drop-object";
    case Mutation::DuplicateObject: return "duplicate-object";
    case Mutation::NumberChange: return "number";
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

uint64_t SeededRandom::next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

MutatedVariant apply_mutation(std::string bytes, Mutation mutation, SeededRandom& random) {
  // The note starts with the kind's name and each helper appends where and how it struck.
  std::string note = mutation_name(mutation);
  switch (mutation) {
    case Mutation::Truncate: truncate(bytes, random, note); break;
    case Mutation::XrefBytes: change_bytes(bytes, xref_span(bytes, random), random, note); break;
    case Mutation::TrailerBytes:
      change_bytes(bytes, trailer_span(bytes, random), random, note);
      break;
    case Mutation::StreamBytes:
      change_bytes(bytes, stream_span(bytes, random), random, note);
      break;
    case Mutation::DropObject: drop_object(bytes, random, note); break;
    case Mutation::DuplicateObject: duplicate_object(bytes, random, note); break;
    case Mutation::NumberChange: change_number(bytes, random, note); break;
  }
  return {std::move(bytes), std::move(note)};
}

MutatedVariant mutate(std::string_view original, uint64_t seed) {
  SeededRandom random(seed);
  MutatedVariant variant{std::string(original), {}};
  // Mostly one mutation; a file broken in two places now and then.
  const uint64_t roll = random.below(8);
  // Rolls 0 to 4 give one mutation, 5 and 6 two, 7 three: one in five of eight cases, two in two,
  // three in one.
  const int count = roll < 5 ? 1 : roll < 7 ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    // The cast relies on Mutation's values running from 0 to kMutationKinds - 1.
    const auto mutation = static_cast<Mutation>(random.below(kMutationKinds));
    // Each mutation works on the previous one's output, so later spans are found in already
    // damaged bytes.
    MutatedVariant next = apply_mutation(std::move(variant.bytes), mutation, random);
    variant.bytes = std::move(next.bytes);
    if (!variant.description.empty()) variant.description += "; ";
    variant.description += next.description;
  }
  return variant;
}

}  // namespace brisvel::hostile
