// Every request, tool job and event, by name, in kind-number order. The kind
// enums below and the variants (EngineRequest and EngineEvent in protocol.h,
// ToolJob in tools.h) are both made from these lists, so a kind is named once
// and its number is its place in the variant. Moving a name renumbers its kind;
// the tests keep an independent copy of the numbering that catches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <variant>

// clang-format off
#define BRISVEL_REQUEST_KINDS(X)                                                         \
  X(OpenDocument) X(CloseDocument) X(LoadPageText) X(StartFind) X(LoadOutline) X(RunTool) \
  X(AddAnnotation) X(Undo) X(MovePage) X(QueryAnnotationNote) X(AddText) X(InsertImage)   \
  X(BeginTextEdit) X(TextEditInput) X(TextEditCommand) X(EndTextEdit) X(CropPages)        \
  X(RecognizeText) X(CreateFormField) X(CompareDocuments) X(Redact) X(FormClick)          \
  X(FormChar) X(FormKeyDown) X(FormPaste) X(FormKillFocus) X(ReplaceOutline)

#define BRISVEL_TOOL_KINDS(X)                                                             \
  X(AssemblePages) X(SplitDocument) X(ExportImages) X(ExportText) X(SaveAs) X(AddPassword) \
  X(RemovePassword) X(MakeSmaller) X(RecognizeTextToFile) X(SignDocument) X(ResizePages)   \
  X(PrintDocument)

#define BRISVEL_EVENT_KINDS(X)                                                            \
  X(DocumentOpened) X(OutlineLoaded) X(DocumentChanged) X(TextEditState) X(FormFocus)      \
  X(DocumentFlag) X(TextEditClosed) X(CompareResult) X(AnnotationNote) X(Notice)           \
  X(ToolFinished) X(PageSizesChanged) X(OpenFailed) X(PageTextLoaded) X(FindHits)          \
  X(FindFinished) X(PageRendered) X(RecentPreview) X(EngineFailed) X(RequestAnswered)
// clang-format on

// A name followed by a comma: an enumerator, or a type in a list that
// protocol_detail::VariantOf closes.
#define BRISVEL_KIND_LIST_ENTRY(name) name,
#define BRISVEL_KIND_COUNT_ONE(name) +1

namespace brisvel {

enum class RequestKind : uint8_t { BRISVEL_REQUEST_KINDS(BRISVEL_KIND_LIST_ENTRY) };
inline constexpr size_t kRequestKindCount = 0 BRISVEL_REQUEST_KINDS(BRISVEL_KIND_COUNT_ONE);

enum class ToolKind : uint8_t { BRISVEL_TOOL_KINDS(BRISVEL_KIND_LIST_ENTRY) };
inline constexpr size_t kToolKindCount = 0 BRISVEL_TOOL_KINDS(BRISVEL_KIND_COUNT_ONE);

enum class EventKind : uint8_t { BRISVEL_EVENT_KINDS(BRISVEL_KIND_LIST_ENTRY) };
inline constexpr size_t kEventKindCount = 0 BRISVEL_EVENT_KINDS(BRISVEL_KIND_COUNT_ONE);

namespace protocol_detail {

// Closes a list made with BRISVEL_KIND_LIST_ENTRY: every entry ends with a
// comma, so the list is followed by this type, which the variant leaves out.
struct ListEnd {};

template <typename Tuple, size_t... I>
std::variant<std::tuple_element_t<I, Tuple>...> first_of(std::index_sequence<I...>);
template <typename... T>
using VariantOf =
    decltype(first_of<std::tuple<T...>>(std::make_index_sequence<sizeof...(T) - 1>{}));

template <typename T, typename Variant, size_t I = 0>
consteval size_t index_in() {
  static_assert(I < std::variant_size_v<Variant>, "not an alternative of the variant");
  if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Variant>>)
    return I;
  else
    return index_in<T, Variant, I + 1>();
}

}  // namespace protocol_detail

// The kind number of a request, tool job or event type: its place in its variant.
template <typename T, typename Variant>
inline constexpr size_t kind_index = protocol_detail::index_in<T, Variant>();

}  // namespace brisvel
