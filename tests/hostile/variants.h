// Mutated variants of the corpus, numbered: variant n is corpus file
// n % files, mutated with seed n. A child process goes through a range of them
// and says which one it is on, so a crash or a hang in it is caught by the
// parent and reported by number, and the run carries on after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hostile/corpus.h"
#include "hostile/mutator.h"

namespace brisvel::hostile {

struct CorpusFiles {
  std::vector<CorpusEntry> entries;
  std::vector<std::string> bytes;  // beside entries
};
// Empty with `error` set when the corpus cannot be read.
CorpusFiles load_corpus(std::string& error);

struct NumberedVariant {
  const CorpusEntry* entry = nullptr;
  MutatedVariant variant;
};
NumberedVariant variant_number(const CorpusFiles& corpus, uint64_t index);

// ---- The child's side ----

// Takes variants [first, first + count) through open, drawing, text, search
// and, for every fourth, a saved copy; writes "begin", "fault" and a final "end"
// line to `report_fd`. Returns false when the engine could not start.
bool probe_variants(const CorpusFiles& corpus, uint64_t first, uint64_t count, int report_fd,
                    const std::filesystem::path& work_dir);

// ---- The parent's side ----

struct VariantFault {
  uint64_t index = 0;
  std::string variant;  // file and mutations
  std::string what;     // "killed by signal 11", "no answer in 60 s", a broken promise
  std::string log;      // the end of the child's standard error
};
struct CampaignResult {
  uint64_t variants = 0;
  std::vector<VariantFault> faults;
  std::string error;  // the campaign itself could not run
};

// Runs `probe` (a program whose "--range FIRST COUNT" calls probe_variants)
// over [first, first + count), restarting it after each crash or stall.
CampaignResult run_campaign(const std::filesystem::path& probe, uint64_t first, uint64_t count,
                            int stall_seconds);

std::string describe(const VariantFault& fault);

}  // namespace brisvel::hostile
