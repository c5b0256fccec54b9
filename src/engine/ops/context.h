// What an engine operation may use of the engine: the PDFium table, the open
// documents and their pages, the event sink, the undo stacks. Operations see
// only this, so none of them depends on the engine's own header or on another
// operation's state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/diagnostics.h"
#include "engine/document.h"
#include "engine/pdfium/pdfium_library.h"
#include "engine/protocol.h"
#include "engine/undo.h"

namespace brisvel {

class OpContext {
 public:
  virtual ~OpContext() = default;

  virtual const pdfium::PdfiumLibrary& lib() const = 0;
  virtual void send(EngineEvent event) = 0;
  // Null for a DocId the engine does not know.
  virtual DocumentEntry* document(DocId doc) = 0;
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
  virtual UndoStacks& undo_stacks() = 0;
};

}  // namespace brisvel
