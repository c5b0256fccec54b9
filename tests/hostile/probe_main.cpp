// hostile_probe: the child that goes through mutated variants of the corpus,
// and the longer runs tools/mutate.sh starts.
//   hostile_probe --range FIRST COUNT   probe variants, reporting on stdout
//   hostile_probe --write INDEX FILE    write variant INDEX to FILE to look at
//   hostile_probe --seconds S [FIRST]   probe from FIRST (default: the time)
//                                       in child processes until S seconds pass
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostile/variants.h"

namespace {

namespace fs = std::filesystem;
using namespace brisvel::hostile;

// Prints the three command forms to standard error and returns 2, the status main gives for every
// malformed command line.
int usage() {
  std::fprintf(stderr,
               "usage: hostile_probe --range FIRST COUNT | --write INDEX FILE | "
               "--seconds S [FIRST]\n");
  return 2;
}

// Probes [first, first + count) in this process and writes the report lines to descriptor 1,
// standard output, where a parent running run_campaign reads them. The variant files go in a fresh
// temporary directory, removed once probe_variants returns. Returns 1 when that directory cannot
// be made or the engine could not start.
int probe_range(const CorpusFiles& corpus, uint64_t first, uint64_t count) {
  char dir_template[] = "/tmp/brisvel-variant-XXXXXX";
  if (!::mkdtemp(dir_template)) return 1;
  const bool ran = probe_variants(corpus, first, count, 1, dir_template);
  fs::remove_all(dir_template);
  return ran ? 0 : 1;
}

// Runs this same program, found through /proc/self/exe, in --range mode over chunks of 200
// variants, each with a 120-second stall limit. A chunk that has started always runs to its end,
// so a run can go past S seconds. Faults are printed as each chunk ends, and the status is 1 if
// any were found.
int campaign(uint64_t seconds, uint64_t first) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  constexpr uint64_t kChunk = 200;
  uint64_t variants = 0, faults = 0;
  std::printf("variants from %llu\n", static_cast<unsigned long long>(first));
  // next moves by a whole chunk whatever the chunk reported, so the numbering has no gaps: from
  // 1000, the chunks are 1000–1199, 1200–1399, and so on.
  for (uint64_t next = first; Clock::now() < until; next += kChunk) {
    const CampaignResult result =
        run_campaign(fs::read_symlink("/proc/self/exe"), next, kChunk, 120);
    if (!result.error.empty()) {
      std::fprintf(stderr, "%s\n", result.error.c_str());
      return 1;
    }
    variants += result.variants;
    for (const VariantFault& fault : result.faults) {
      ++faults;
      std::printf("%s\n", describe(fault).c_str());
    }
    // Flushing after every chunk lets someone watching a long run see faults as they are found,
    // not when the stdio buffer fills.
    std::fflush(stdout);
  }
  std::printf("%llu variants, %llu faults\n", static_cast<unsigned long long>(variants),
              static_cast<unsigned long long>(faults));
  return faults == 0 ? 0 : 1;
}

}  // namespace

// --seconds loads no corpus here, since every child loads its own; the other two modes need both
// arguments and a readable corpus.
int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  std::string error;
  if (mode == "--seconds") {
    // Without FIRST the start is the Unix time in seconds times 1000: at second t, variants begin
    // at t × 1000.
    const uint64_t first =
        argc > 3 ? std::strtoull(argv[3], nullptr, 10)
                 : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                         std::chrono::seconds(1)) *
                       1000;
    return campaign(std::strtoull(argv[2], nullptr, 10), first);
  }
  if (argc < 4) return usage();
  const CorpusFiles corpus = load_corpus(error);
  // load_corpus signals failure with an empty entries list. Stopping here also keeps
  // variant_number from taking an index modulo zero.
  if (corpus.entries.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (mode == "--range")
    return probe_range(corpus, std::strtoull(argv[2], nullptr, 10),
                       std::strtoull(argv[3], nullptr, 10));
  if (mode == "--write") {
    // strtoull gives 0 for an INDEX that is not a number, so a mistyped index writes variant 0.
    const NumberedVariant numbered = variant_number(corpus, std::strtoull(argv[2], nullptr, 10));
    // Writes exactly the bytes of that variant and prints its corpus file and mutations, so a
    // fault reported by number can be rebuilt and opened by hand.
    std::ofstream(argv[3], std::ios::binary) << numbered.variant.bytes;
    std::printf("%s %s\n", numbered.entry->name.c_str(), numbered.variant.description.c_str());
    return 0;
  }
  return usage();
}
