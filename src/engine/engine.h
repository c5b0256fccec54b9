// The engine thread's state: the PDFium table, every open document, and the
// handlers the loop runs.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/engine_loop.h"
#include "engine/find.h"
#include "engine/undo.h"
#include "engine/pdfium/pdfium_library.h"

namespace brisvel {

class Engine final : public WorkHandler {
 public:
  Engine(std::shared_ptr<const pdfium::PdfiumLibrary> lib, EventSink& sink);
  ~Engine() override;

  // The handler factory for engine_thread_main: loads libpdfium.so from `dir`.
  static HandlerFactory factory(std::filesystem::path dir);

  BackgroundWork background() const override;
  void commit_live_edit() override;
  void kill_form_focus() override;
  void handle(EngineRequest request) override;
  void render(const RenderItem& item) override;
  void preview(const PreviewItem& item) override;
  void read_size_batch() override;
  void find_step() override;
  void close_all() override;
  void report_failure(const std::exception_ptr& error) override;

  // ---- for the engine's own handlers ----
  const pdfium::PdfiumLibrary& lib() const { return *lib_; }
  void send(EngineEvent event) { sink_.send(std::move(event)); }
  DocumentEntry* document(DocId doc);
  // The path of every open document, for the refusal to write over one.
  std::vector<std::filesystem::path> open_paths() const;
  // The only way engine code obtains a loaded page of an open document.
  FPDF_PAGE page(DocId doc, uint32_t index);
  // Replaces an open document's content by a PDF held in memory. The document
  // is left as it was when the bytes cannot be read.
  std::optional<Message> reload(DocId doc, std::vector<uint8_t> bytes);
  void set_deferred_notice(Message text) { deferred_notice_ = std::move(text); }
  UndoStacks& undo_stacks() { return undo_; }

 private:
  void open_document(OpenDocument& request);
  void close_document(DocId doc);
  void run_tool(RunTool& request);

  std::shared_ptr<const pdfium::PdfiumLibrary> lib_;
  EventSink& sink_;
  std::map<DocId, std::unique_ptr<DocumentEntry>> documents_;
  // Pages the live text editor works on; never evicted from a page cache.
  DocId pinned_doc_ = 0;
  std::vector<uint32_t> pinned_pages_;
  std::optional<Message> deferred_notice_;
  FindJob find_;
  // After the documents, so it goes first: later entries may hold PDFium objects.
  UndoStacks undo_;
};

}  // namespace brisvel
