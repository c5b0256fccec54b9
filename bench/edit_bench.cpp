// Keystroke to repainted page in a live text edit on a dense page: each key is
// one TextEditInput (the page rewritten, the caret stops published) followed
// by the render of the whole page at a typical screen size. Median and worst
// of 200 keys.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "bench_timing.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;

namespace {

constexpr int kKeys = 200;
constexpr int kLines = 64;

// An A4 page filled with 10-point lines, paragraphs of eight lines.
std::string dense_page() {
  const std::string words =
      "the quick brown fox jumps over the lazy dog while packing my box with five dozen jugs ";
  std::string content;
  for (int line = 0; line < kLines; ++line) {
    const float y = 800 - 12.0f * static_cast<float>(line) - 6.0f * static_cast<float>(line / 8);
    content += fixtures::helvetica_text_at(40, y, 10, words.substr(0, 95));
  }
  fixtures::FixtureDocument doc;
  doc.pages.push_back({595.28f, 841.89f, 0, content});
  return fixtures::make_pdf(doc);
}

}  // namespace

int main() {
  fixtures::TempDir dir;
  fixtures::write_file(dir / "dense.pdf", dense_page());
  BenchEngine bench(dir / "dense.pdf");
  // A click on the third paragraph's first line (display points, y down).
  const float y = 841.89f - (800 - 12.0f * 16 - 6.0f * 2) - 3;
  std::optional<TextEditState> state;
  for (EngineEvent& event : bench.handle(BeginTextEdit{BenchEngine::kDoc, 1, 0, {80, y}, false}))
    if (auto* s = std::get_if<TextEditState>(&event)) state = std::move(*s);
  if (!state || state->text.empty()) {
    std::fprintf(stderr, "edit_bench: no block under the click\n");
    return 1;
  }
  // The page at about 1.5 pixels a point, as a window shows a whole page.
  const RenderItem item{BenchEngine::kDoc, 0, 893, 1263, 0, 0, 893, 1263, 0};
  std::string text = state->text;
  std::vector<double> ms;
  for (int k = 0; k < kKeys; ++k) {
    // Typing in the middle of the paragraph, so every later line rewraps.
    text.insert(text.size() / 3, 1, static_cast<char>('a' + k % 26));
    const auto start = BenchClock::now();
    bench.handle(TextEditInput{BenchEngine::kDoc, text, state->font_name, state->size,
                               state->color});
    bench.render(item);
    ms.push_back(seconds_since(start) * 1000);
  }
  bench.handle(EndTextEdit{1});
  std::sort(ms.begin(), ms.end());
  std::printf("edit_key_ms: median %.2f, worst %.2f\n", ms[ms.size() / 2], ms.back());
  return 0;
}
