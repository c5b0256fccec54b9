/*
 * Looks the document up, then tests may_modify on its permissions. Each refusal sends its own
 * Notice, and only the first one names the DocId that was asked for.
 */
#include "engine/ops/editable.h"

#include <string>

#include "engine/ops/context.h"

namespace brisvel {

DocumentEntry* editable_document(OpContext& context, DocId doc) {
  DocumentEntry* entry = context.document(doc);
  if (!entry) {
    const Failure failure = could_not_change("no open document " + std::to_string(doc));
    context.send(Notice{failure.message, failure.cause});
    return nullptr;
  }
  if (!may_modify(entry->permissions())) {
    context.send(Notice{restricted_by_password().message});
    return nullptr;
  }
  return entry;
}

}  // namespace brisvel
