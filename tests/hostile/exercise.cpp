/*
 * Takes one document through the engine the way a reader would and records each outcome in an
 * ExerciseReport. EngineDriver owns the event channel the engine writes into; after the calls
 * whose answers they read, the helpers drain it with events() and keep only the event type they
 * want, so each step looks at its own replies. exercise_document opens the file, draws, reads and
 * searches the first max_pages pages, annotates and saves when a target is given, then closes and
 * drains so nothing is left for the next document on the same driver.
 */
#include "hostile/exercise.h"

#include <algorithm>

#include "engine/ops/save.h"
#include "unicode/unicode.h"

namespace brisvel::hostile {
namespace {

// The search and the page walk are bounded so a document that never runs dry
// shows up as unfinished instead of holding the process.
constexpr int kMaxFindTurns = 100000;

// Only ASCII letters and the precomposed Hangul syllable block count; digits, accented letters and
// other scripts end a run.
bool is_word_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0xAC00 && c <= 0xD7A3);  // Hangul syllables
}

// The first run of at least three letters, at most twelve of them.
std::u32string first_word(const std::vector<char32_t>& chars) {
  // For "ab cdefg" the run "ab" is cleared at the space and "cdefg" is returned at the end; a run
  // reaching twelve letters is returned at once, cut there.
  std::u32string run;
  for (char32_t c : chars) {
    if (is_word_letter(c)) {
      run.push_back(c);
      if (run.size() == 12) return run;
    } else if (run.size() >= 3) {
      return run;
    } else {
      run.clear();
    }
  }
  return run.size() >= 3 ? run : std::u32string();
}

template <typename Event>
std::vector<Event> only_of(std::vector<EngineEvent> events) {
  // The events are taken by value, and each matching alternative is moved out while the rest are
  // discarded.
  std::vector<Event> picked;
  for (auto& event : events)
    if (auto* e = std::get_if<Event>(&event)) picked.push_back(std::move(*e));
  return picked;
}

void draw_pages(EngineDriver& driver, DocId doc, const std::vector<PageSize>& sizes, uint32_t pages,
                uint32_t width, ExerciseReport& report) {
  for (uint32_t p = 0; p < pages; ++p) {
    // pages never exceeds sizes.size() at the call, so the min only keeps the index in range.
    const PageSize size = sizes[std::min<size_t>(p, sizes.size() - 1)];
    // The page keeps its aspect at the fixed width: at 64 px a 612 by 792 page gives scale about
    // 0.1046 and height 82; the max guards a zero width and the clamp holds height between 1 and
    // four times width.
    const float scale = width / std::max(size.w, 1.0f);
    const uint32_t height =
        std::clamp<uint32_t>(static_cast<uint32_t>(size.h * scale), 1, 4 * width);
    const RenderItem item{doc, p, width, height, 0, 0, width, height, 0};
    driver.engine().render(item);
    const auto answers = only_of<PageRendered>(driver.events());
    // Exactly one answer carrying exactly this item is required; anything else clears
    // renders_answered and the page is counted neither drawn nor failed.
    if (answers.size() != 1 || !(answers[0].item == item)) {
      report.renders_answered = false;
      continue;
    }
    if (answers[0].pixels.empty()) {
      ++report.pages_failed;
    } else {
      ++report.pages_drawn;
      // size_t{width} widens the product before it is formed, and a drawn page must carry four
      // bytes per pixel.
      if (answers[0].pixels.size() != size_t{width} * height * 4) report.renders_answered = false;
    }
  }
}

