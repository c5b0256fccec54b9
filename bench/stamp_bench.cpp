// Page numbers stamped on a generated 1,000-page document: how long the run
// takes, and how much each stamped page adds to the saved file. The format
// has Hangul, so every number is in the embedded default font, whose subset
// should be written once for the document and not once a page.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "bench_engine.h"
#include "engine/ops/save.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 1000;

std::string document_with_text() {
  fixtures::FixtureDocument doc;
  for (int p = 0; p < kPages; ++p)
    doc.pages.push_back({595.28f, 841.89f, 0,
                         fixtures::helvetica_text_at(72, 760, 12, "Page body text")});
  return fixtures::make_pdf(doc);
}

std::optional<size_t> saved_size(BenchEngine& bench) {
  BytesOrFailure bytes = current_document_bytes(bench.engine(), BenchEngine::kDoc);
  if (auto* written = std::get_if<Bytes>(&bytes)) return written->size();
  return std::nullopt;
}

}  // namespace

int main() {
  fixtures::TempDir dir;
  fixtures::write_file(dir / "pages.pdf", document_with_text());
  BenchEngine bench(dir / "pages.pdf");
  const auto before = saved_size(bench);

  const auto start = Clock::now();
  const auto events = bench.handle(AddText{BenchEngine::kDoc, PageNumbers{"{n} / {N} 쪽", 0}});
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  if (events.size() != 1 || !std::holds_alternative<DocumentChanged>(events[0])) {
    std::fprintf(stderr, "stamp_bench: the stamps were not all made\n");
    return 1;
  }
  const auto after = saved_size(bench);
  if (!before || !after) {
    std::fprintf(stderr, "stamp_bench: the document was not saved\n");
    return 1;
  }
  std::printf("stamp_1000_ms: %.1f\n", seconds * 1000);
  std::printf("stamp_bytes_per_page: %.1f\n", (double(*after) - double(*before)) / kPages);
  return 0;
}
