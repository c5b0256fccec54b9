// Comparing two generated 300-page documents on the engine: one pair differs
// in 20 words on 10 pages, the other in every page's footer. Besides the time,
// the pages marked wrongly: a changed page left unmarked, an unchanged page
// marked, or a changed page marked whole where only a word or a line differs.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "bench_timing.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;

namespace {

// Builds three 300-page A4 documents from the same word table: an original, an edited copy with
// two words amended on ten pages, and a copy whose footers read "of 301". It compares the original
// with each on a fresh BenchEngine. compare writes both PDFs to a temporary folder, opens them as
// documents 1 and 2, and times only the CompareDocuments request. It then scores every
// CompareResult among the events against the set of pages expected to differ.
constexpr int kPages = 300;
constexpr int kLines = 8, kWordsPerLine = 6;
const char* const kWords[] = {"contract", "party", "shall", "payment", "term",   "notice",
                              "agreement", "clause", "within", "days",  "written", "service",
                              "liable",   "period", "renewal", "fee",   "section", "consent"};

std::string word(int page, int line, int slot) {
  return kWords[(page * 31 + line * 7 + slot * 13 + page / 5) % std::size(kWords)];
}

// Page p's body, with the words listed in `changed` (line, slot) replaced, and its footer.
std::string page_content(int page, const std::set<std::pair<int, int>>& changed,
                         const std::string& footer) {
  std::string content;
  for (int line = 0; line < kLines; ++line) {
    std::string text = "Art " + std::to_string(page + 1) + "." + std::to_string(line + 1);
    for (int slot = 0; slot < kWordsPerLine; ++slot)
      text += " " + (changed.count({line, slot}) ? std::string("amended") : word(page, line, slot));
    content += fixtures::helvetica_text_at(60, 760 - 24.0f * line, 11, text);
  }
  return content + fixtures::helvetica_text_at(260, 40, 9, footer);
}

std::string footer(int page, int count) {
  return "Page " + std::to_string(page + 1) + " of " + std::to_string(count);
}

struct Run {
  double ms = 0;
  int wrong_pages = 0;
};

bool whole_page_mark(const TextDifference& difference) {
  for (const RectF& rect : difference.rects)
    if (rect.h > 100) return true;
  return false;
}

Run compare(const fixtures::FixtureDocument& a, const fixtures::FixtureDocument& b,
            const std::set<uint32_t>& expected) {
  fixtures::TempDir dir;
  fixtures::write_file(dir / "a.pdf", fixtures::make_pdf(a));
  fixtures::write_file(dir / "b.pdf", fixtures::make_pdf(b));
  BenchEngine bench(dir / "a.pdf");
  bench.handle(OpenDocument{dir / "b.pdf", std::nullopt, 2});
  const auto start = BenchClock::now();
  const auto events = bench.handle(CompareDocuments{BenchEngine::kDoc, 2});
  Run run{seconds_since(start) * 1000, 0};
  int results = 0;
  for (const EngineEvent& event : events) {
    const auto* result = std::get_if<CompareResult>(&event);
    if (!result) continue;
    ++results;
    std::set<uint32_t> marked;
    for (const TextDifference& difference : result->differences) {
      marked.insert(difference.page);
      // Each difference on an unexpected page, or marked as a whole page, adds one, so several
      // differences on one page can add more than one.
      if (!expected.count(difference.page) || whole_page_mark(difference)) ++run.wrong_pages;
    }
    // Every expected page with no difference at all adds one.
    for (uint32_t page : expected)
      if (!marked.count(page)) ++run.wrong_pages;
  }
  // Any count of CompareResult events other than two is reported, but the run is still returned.
  if (results != 2) std::fprintf(stderr, "compare_bench: %d results instead of 2\n", results);
  return run;
}

}  // namespace

int main() {
  fixtures::FixtureDocument original, edited, refooted;
  std::set<uint32_t> edited_pages, every_page;
  for (int p = 0; p < kPages; ++p) {
    original.pages.push_back({595.28f, 841.89f, 0, page_content(p, {}, footer(p, kPages))});
    std::set<std::pair<int, int>> changed;
    // p % 30 == 7 selects pages 7, 37 and so on up to 277.
    if (p % 30 == 7) {  // ten pages, two words each
      changed = {{2, 3}, {5, 1}};
      edited_pages.insert(p);
    }
    edited.pages.push_back({595.28f, 841.89f, 0, page_content(p, changed, footer(p, kPages))});
    // Only the footer's total changes, "of 301" against "of 300", so every page is expected to
    // differ.
    refooted.pages.push_back({595.28f, 841.89f, 0, page_content(p, {}, footer(p, kPages + 1))});
    every_page.insert(p);
  }
  const Run words = compare(original, edited, edited_pages);
  const Run footers = compare(original, refooted, every_page);
  std::printf("compare_300_ms: %.1f\n", words.ms);
  std::printf("compare_300_wrong_pages: %d\n", words.wrong_pages);
  std::printf("compare_footer_ms: %.1f\n", footers.ms);
  std::printf("compare_footer_wrong_pages: %d\n", footers.wrong_pages);
  return 0;
}
