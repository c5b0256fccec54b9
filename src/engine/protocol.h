// The protocol between the UI thread and the engine thread: every request the UI
// can push, every event the engine can send, and the plain data they carry.
// Nothing here knows Qt or PDFium; values cross the thread boundary by move.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/protocol/permissions.h"

namespace brisvel {

using DocId = uint32_t;
using JobId = uint32_t;
using SessionId = uint32_t;
using FindGeneration = uint32_t;

// Points of the page as displayed (its /Rotate applied).
struct PageSize {
  float w = 0, h = 0;
  friend bool operator==(const PageSize&, const PageSize&) = default;
};
inline constexpr PageSize kFallbackPageSize{595.0f, 842.0f};

// Display points: origin top-left, y down.
struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const RectF&, const RectF&) = default;
};
struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
// w <= 0 means the character has no box.
struct CharBox {
  float x = 0, y = 0, w = 0, h = 0;
};
struct TextPos {
  uint64_t page = 0, ch = 0;
};
struct OutlineItem {
  std::string title;
  uint32_t depth = 0;
  int32_t page = -1;
};

// UTF-8, already in the UI language.
using Message = std::string;
// BGRx, stride = width * 4, top row first; the fourth byte is always 0xFF.
using Pixels = std::vector<uint8_t>;

// PDFium makes no bitmap with a side longer than this.
inline constexpr uint32_t kMaxBitmapSide = 16384;

struct RenderItem {
  DocId doc = 0;
  uint32_t page = 0;
  uint32_t page_width_px = 0, page_height_px = 0;
  uint32_t clip_x = 0, clip_y = 0;
  uint32_t bitmap_width = 0, bitmap_height = 0;
  uint8_t flag = 0;
  friend bool operator==(const RenderItem&, const RenderItem&) = default;
};

struct PreviewItem {
  std::filesystem::path path;
  uint8_t flag = 0;
  uint32_t width_px = 0;
};

// ---- Tool jobs (the payload of RunTool) -------------------------------------------------

// Where AssemblePages takes pages from: an open document with its unsaved
// changes, or a file on disk opened for the job without a password.
struct FromDocument {
  DocId doc = 0;
  friend bool operator==(const FromDocument&, const FromDocument&) = default;
};
struct FromFile {
  std::filesystem::path path;
  friend bool operator==(const FromFile&, const FromFile&) = default;
};
using PageSource = std::variant<FromDocument, FromFile>;
// Pages of one source in output order; an empty list means every page.
struct AssembleItem {
  PageSource source;
  std::vector<uint32_t> pages;
  friend bool operator==(const AssembleItem&, const AssembleItem&) = default;
};
// A page of the new document and its quarter turns, positive clockwise.
struct PageTurn {
  uint32_t page = 0;
  int32_t quarter_turns = 0;
  friend bool operator==(const PageTurn&, const PageTurn&) = default;
};
struct AssemblePages {
  std::vector<AssembleItem> items;
  std::vector<PageTurn> turns;
  std::filesystem::path output;
};
struct SplitDocument {
  DocId doc = 0;
  uint32_t pages_per_file = 1;
  std::filesystem::path folder;
  std::string stem;
};
struct ExportImages {
  DocId doc = 0;
  std::vector<uint32_t> pages;  // in the order given, duplicates kept
  std::filesystem::path folder;
  std::string stem;
  uint32_t dpi = 150;
  bool jpeg = false;
};
struct ExportText {
  DocId doc = 0;
  std::vector<uint32_t> pages;
  std::filesystem::path output;
};
struct SaveAs {
  DocId doc = 0;
  std::filesystem::path path;
};
struct AddPassword {
  DocId doc = 0;
  std::string password;  // exactly as typed
  std::filesystem::path output;
};
struct RemovePassword {
  DocId doc = 0;
  std::filesystem::path output;
};
struct MakeSmaller {
  DocId doc = 0;
  std::filesystem::path output;
};
struct RecognizeTextToFile {
  DocId doc = 0;
  std::filesystem::path output;
};
struct SignDocument {
  DocId doc = 0;
  std::string thumbprint;  // the certificate's SHA-1, 40 hex digits
  std::filesystem::path output;
  bool visible = false;
  uint32_t page = 0;
  float x = 0, y = 0, w = 0, h = 0;  // display points
  bool timestamp = false;
};
struct ResizePages {
  DocId doc = 0;
  float width = 0, height = 0;  // points
  std::filesystem::path output;
};
struct PrintDocument {
  DocId doc = 0;
  std::vector<uint32_t> pages;  // in print order, duplicates printed again
  std::filesystem::path path;   // the print job's document name
};

