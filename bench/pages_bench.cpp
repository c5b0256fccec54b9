// Extracting every other page of a long document through the engine's
// AssemblePages job, beside qpdf doing the same on the same file:
// `qpdf --empty --pages FILE 1-z:odd -- out.pdf`. The document is open
// before the clock starts, as it is when a user asks for the extract; qpdf
// has to read it first, so the ratio leans slightly in the engine's favour.
// Usage: pages_bench [PDF]; without one a 2,415-page document is generated.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "engine/engine.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kPages = 2415;

std::string document() {
  fixtures::FixtureDocument doc;
  for (int p = 0; p < kPages; ++p) {
    std::string content;
    for (int line = 0; line < 30; ++line)
      content += fixtures::text_at(40, 760 - line * 22, 11,
                                   "Line " + std::to_string(line) + " of page " +
                                       std::to_string(p + 1) + " with ordinary words");
    doc.pages.push_back({612, 792, 0, content});
  }
  return fixtures::make_pdf(doc);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string shell_quoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  fixtures::TempDir dir;
  fs::path input;
  if (argc > 1) {
    input = argv[1];
  } else {
    input = dir / "long.pdf";
    fixtures::write_file(input, document());
  }

  auto loaded = pdfium::load_pdfium(pdfium::program_dir());
  if (auto* message = std::get_if<std::string>(&loaded)) {
    std::fprintf(stderr, "pages_bench: %s\n", message->c_str());
    return 1;
  }
  auto channel = std::make_shared<EventChannel>();
  EventSink sink(channel, [] {});
  Engine engine(std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(loaded), sink);

  engine.handle(OpenDocument{input, std::nullopt, 1});
  uint32_t count = 0;
  for (auto& event : channel->drain())
    if (auto* opened = std::get_if<DocumentOpened>(&event))
      count = static_cast<uint32_t>(opened->page_sizes.size());
  if (count == 0) {
    std::fprintf(stderr, "pages_bench: %s does not open\n", input.c_str());
    return 1;
  }

  AssembleItem odd{FromDocument{1}, {}};
  for (uint32_t page = 0; page < count; page += 2) odd.pages.push_back(page);
  const fs::path ours = dir / "ours.pdf";
  const auto start = Clock::now();
  engine.handle(RunTool{AssemblePages{{odd}, {}, ours}, 1});
  const double ours_s = seconds_since(start);
  for (auto& event : channel->drain())
    if (auto* finished = std::get_if<ToolFinished>(&event))
      if (auto* failure = std::get_if<Message>(&finished->result)) {
        std::fprintf(stderr, "pages_bench: %s (%s)\n", failure->c_str(), finished->cause.c_str());
        return 1;
      }

  const fs::path theirs = dir / "qpdf.pdf";
  const std::string command = "qpdf --empty --pages " + shell_quoted(input) + " 1-z:odd -- " +
                              shell_quoted(theirs) + " >/dev/null 2>&1";
  const auto qpdf_start = Clock::now();
  const int status = std::system(command.c_str());
  const double qpdf_s = seconds_since(qpdf_start);
  // qpdf exits with 3 when it only warned.
  if (status != 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 3)) {
    std::fprintf(stderr, "pages_bench: qpdf failed\n");
    return 1;
  }

  std::printf("extract_pages: %u of %u\n", (count + 1) / 2, count);
  std::printf("extract_ms: %.1f\n", ours_s * 1000);
  std::printf("qpdf_extract_ms: %.1f\n", qpdf_s * 1000);
  std::printf("extract_ratio: %.2f\n", qpdf_s > 0 ? ours_s / qpdf_s : 0.0);
  std::printf("extract_bytes: %ju\n", static_cast<uintmax_t>(fs::file_size(ours)));
  std::printf("qpdf_extract_bytes: %ju\n", static_cast<uintmax_t>(fs::file_size(theirs)));
  return 0;
}
