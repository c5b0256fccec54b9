// The check every in-place change starts with: the document is open and its
// permissions let it be changed.
#pragma once

#include "protocol/types.h"

namespace brisvel {

class DocumentEntry;
class OpContext;

// The open document when it may be changed; otherwise null, with the Notice
// that says why already sent.
DocumentEntry* editable_document(OpContext& context, DocId doc);

}  // namespace brisvel
