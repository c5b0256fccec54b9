// The protocol between the UI thread and the engine thread: every request the UI
// can push, every event the engine can send. The types live in one header per
// area under protocol/; this header assembles the three variants and ties each
// alternative's index to its designed kind number. Nothing here knows Qt or
// PDFium; values cross the thread boundary by move.
#pragma once

#include <cstddef>
#include <utility>
#include <variant>

#include "engine/protocol/annotations.h"
#include "engine/protocol/compare.h"
#include "engine/protocol/documents.h"
#include "engine/protocol/forms.h"
#include "engine/protocol/kinds.h"
#include "engine/protocol/pages.h"
#include "engine/protocol/permissions.h"
#include "engine/protocol/text.h"
#include "engine/protocol/text_edit.h"
#include "engine/protocol/tools.h"
#include "engine/protocol/types.h"

namespace brisvel {

using EngineRequest =
    std::variant<OpenDocument, CloseDocument, LoadPageText, StartFind, LoadOutline, RunTool,
                 AddAnnotation, Undo, MovePage, QueryAnnotationNote, AddText, InsertImage,
                 BeginTextEdit, TextEditInput, TextEditCommand, EndTextEdit, CropPages,
                 RecognizeText, CreateFormField, CompareDocuments, Redact, FormClick, FormChar,
                 FormKeyDown, FormPaste, FormKillFocus, ReplaceOutline>;

using EngineEvent =
    std::variant<DocumentOpened, OutlineLoaded, DocumentChanged, TextEditState, FormFocus,
                 DocumentFlag, TextEditClosed, CompareResult, AnnotationNote, Notice,
                 ToolFinished, PageSizesChanged, OpenFailed, PageTextLoaded, FindHits,
                 FindFinished, PageRendered, RecentPreview, EngineFailed>;

namespace protocol_detail {

template <typename T>
constexpr size_t kind_number() {
  if constexpr (requires { T::request_kind; })
    return static_cast<size_t>(T::request_kind);
  else if constexpr (requires { T::tool_kind; })
    return static_cast<size_t>(T::tool_kind);
  else
    return static_cast<size_t>(T::event_kind);
}

// True when alternative I of the variant states kind number I, for every I.
template <typename Variant, size_t... I>
constexpr bool indices_are_kinds(std::index_sequence<I...>) {
  return ((kind_number<std::variant_alternative_t<I, Variant>>() == I) && ...);
}
template <typename Variant>
constexpr bool indices_are_kinds() {
  return indices_are_kinds<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>{});
}

}  // namespace protocol_detail

static_assert(std::variant_size_v<EngineRequest> == kRequestKindCount);
static_assert(std::variant_size_v<ToolJob> == kToolKindCount);
static_assert(std::variant_size_v<EngineEvent> == kEventKindCount);
static_assert(protocol_detail::indices_are_kinds<EngineRequest>(),
              "an EngineRequest alternative sits at an index other than its RequestKind");
static_assert(protocol_detail::indices_are_kinds<ToolJob>(),
              "a ToolJob alternative sits at an index other than its ToolKind");
static_assert(protocol_detail::indices_are_kinds<EngineEvent>(),
              "an EngineEvent alternative sits at an index other than its EventKind");

inline RequestKind kind_of(const EngineRequest& request) {
  return std::visit([](const auto& r) { return std::decay_t<decltype(r)>::request_kind; },
                    request);
}
inline ToolKind kind_of(const ToolJob& job) {
  return std::visit([](const auto& j) { return std::decay_t<decltype(j)>::tool_kind; }, job);
}
inline EventKind kind_of(const EngineEvent& event) {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::event_kind; }, event);
}

}  // namespace brisvel
