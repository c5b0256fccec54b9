// The engine thread's state: the PDFium table, every open document, and the
// dispatch of each request kind to its handler.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document.h"
#include "engine/engine_loop.h"
#include "engine/ops/context.h"
#include "engine/ops/find.h"
#include "engine/ops/text_edit.h"
#include "engine/pdfium/pdfium_library.h"
#include "engine/undo.h"

namespace brisvel {

class Engine final : public WorkHandler, public OpContext {
 public:
  // `rasterizer` draws pictures of text no font can show; without one such
  // text cannot be written.
  Engine(std::shared_ptr<const pdfium::PdfiumLibrary> lib, EventSink& sink,
         std::shared_ptr<fonts::TextRasterizer> rasterizer = nullptr);
  ~Engine() override;

  // The handler factory for engine_thread_main: loads libpdfium.so from `dir`.
  static HandlerFactory factory(std::filesystem::path dir,
                                std::shared_ptr<fonts::TextRasterizer> rasterizer = nullptr);

  // ---- WorkHandler ----
  BackgroundWork background() const override;
  void commit_live_edit() override;
  void kill_form_focus() override;
  // Every request kind reaches the handle() overload of its operation.
  void handle(EngineRequest request) override;
  void render(const RenderItem& item) override;
  void preview(const PreviewItem& item) override;
  void read_size_batch() override;
  void find_step() override;
  void close_all() override;
  void report_failure(const std::exception_ptr& error) override;

  // ---- OpContext ----
  const pdfium::PdfiumLibrary& lib() const override { return *lib_; }
  void send(EngineEvent event) override;
  DocumentEntry* document(DocId doc) override;
  void add_document(DocId doc, std::unique_ptr<DocumentEntry> entry) override;
  void close_document(DocId doc) override;
  std::vector<std::filesystem::path> open_paths() const override;
  FPDF_PAGE page(DocId doc, uint32_t index) override;
  std::optional<Failure> reload(DocId doc, std::vector<uint8_t> bytes) override;
  void set_deferred_notice(Notice notice) override { deferred_notice_ = std::move(notice); }
  std::optional<Notice> take_deferred_notice() override {
    return std::exchange(deferred_notice_, std::nullopt);
  }
  UndoStacks& undo_stacks() override { return undo_; }
  FindJob& find_job() override { return find_; }
  LiveTextEdit& live_text_edit() override { return text_edit_; }
  std::vector<DocumentEntry*> documents() override;
  const fonts::DefaultFont* default_font() override;
  fonts::TextRasterizer* text_rasterizer() override { return rasterizer_.get(); }
  std::unique_ptr<ocr::Recognizer> open_recognizer() override;

  // Where open_recognizer gets its engines: Tesseract unless replaced (tests
  // put a recogniser of known words here).
  using RecognizerSource = std::function<std::unique_ptr<ocr::Recognizer>()>;
  void set_recognizer_source(RecognizerSource source) { recognizers_ = std::move(source); }

 private:
  std::shared_ptr<const pdfium::PdfiumLibrary> lib_;
  EventSink& sink_;
  std::shared_ptr<fonts::TextRasterizer> rasterizer_;
  RecognizerSource recognizers_;
  std::map<DocId, std::unique_ptr<DocumentEntry>> documents_;
  // Pages the live text editor works on; never evicted from a page cache.
  DocId pinned_doc_ = 0;
  std::vector<uint32_t> pinned_pages_;
  std::optional<Notice> deferred_notice_;
  // The id of the request being carried out, which every notice sent meanwhile names.
  RequestId answering_ = 0;
  FindJob find_;
  // After the documents, so it goes before them with the objects it holds.
  LiveTextEdit text_edit_{PagePin{pinned_doc_, pinned_pages_}};
  // After the documents, so it goes first: later entries may hold PDFium objects.
  UndoStacks undo_;
};

}  // namespace brisvel
