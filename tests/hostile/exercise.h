// One document taken through what a reader does with it: open, every page
// drawn small, its text read and searched, a highlight added and a copy saved.
// The corpus test and the mutated-file probe share it, so a hostile file meets
// the same engine paths a real one does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace brisvel::hostile {

// The real engine driven on the calling thread; no gtest, so a plain child
// process can use it too.
class EngineDriver {
 public:
  // Loads libpdfium.so from the program's folder; nullptr and `error` set when it cannot.
  static std::unique_ptr<EngineDriver> create(std::string& error);

  Engine& engine() { return *engine_; }
  std::vector<EngineEvent> events() { return channel_->drain(); }

 private:
  explicit EngineDriver(std::shared_ptr<const pdfium::PdfiumLibrary> lib);

  std::shared_ptr<EventChannel> channel_ = std::make_shared<EventChannel>();
  EventSink sink_{channel_, [] {}};
  std::unique_ptr<Engine> engine_;
};

struct ExerciseLimits {
  // Pages drawn, read and searched; the rest only counted.
  uint32_t max_pages = UINT32_MAX;
  uint32_t render_width_px = 64;
  // Where the annotated copy goes; none: no annotation, no save.
  std::optional<std::filesystem::path> save_to;
};

// What happened, as plain data a test compares with its expectations.
struct ExerciseReport {
  bool opened = false;
  bool needs_password = false;
  std::string open_message;  // OpenFailed's message
  uint32_t pages = 0;
  Permissions permissions = 0;
  uint32_t pages_drawn = 0;
  uint32_t pages_failed = 0;  // answered with empty pixels
  // Every render request of an open document got exactly its answer.
  bool renders_answered = true;
  size_t characters = 0;
  // A word taken from the text itself, and the hits a search for it gave.
  std::string query;
  size_t hits = 0;
  bool find_finished = true;
  // "" when the highlight was added, else the notice that refused it.
  std::optional<std::string> annotation_refusal;
  // The save's failure message; nullopt when it succeeded or was not asked for.
  std::optional<std::string> save_failure;
  bool saved = false;
};

ExerciseReport exercise_document(EngineDriver& driver, DocId doc, const std::filesystem::path& path,
                                 const std::optional<std::string>& password,
                                 const ExerciseLimits& limits);

}  // namespace brisvel::hostile
