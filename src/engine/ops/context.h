// What an engine operation may use of the engine: the PDFium table, the open
// documents and their pages, the event sink, the undo stacks. Operations see
// only this, so none of them depends on the engine's own header or on another
// operation's state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/diagnostics.h"
#include "engine/document.h"
#include "engine/pdfium/pdfium_library.h"
#include "protocol/protocol.h"
#include "engine/undo.h"

namespace brisvel {

namespace fonts {
class DefaultFont;
class TextRasterizer;
}  // namespace fonts
namespace ocr {
class Recognizer;
}  // namespace ocr
struct FindJob;
class LiveTextEdit;

class OpContext {
 public:
  virtual ~OpContext() = default;

  virtual const pdfium::PdfiumLibrary& lib() const = 0;
  virtual void send(EngineEvent event) = 0;
  // Null for a DocId the engine does not know.
  virtual DocumentEntry* document(DocId doc) = 0;
  // Takes an opened document under `doc`; one already open under it is closed.
  virtual void add_document(DocId doc, std::unique_ptr<DocumentEntry> entry) = 0;
  // Closes a document and forgets what the engine kept for it; nothing when
  // it is not open.
  virtual void close_document(DocId doc) = 0;
  // The path of every open document, for the refusal to write over one.
  virtual std::vector<std::filesystem::path> open_paths() const = 0;
  // The only way an operation obtains a loaded page of an open document; see
  // PageCache for how long the page stays valid.
  virtual FPDF_PAGE page(DocId doc, uint32_t index) = 0;
  // Replaces an open document's content by a PDF held in memory. The document
  // is left as it was when the bytes cannot be read.
  virtual std::optional<Failure> reload(DocId doc, std::vector<uint8_t> bytes) = 0;
  // A notice a tool job leaves to be sent after its ToolFinished.
  virtual void set_deferred_notice(Notice notice) = 0;
  virtual std::optional<Notice> take_deferred_notice() = 0;
  virtual UndoStacks& undo_stacks() = 0;
  // The running search over the open documents, and the live text edit.
  virtual FindJob& find_job() = 0;
  virtual LiveTextEdit& live_text_edit() = 0;
  // Every open document.
  virtual std::vector<DocumentEntry*> documents() = 0;
  // The font new text is written with when no other can show it; null when
  // the system has none.
  virtual const fonts::DefaultFont* default_font() = 0;
  // Draws the text no font can show; null when the program has no way to.
  virtual fonts::TextRasterizer* text_rasterizer() = 0;
  // A text recognition engine for the user's languages, opened for one run;
  // null when none is installed.
  virtual std::unique_ptr<ocr::Recognizer> open_recognizer() = 0;
};

}  // namespace brisvel
