/*
 * Turns OpenDocument and CloseDocument requests into changes to the context's open documents.
 * Opening reads the file through PDFium and answers with either OpenFailed or DocumentOpened.
 * After a successful open, the signatures of the same path are checked.
 */
#include "engine/ops/documents.h"

#include <memory>
#include <utility>

#include "engine/ops/context.h"
#include "engine/ops/signatures.h"
#include "engine/pdfium/file_access.h"

namespace brisvel {

void handle(OpContext& context, const OpenDocument& request) {
  auto opened = pdfium::open_file_document(context.lib(), request.path, request.password);
  if (auto* error = std::get_if<pdfium::OpenError>(&opened)) {
    context.send(OpenFailed{error->message, request.doc, error->needs_password, error->cause});
    return;
  }
  auto entry = std::make_unique<DocumentEntry>(context.lib(), request.path,
                                               std::get<pdfium::FileDocument>(std::move(opened)));
  // The sizes, permissions and form flag are read before the entry is moved into the context,
  // because `entry` is empty after that move.
  std::vector<PageSize> sizes = entry->initial_sizes();
  const Permissions permissions = entry->permissions();
  const bool has_form = entry->has_form();
  entry->start_rotation_report();
  context.add_document(request.doc, std::move(entry));
  context.send(DocumentOpened{std::move(sizes), request.doc, permissions, has_form});
  check_signatures(context, request.path);
}

void handle(OpContext& context, const CloseDocument& request) {
  context.close_document(request.doc);
}

}  // namespace brisvel
