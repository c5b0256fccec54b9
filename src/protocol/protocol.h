// The protocol between the UI thread and the engine thread: every request the UI
// can push, every event the engine can send. The types live in one header per
// area under protocol/; this header assembles the variants from the kind lists
// of kinds.h, so each alternative's index is its kind number. Nothing here knows Qt or
// PDFium; values cross the thread boundary by move.
#pragma once

#include <cstddef>
#include <utility>
#include <variant>

#include "protocol/annotations.h"
#include "protocol/compare.h"
#include "protocol/documents.h"
#include "protocol/forms.h"
#include "protocol/kinds.h"
#include "protocol/pages.h"
#include "protocol/permissions.h"
#include "protocol/text.h"
#include "protocol/text_edit.h"
#include "protocol/tools.h"
#include "protocol/types.h"

namespace brisvel {

// The index of each alternative is its kind number (see kinds.h).
using EngineRequest = protocol_detail::VariantOf<BRISVEL_REQUEST_KINDS(BRISVEL_KIND_LIST_ENTRY)
                                                     protocol_detail::ListEnd>;
using EngineEvent = protocol_detail::VariantOf<BRISVEL_EVENT_KINDS(BRISVEL_KIND_LIST_ENTRY)
                                                   protocol_detail::ListEnd>;

static_assert(std::variant_size_v<EngineRequest> == kRequestKindCount);
static_assert(std::variant_size_v<ToolJob> == kToolKindCount);
static_assert(std::variant_size_v<EngineEvent> == kEventKindCount);

inline RequestKind kind_of(const EngineRequest& request) {
  return static_cast<RequestKind>(request.index());
}
inline ToolKind kind_of(const ToolJob& job) { return static_cast<ToolKind>(job.index()); }
inline EventKind kind_of(const EngineEvent& event) {
  return static_cast<EventKind>(event.index());
}

}  // namespace brisvel
