// Find through the engine pipeline against extracting all text with pdftotext and
// counting with grep, on the same generated 1,000-page document in one run; then,
// for each PDF given, a search through the whole file beside mutool and pdftotext.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Whole-process time of a shell pipeline, or a negative number when it failed.
double command_seconds(const std::string& command) {
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  return status == 0 ? seconds_since(start) : -1;
}

struct Search {
  double hit_s = -1, finished_s = -1;
  int hits = 0;
};

// One document open in its own engine, searched as the find bar does.
class FindRun {
 public:
  explicit FindRun(const std::filesystem::path& path) {
    queue_->push_open(OpenDocument{path, std::nullopt, 1});
    bool opened = false;
    while (!opened)
      for (auto& e : engine_.wait_events()) opened = opened || std::holds_alternative<DocumentOpened>(e);
    // The outline, as the window asks for it after opening, and the page sizes
    // read in the background: both done before the clock starts, so that only
    // the search is timed. The engine sends a size batch about every few
    // milliseconds while it reads them.
    queue_->push(LoadOutline{1});
    bool outline = false;
    while (!outline)
      for (auto& e : engine_.wait_events()) outline = outline || std::holds_alternative<OutlineLoaded>(e);
    while (!engine_.wait_events_for(std::chrono::milliseconds(300)).empty()) {
    }
  }

  Search search(const std::string& query) {
    const FindGeneration generation = ++generation_;
    Search result;
    const auto start = Clock::now();
    queue_->push(StartFind{{1}, query, generation, 0});
    while (result.finished_s < 0)
      for (auto& e : engine_.wait_events()) {
        if (auto* h = std::get_if<FindHits>(&e); h && h->generation == generation) {
          if (result.hit_s < 0) result.hit_s = seconds_since(start);
          result.hits += int(h->hits.size());
        }
        if (auto* f = std::get_if<FindFinished>(&e); f && f->generation == generation)
          result.finished_s = seconds_since(start);
      }
    return result;
  }

 private:
  ThreadedEngine engine_;
  EngineQueue* queue_ = &engine_.queue();
  FindGeneration generation_ = 0;
};

// A real document: a word it does not hold makes every search read every
// page, the first one extracting the text and the second one reusing it;
// beside the same scan by mutool and by pdftotext, each piped to grep.
void measure_file(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const char* absent = "zqxjvbwkq";
  FindRun run(path);
  const Search first = run.search(absent);
  const Search again = run.search("qzvxkwjb");
  std::printf("find_finished_ms[%s]: %.1f\n", name.c_str(), first.finished_s * 1000);
  std::printf("find_again_ms[%s]: %.1f\n", name.c_str(), again.finished_s * 1000);
  const std::string quoted = "'" + path.string() + "'";
  const bool have_mutool = std::system("command -v mutool > /dev/null") == 0;
  const double mutool_s =
      have_mutool ? command_seconds("mutool draw -q -F txt -o - " + quoted +
                                    " 2>/dev/null | grep -c " + absent + " > /dev/null; true")
                  : -1;
  const double poppler_s =
      command_seconds("pdftotext -q " + quoted + " - | grep -c " + absent + " > /dev/null; true");
  if (mutool_s > 0) {
    std::printf("mutool_grep_ms[%s]: %.1f\n", name.c_str(), mutool_s * 1000);
    std::printf("find_ratio_mutool[%s]: %.3f\n", name.c_str(), first.finished_s / mutool_s);
  } else {
    std::printf("mutool_grep_ms[%s]: unavailable\n", name.c_str());
  }
  if (poppler_s > 0) {
    std::printf("pdftotext_grep_ms[%s]: %.1f\n", name.c_str(), poppler_s * 1000);
    std::printf("find_ratio[%s]: %.3f\n", name.c_str(), first.finished_s / poppler_s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  fixtures::TempDir dir;
  const auto path = dir / "long.pdf";
  fixtures::write_file(path, document());

  FindRun run(path);
  const Search first = run.search(kWord);
  const double hit_s = first.hit_s, finished_s = first.finished_s;
  const int hits = first.hits;
  // Typing the query again letter by letter, each letter a new search, as the
  // find bar does; the document has been searched once already.
  const std::string word(kWord);
  const auto typed_start = Clock::now();
  Search typed;
  for (size_t n = 1; n <= word.size(); ++n) typed = run.search(word.substr(0, n));
  const double typed_s = seconds_since(typed_start);
  const Search again = run.search("Line 20 of page 998");

  const double tool_s = command_seconds("pdftotext '" + path.string() + "' - | grep -c " + kWord +
                                        " > /dev/null");

  std::printf("find_hits: %d\n", hits);
  std::printf("find_first_hit_ms: %.1f\n", hit_s * 1000);
  std::printf("find_finished_ms: %.1f\n", finished_s * 1000);
  std::printf("find_again_ms: %.1f\n", again.finished_s * 1000);
  std::printf("find_typed_ms: %.1f\n", typed_s * 1000);
  if (typed.hits != hits || again.hits != 1)
    std::printf("find_again_check: failed (%d and %d hits)\n", typed.hits, again.hits);
  if (tool_s > 0) {
    std::printf("pdftotext_grep_ms: %.1f\n", tool_s * 1000);
    std::printf("find_ratio: %.3f\n", finished_s / tool_s);
  } else {
    std::printf("pdftotext_grep_ms: unavailable\n");
  }
  for (int i = 1; i < argc; ++i) measure_file(argv[i]);
  return 0;
}
