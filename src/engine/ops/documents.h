// Opening and closing documents on the engine thread.
#pragma once

#include "protocol/protocol.h"

namespace brisvel {

class OpContext;

// Opens the file with PDFium: DocumentOpened with the first page sizes, or
// OpenFailed with what the user can do about it; then checks its signatures.
void handle(OpContext& context, const OpenDocument& request);
void handle(OpContext& context, const CloseDocument& request);

}  // namespace brisvel
