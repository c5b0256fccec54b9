// The Undo request: every editing operation pushes one entry on the document's
// stack after a successful change, and Undo takes back the newest.
#pragma once

#include "protocol/annotations.h"
#include "engine/undo.h"

namespace brisvel {

class OpContext;

// Inserts objects a change took off a page back at the indices they had
// (ascending); the page owns them again and `removed` ends empty.
void put_back_removed(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                      std::vector<RemovedObject>& removed);

// Pops and undoes the newest entry, then sends DocumentChanged with the new
// depth. A snapshot that cannot be reloaded stays on the stack, so the user can
// try again, and its message is sent as a Notice. An empty stack does nothing.
void handle(OpContext& context, const Undo& request);

// Takes the objects out of their pages and regenerates each page's content;
// an object or page that is gone is passed over. Also how an operation takes
// back what it added when it cannot finish.
void remove_added_objects(OpContext& context, DocId doc, const ObjectsAdded& added);

}  // namespace brisvel