using ToolJob = std::variant<AssemblePages, SplitDocument, ExportImages, ExportText, SaveAs,
                             AddPassword, RemovePassword, MakeSmaller, RecognizeTextToFile,
                             SignDocument, ResizePages, PrintDocument>;
static_assert(std::variant_size_v<ToolJob> == 12);

// A failure message, or the files produced (empty for a print job).
using ToolResult = std::variant<Message, std::vector<std::filesystem::path>>;

// ---- Requests ---------------------------------------------------------------------------

struct OpenDocument {
  std::filesystem::path path;
  std::optional<std::string> password;
  DocId doc = 0;
};
struct CloseDocument {
  DocId doc = 0;
};
struct LoadPageText {
  DocId doc = 0;
  uint32_t page = 0;
};
struct StartFind {
  std::vector<DocId> docs;
  std::string query;
  FindGeneration generation = 0;
  uint8_t option = 0;
};
struct LoadOutline {
  DocId doc = 0;
};
struct RunTool {
  ToolJob job;
  JobId job_id = 0;
};

struct MarkupRects {
  std::vector<RectF> rects;
};
struct Ink {
  float width = 0;
  std::vector<PointF> points;
};
struct Shape {
  RectF rect;
  float border = 0;
};
struct Note {
  PointF at;
  std::string text;
};
enum class AnnotationKind : uint8_t { Markup = 0, Ink = 1, Shape = 2, Note = 3 };
struct AddAnnotation {
  DocId doc = 0;
  uint32_t page = 0;
  AnnotationKind kind = AnnotationKind::Markup;
  uint8_t variant = 0;
  Rgb color;
  std::variant<MarkupRects, Ink, Shape, Note> payload;
};
struct Undo {
  DocId doc = 0;
};
struct MovePage {
  DocId doc = 0;
  uint32_t from = 0, to = 0;
};
struct QueryAnnotationNote {
  DocId doc = 0;
  uint32_t page = 0;
  PointF at;
};

struct PageNumbers {
  std::string format;
  uint8_t position = 0;  // 0..5
};
struct Header {
  std::string text;
};
struct Watermark {
  std::string text;
};
using Stamp = std::variant<PageNumbers, Header, Watermark>;
struct AddText {
  DocId doc = 0;
  Stamp stamp;
};
struct InsertImage {
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
  std::filesystem::path image;
};
struct BeginTextEdit {
  DocId doc = 0;
  SessionId session = 0;
  uint32_t page = 0;
  PointF at;
  bool add_text = false;
};
struct TextEditInput {
  DocId doc = 0;
  std::string text;
  std::optional<std::string> font_name;
  float size = 0;
  Rgb color;
};
struct TextEditCommand {
  DocId doc = 0;
  float dx = 0, dy = 0;
};
struct EndTextEdit {
  uint8_t commit = 0;
};
struct CropPages {
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
  bool all_pages = false;
};
struct RecognizeText {
  DocId doc = 0;
};
enum class FormFieldKind : uint8_t { OneLine = 0, MultiLine = 1, CheckBox = 2 };
struct CreateFormField {
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
  FormFieldKind kind = FormFieldKind::OneLine;
};
struct CompareDocuments {
  DocId a = 0, b = 0;
};
struct Redact {
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
};
struct FormClick {
  DocId doc = 0;
  uint32_t page = 0;
  PointF at;
};
// One UTF-16 code unit, as the form-fill character call takes it.
struct FormChar {
  DocId doc = 0;
  char16_t unit = 0;
};
// `key` is PDFium's (Windows) virtual-key code.
struct FormKeyDown {
  DocId doc = 0;
  uint32_t key = 0;
  bool shift = false, control = false;
};
struct FormPaste {
  std::string text;
  DocId doc = 0;
};
struct FormKillFocus {
  DocId doc = 0;
};
struct ReplaceOutline {
  DocId doc = 0;
  std::vector<OutlineItem> items;
};

