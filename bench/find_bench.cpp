// Find through the engine pipeline against extracting all text with pdftotext and
// counting with grep, on the same generated 1,000-page document in one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "threaded_engine.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 1000;
constexpr int kWordPage = 990;
constexpr const char* kWord = "quasarwhistle";

std::string document() {
  fixtures::FixtureDocument doc;
  for (int p = 0; p < kPages; ++p) {
    std::string content;
    for (int line = 0; line < 40; ++line)
      content += fixtures::text_at(40, 760 - line * 18, 11,
                                   "Line " + std::to_string(line) + " of page " +
                                       std::to_string(p) + (p == kWordPage && line == 20
                                                                ? std::string(" ") + kWord
                                                                : std::string(" ordinary words")));
    doc.pages.push_back({612, 792, 0, content});
  }
  return fixtures::make_pdf(doc);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  fixtures::TempDir dir;
  const auto path = dir / "long.pdf";
  fixtures::write_file(path, document());

  ThreadedEngine engine;
  EngineQueue* queue = &engine.queue();
  auto next_events = [&] { return engine.wait_events(); };

  queue->push_open(OpenDocument{path, std::nullopt, 1});
  bool opened = false;
  while (!opened)
    for (auto& e : next_events()) opened = opened || std::holds_alternative<DocumentOpened>(e);
  // Let the background size batches finish so they do not count against find.
  queue->push(LoadOutline{1});

  struct Search {
    double hit_s = -1, finished_s = -1;
    int hits = 0;
  };
  auto search = [&](const std::string& query, FindGeneration generation) {
    Search result;
    const auto start = Clock::now();
    queue->push(StartFind{{1}, query, generation, 0});
    while (result.finished_s < 0)
      for (auto& e : next_events()) {
        if (auto* h = std::get_if<FindHits>(&e); h && h->generation == generation) {
          if (result.hit_s < 0) result.hit_s = seconds_since(start);
          result.hits += int(h->hits.size());
        }
        if (auto* f = std::get_if<FindFinished>(&e); f && f->generation == generation)
          result.finished_s = seconds_since(start);
      }
    return result;
  };
  const Search first = search(kWord, 1);
  const double hit_s = first.hit_s, finished_s = first.finished_s;
  const int hits = first.hits;
  // Typing the query again letter by letter, each letter a new search, as the
  // find bar does; the document has been searched once already.
  const std::string word(kWord);
  const auto typed_start = Clock::now();
  Search typed;
  for (size_t n = 1; n <= word.size(); ++n) typed = search(word.substr(0, n), FindGeneration(1 + n));
  const double typed_s = seconds_since(typed_start);
  const Search again = search("Line 20 of page 998", 100);

  const std::string command =
      "pdftotext '" + path.string() + "' - | grep -c " + kWord + " > /dev/null";
  const auto tool_start = Clock::now();
  const int status = std::system(command.c_str());
  const double tool_s = seconds_since(tool_start);

  std::printf("find_hits: %d\n", hits);
  std::printf("find_first_hit_ms: %.1f\n", hit_s * 1000);
  std::printf("find_finished_ms: %.1f\n", finished_s * 1000);
  std::printf("find_again_ms: %.1f\n", again.finished_s * 1000);
  std::printf("find_typed_ms: %.1f\n", typed_s * 1000);
  if (typed.hits != hits || again.hits != 1)
    std::printf("find_again_check: failed (%d and %d hits)\n", typed.hits, again.hits);
  if (status == 0) {
    std::printf("pdftotext_grep_ms: %.1f\n", tool_s * 1000);
    std::printf("find_ratio: %.3f\n", finished_s / tool_s);
  } else {
    std::printf("pdftotext_grep_ms: unavailable\n");
  }
  return 0;
}
