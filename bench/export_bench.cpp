// Export against the usual command-line tools on the same generated document:
// every page as PNG at 96 dpi beside pdftoppm, the text beside pdftotext.
// Prints "name: value" lines; a ratio below 1 means brisvel was faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_document.h"
#include "bench_engine.h"
#include "bench_timing.h"

using namespace brisvel;
using Clock = BenchClock;
namespace fs = std::filesystem;

namespace {

constexpr int kPages = 100;
constexpr int kTextRuns = 5;

// One tool job on a fresh engine, timed from the request to its answer.
double job_seconds(const fs::path& pdf, ToolJob job) {
  BenchEngine engine(pdf);
  const auto start = Clock::now();
  engine.run(std::move(job));
  return seconds_since(start);
}

}  // namespace

int main() {
  fixtures::TempDir dir;
  const fs::path pdf = dir / "generated.pdf";
  fixtures::write_file(pdf, generated_document(kPages));
  std::vector<uint32_t> pages;
  for (uint32_t p = 0; p < kPages; ++p) pages.push_back(p);

  fs::create_directory(dir / "ours");
  fs::create_directory(dir / "theirs");
  const double ours_png =
      job_seconds(pdf, ExportImages{BenchEngine::kDoc, pages, dir / "ours", "generated", 96, false});
  const double theirs_png = command_seconds("pdftoppm -png -r 96 '" + pdf.string() + "' '" +
                                            (dir / "theirs" / "page").string() + "'");
  // The text runs take a fraction of a second: the best of a few runs each
  // keeps a busy machine's noise out of the ratio.
  double ours_text = 1e9, theirs_text = 1e9;
  for (int run = 0; run < kTextRuns; ++run) {
    ours_text = std::min(
        ours_text, job_seconds(pdf, ExportText{BenchEngine::kDoc, pages, dir / "ours.txt"}));
    theirs_text = std::min(theirs_text,
                           command_seconds("pdftotext -enc UTF-8 '" + pdf.string() + "' '" +
                                           (dir / "theirs.txt").string() + "'"));
  }

  std::printf("export_png_seconds: %.3f\n", ours_png);
  std::printf("export_png_pdftoppm_seconds: %.3f\n", theirs_png);
  std::printf("export_png_ratio: %.2f\n", ours_png / theirs_png);
  std::printf("export_text_seconds: %.3f\n", ours_text);
  std::printf("export_text_pdftotext_seconds: %.3f\n", theirs_text);
  std::printf("export_text_ratio: %.2f\n", ours_text / theirs_text);
  return 0;
}