// The index of each alternative is its request kind.
using EngineRequest =
    std::variant<OpenDocument, CloseDocument, LoadPageText, StartFind, LoadOutline, RunTool,
                 AddAnnotation, Undo, MovePage, QueryAnnotationNote, AddText, InsertImage,
                 BeginTextEdit, TextEditInput, TextEditCommand, EndTextEdit, CropPages,
                 RecognizeText, CreateFormField, CompareDocuments, Redact, FormClick, FormChar,
                 FormKeyDown, FormPaste, FormKillFocus, ReplaceOutline>;
static_assert(std::variant_size_v<EngineRequest> == 27);

// ---- Events -----------------------------------------------------------------------------

struct DocumentOpened {
  std::vector<PageSize> page_sizes;
  DocId doc = 0;
  Permissions permissions = 0;
  bool has_form = false;
};
struct OutlineLoaded {
  DocId doc = 0;
  std::vector<OutlineItem> items;
};
struct DocumentChanged {
  DocId doc = 0;
  bool changed = false;
  uint32_t undo_depth = 0;
  std::optional<std::vector<PageSize>> page_sizes;
  std::optional<uint32_t> page;
};
struct TextEditState {
  SessionId session = 0;
  std::string text;
};
struct FormFocus {
  DocId doc = 0;
  bool focused = false;
};
struct DocumentFlag {
  DocId doc = 0;
  bool has_form = false;
};
struct TextEditClosed {
  SessionId session = 0;
};
struct TextDifference {
  uint32_t page = 0;
  std::vector<RectF> rects;
};
struct CompareResult {
  DocId doc = 0;
  std::vector<TextDifference> differences;
};
struct AnnotationNote {
  std::string text;
};
struct Notice {
  Message text;
};
struct ToolFinished {
  JobId job_id = 0;
  ToolResult result;
};
struct PageSizesChanged {
  std::vector<PageSize> sizes;
  uint32_t first_page = 0;
  DocId doc = 0;
};
struct OpenFailed {
  Message message;
  DocId doc = 0;
  bool needs_password = false;
};
struct PageTextLoaded {
  DocId doc = 0;
  uint32_t page = 0;
  std::vector<char32_t> chars;
  std::vector<CharBox> boxes;
};
struct FindHits {
  FindGeneration generation = 0;
  DocId doc = 0;
  uint32_t page = 0;
  std::vector<std::vector<RectF>> hits;
};
struct FindFinished {
  FindGeneration generation = 0;
  DocId doc = 0;
};
struct PageRendered {
  Pixels pixels;
  RenderItem item;
};
struct RecentPreview {
  std::filesystem::path path;
  uint8_t flag = 0;
  uint32_t width_px = 0;
  Pixels pixels;  // may be empty
  uint32_t width = 0, height = 0;
};
struct EngineFailed {
  Message message;
};

using EngineEvent =
    std::variant<DocumentOpened, OutlineLoaded, DocumentChanged, TextEditState, FormFocus,
                 DocumentFlag, TextEditClosed, CompareResult, AnnotationNote, Notice,
                 ToolFinished, PageSizesChanged, OpenFailed, PageTextLoaded, FindHits,
                 FindFinished, PageRendered, RecentPreview, EngineFailed>;
static_assert(std::variant_size_v<EngineEvent> == 19);

}  // namespace brisvel
