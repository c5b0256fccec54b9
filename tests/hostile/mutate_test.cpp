// The mutator makes the damage it names, always the same for a seed; the
// harness survives the crashes and hangs it is there to catch; and a share of
// the variants goes through the engine on every run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures/pdf_writer.h"
#include "hostile/variants.h"

namespace brisvel::hostile {
namespace {

using fixtures::FixtureDocument;

// One page carries text so reading and search find a word, the other a filled rectangle; the
// objects, streams, xref table and trailer give each mutation kind something to hit.
std::string fixture_pdf() {
  FixtureDocument doc;
  doc.pages.push_back({200, 300, 0, fixtures::text_at(20, 250, 20, "hostile words")});
  doc.pages.push_back({200, 300, 0, fixtures::filled_rect(10, 10, 50, 50, 1, 0, 0)});
  return fixtures::make_pdf(doc);
}

size_t count(const std::string& text, std::string_view part) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping matches as well.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The first and one past the last byte where `a` and `b` differ.
std::pair<size_t, size_t> changed_range(const std::string& a, const std::string& b) {
  // For a = "abcXdef" and b = "abcYYdef", first stops at 3 and the backward walk matches "def",
  // giving {3, 4}, offsets in a.
  size_t first = 0;
  while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
  size_t a_end = a.size(), b_end = b.size();
  while (a_end > first && b_end > first && a[a_end - 1] == b[b_end - 1]) --a_end, --b_end;
  // Identical inputs give the empty range {a.size(), a.size()}.
  return {first, a_end};
}

TEST(Mutator, TheSameSeedGivesTheSameBytesAndSeedsDiffer) {
  const std::string original = fixture_pdf();
  size_t unchanged = 0;
  std::set<std::string> distinct;
  // Each seed is mutated twice with fresh generators, so any hidden state outside the seed would
  // show as a mismatch.
  for (uint64_t seed = 0; seed < 200; ++seed) {
    const MutatedVariant a = mutate(original, seed);
    const MutatedVariant b = mutate(original, seed);
    EXPECT_EQ(a.bytes, b.bytes) << seed;
    EXPECT_EQ(a.description, b.description);
    unchanged += a.bytes == original;
    distinct.insert(a.bytes);
  }
  // A flip may land on a byte it leaves alone, rarely.
  EXPECT_LT(unchanged, 10u);
  // More than 180 distinct results out of 200 seeds shows the seed really steers the damage.
  EXPECT_GT(distinct.size(), 180u);
}

TEST(Mutator, EachKindDamagesWhereItSays) {
  const std::string original = fixture_pdf();
  const size_t xref = original.rfind("\nxref") + 1;
  const size_t trailer = original.rfind("trailer");
  const size_t stream = original.find("stream\n");
  const size_t endstream = original.find("endstream");
  ASSERT_NE(xref, std::string::npos);
  ASSERT_NE(stream, std::string::npos);
  for (uint64_t seed = 0; seed < 50; ++seed) {
    SCOPED_TRACE(seed);
    // Each kind gets its own SeededRandom from the same seed, so no kind consumes the values
    // another would draw.
    auto with = [&](Mutation mutation) {
      SeededRandom random(seed);
      return apply_mutation(original, mutation, random).bytes;
    };
    const std::string cut = with(Mutation::Truncate);
    EXPECT_LE(cut.size(), original.size());
    // The truncated bytes must be a prefix of the original.
    EXPECT_EQ(original.compare(0, cut.size(), cut), 0);

    const auto [xref_first, xref_end] = changed_range(original, with(Mutation::XrefBytes));
    // A change may write the byte already there, so the bounds are checked only when something
    // differs.
    if (xref_first < xref_end) {
      EXPECT_GE(xref_first, xref);
      EXPECT_LE(xref_end, trailer);
    }
    const auto [trailer_first, trailer_end] = changed_range(original, with(Mutation::TrailerBytes));
    if (trailer_first < trailer_end) {
      EXPECT_GE(trailer_first, trailer);
    }
    const auto [stream_first, stream_end] = changed_range(original, with(Mutation::StreamBytes));
    if (stream_first < stream_end) {
      // Damage must start after the "stream" keyword and end by the last "endstream", so any of
      // the fixture's streams may be chosen.
      EXPECT_GT(stream_first, stream);
      EXPECT_LE(stream_end, original.rfind("endstream"));
    }
    (void)endstream;

    const std::string dropped = with(Mutation::DropObject);
    // Erasing removes exactly one " obj"; blanking with spaces keeps the size but must still alter
    // the bytes.
    EXPECT_TRUE(count(dropped, " obj") == count(original, " obj") - 1 ||
                (dropped.size() == original.size() && dropped != original));
    // The copy may itself be damaged, its own " obj" included.
    const std::string duplicated = with(Mutation::DuplicateObject);
    // The insert always adds at least the two newlines around the copy.
    EXPECT_GT(duplicated.size(), original.size());
    EXPECT_GE(count(duplicated, " obj"), count(original, " obj"));
    const std::string renumbered = with(Mutation::NumberChange);
    EXPECT_NE(renumbered, original);
  }
}

#ifndef BRISVEL_HOSTILE_PROBE
#error "the tests need the probe's path"
#endif

class ScopedEnv {
 public:
  // setenv overwrites any existing value; only the pointer is kept, so name must outlive the
  // object, and the variable is unset on destruction even if it was set before.
  ScopedEnv(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  ~ScopedEnv() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(MutatedVariants, TheHarnessReportsACrashAndAHangByNumberAndCarriesOn) {
  ScopedEnv crash("BRISVEL_PROBE_CRASH_AT", "2");
  ScopedEnv hang("BRISVEL_PROBE_HANG_AT", "4");
  // The expected texts tie the crash to variant 2, the hang to variant 4 and the hang's limit to
  // the last argument, 3; all six variants count despite both faults.
  const CampaignResult result = run_campaign(BRISVEL_HOSTILE_PROBE, 0, 6, 3);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.variants, 6u);
  ASSERT_EQ(result.faults.size(), 2u);
  EXPECT_EQ(result.faults[0].index, 2u);
  EXPECT_EQ(result.faults[0].what, "killed by signal 6");
  EXPECT_EQ(result.faults[1].index, 4u);
  EXPECT_EQ(result.faults[1].what, "no answer in 3 s");
}

// The share every CI run takes; tools/mutate.sh goes on from where it stops.
TEST(MutatedVariants, EveryVariantOfTheCIShareIsHandledWithoutAFault) {
  const char* share = std::getenv("BRISVEL_MUTATED_VARIANTS");
  // BRISVEL_MUTATED_VARIANTS sets how many variants run, defaulting to 3000; text that is not a
  // number yields 0.
  const uint64_t count = share ? std::strtoull(share, nullptr, 10) : 3000;
  const CampaignResult result = run_campaign(BRISVEL_HOSTILE_PROBE, 0, count, 120);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.variants, count);
  // Each fault is reported as its own failure, so one run lists them all rather than stopping at
  // the first.
  for (const VariantFault& fault : result.faults) ADD_FAILURE() << describe(fault);
}

}  // namespace
}  // namespace brisvel::hostile