void read_and_search(EngineDriver& driver, DocId doc, uint32_t pages, ExerciseReport& report) {
  std::u32string word;
  for (uint32_t p = 0; p < pages; ++p) {
    driver.engine().handle(LoadPageText{doc, p});
    for (const auto& text : only_of<PageTextLoaded>(driver.events())) {
      report.characters += text.chars.size();
      // The query comes from the first page that has a word, while characters keeps counting every
      // page read.
      if (word.empty()) word = first_word(text.chars);
    }
  }
  if (word.empty()) return;
  report.query = to_utf8(word);
  driver.engine().handle(StartFind{{doc}, report.query, 1, 0});
  int turn = 0;
  // Each find_step advances the search and its hits are drained at once; the loop ends when
  // find_pending clears or after kMaxFindTurns steps, and find_finished records which of the two
  // happened.
  for (; turn < kMaxFindTurns && driver.engine().background().find_pending; ++turn) {
    driver.engine().find_step();
    for (const auto& found : only_of<FindHits>(driver.events())) report.hits += found.hits.size();
  }
  report.find_finished = !driver.engine().background().find_pending;
}

void annotate_and_save(EngineDriver& driver, DocId doc, const PageSize& first,
                       const std::filesystem::path& target, ExerciseReport& report) {
  // A highlight across the upper left of the first page, in display points.
  const RectF rect{first.w * 0.1f, first.h * 0.1f, first.w * 0.3f, first.h * 0.05f};
  driver.engine().handle(
      AddAnnotation{doc, 0, AnnotationKind::Markup, 0, {255, 235, 59}, MarkupRects{{rect}}});
  // The last Notice drained after the add becomes the refusal; with no Notice it stays nullopt.
  for (auto& event : driver.events())
    if (auto* notice = std::get_if<Notice>(&event)) report.annotation_refusal = notice->text;

  // The save runs even when the highlight was refused, so a refused file is still written and
  // checked.
  const ToolOutcome outcome = run_save_as(driver.engine(), SaveAs{doc, target});
  if (auto* failure = std::get_if<Failure>(&outcome))
    report.save_failure = failure->message;
  else
    report.saved = true;
}

}  // namespace

// sink_ is declared before engine_, and channel_ before sink_, so both exist by the time the
// engine is built around them.
EngineDriver::EngineDriver(std::shared_ptr<const pdfium::PdfiumLibrary> lib)
    : engine_(std::make_unique<Engine>(std::move(lib), sink_)) {}

std::unique_ptr<EngineDriver> EngineDriver::create(std::string& error) {
  // The static loads the library once per process and keeps a failure too, so every later create
  // returns the same error.
  static auto loaded = pdfium::load_pdfium(pdfium::program_dir());
  if (auto* message = std::get_if<std::string>(&loaded)) {
    error = *message;
    return nullptr;
  }
  return std::unique_ptr<EngineDriver>(
      new EngineDriver(std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(loaded)));
}

ExerciseReport exercise_document(EngineDriver& driver, DocId doc, const std::filesystem::path& path,
                                 const std::optional<std::string>& password,
                                 const ExerciseLimits& limits) {
  ExerciseReport report;
  driver.engine().handle(OpenDocument{path, password, doc});
  std::vector<PageSize> sizes;
  for (auto& event : driver.events()) {
    if (auto* opened = std::get_if<DocumentOpened>(&event)) {
      report.opened = true;
      sizes = std::move(opened->page_sizes);
      report.permissions = opened->permissions;
    } else if (auto* failed = std::get_if<OpenFailed>(&event)) {
      report.open_message = failed->message;
      report.needs_password = failed->needs_password;
    }
  }
  // A failed open returns before CloseDocument, since there is no document to close.
  if (!report.opened) return report;
  report.pages = static_cast<uint32_t>(sizes.size());
  // pages counts every page, but only the first max_pages are drawn, read and searched; with zero
  // pages all work is skipped.
  const uint32_t pages = std::min(report.pages, limits.max_pages);
  if (pages > 0) {
    draw_pages(driver, doc, sizes, pages, limits.render_width_px, report);
    read_and_search(driver, doc, pages, report);
    if (limits.save_to) annotate_and_save(driver, doc, sizes[0], *limits.save_to, report);
  }
  driver.engine().handle(CloseDocument{doc});
  // Drains the close's events, and any the save left, so the next call on this driver starts from
  // an empty channel.
  driver.events();
  return report;
}

}  // namespace brisvel::hostile
