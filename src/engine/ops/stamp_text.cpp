#include "engine/ops/stamp_text.h"
#include "engine/ops/page_content.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <numbers>
#include <set>

#include "engine/document_fonts.h"
#include "fonts/font_policy.h"
#include "engine/ops/context.h"
#include "engine/ops/editable.h"
#include "engine/ops/line_object.h"
#include "engine/ops/page_text.h"
#include "engine/ops/undo.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

constexpr uint8_t kHeader = 6;
constexpr uint8_t kWatermark = 7;
// From the page's edge to the centre of a page number or header, and from the
// side edge to the near end of a number placed left or right.
constexpr double kEdgeToCentre = 26;
constexpr double kSideMargin = 36;

constexpr float kLineSize = 10;
constexpr uint8_t kLineGrey = 60;
constexpr float kWatermarkSize = 72;
constexpr uint8_t kWatermarkGrey = 128;
constexpr uint8_t kWatermarkAlpha = 70;

void replace_all(std::string& text, std::string_view what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A page-number or header line: in a font the page already draws the text
// with, otherwise by the default policy.
std::optional<LineObject> page_font_line(OpContext& context, DocId doc, uint32_t page,
                                         const std::string& text) {
  const uint32_t pages[] = {page};
  fill_font_map(context, doc, pages);
  DocumentEntry* entry = context.document(doc);
  std::optional<std::string> font;
  if (entry) font = page_font_for(entry->fonts().font_map, from_utf8(text));
  const LineRequest request{font, text, kLineSize, kLineGrey, kLineGrey, kLineGrey, 255};
  return make_line_object(context, doc, request);
}

Failure failed_on_page(uint32_t page, const std::string& what) {
  return could_not_change("page " + std::to_string(page) + ": " + what);
}

// Stamps one page; the index of the object it added, or why it could not.
std::variant<uint32_t, Failure> stamp_page(OpContext& context, DocId doc, const AddText& request,
                                           uint32_t index, uint32_t count) {
  const uint8_t position = stamp_position(request.stamp);
  const PageSize size = displayed_page_size(context, doc, index);
  const std::string text = fill_placeholders(stamp_format(request.stamp), index + 1, count);
  std::optional<LineObject> line;
  if (position == kWatermark)
    line = make_line_object(context, doc,
                            LineRequest{std::nullopt, text, kWatermarkSize, kWatermarkGrey,
                                        kWatermarkGrey, kWatermarkGrey, kWatermarkAlpha});
  else
    line = page_font_line(context, doc, index, text);
  if (!line) return failed_on_page(index, "no font or picture could carry the line");

  // The line's box as make_line_object measured it, in its own space; a
  // watermark is enlarged around it as a whole.
  const double k = position == kWatermark ? watermark_scale(size.w, size.h, line->width) : 1.0;
  const ObjectBox box{k, k, k * (line->left + line->width / 2),
                      k * (line->descent + line->height / 2)};
  const Placement at = stamp_anchor(position, size.w, size.h, k * line->width);

  const pdfium::PdfiumLibrary& lib = context.lib();
  FPDF_PAGE page = context.page(doc, index);
  if (!page) return failed_on_page(index, "does not load");
  if (!place_object(lib, page, size, line->object, box, at))
    return failed_on_page(index, "no display mapping");
  const int objects = lib.FPDFPage_CountObjects(page);
  if (objects <= 0) return failed_on_page(index, "the stamp is not among its objects");
  const uint32_t added = static_cast<uint32_t>(objects - 1);
  if (!regenerate_page_content(lib, page)) {
    // Not in the content, so not kept: the next page's undo entry must not
    // name an object the saved file would lack.
    remove_added_objects(context, doc, ObjectsAdded{{{index, added}}});
    return failed_on_page(index, "the content was not regenerated");
  }
  return added;
}

}  // namespace

uint8_t stamp_position(const Stamp& stamp) {
  if (const auto* numbers = std::get_if<PageNumbers>(&stamp))
    return std::min<uint8_t>(numbers->position, 5);
  return std::holds_alternative<Header>(stamp) ? kHeader : kWatermark;
}

const std::string& stamp_format(const Stamp& stamp) {
  if (const auto* numbers = std::get_if<PageNumbers>(&stamp)) return numbers->format;
  if (const auto* header = std::get_if<Header>(&stamp)) return header->text;
  return std::get<Watermark>(stamp).text;
}

std::string fill_placeholders(std::string_view format, uint32_t number, uint32_t count) {
  std::string text(format);
  replace_all(text, "{n}", std::to_string(number));
  replace_all(text, "{N}", std::to_string(count));
  return text;
}

std::optional<std::string> page_font_for(const std::vector<FontMapEntry>& map,
                                         std::u32string_view text) {
  std::map<std::string, uint64_t> drawn_by_name;
  for (const FontMapEntry& font : map)
    drawn_by_name[std::string(fonts::strip_subset_prefix(font.base_name))] += font.use_count;
  std::vector<std::pair<std::string, uint64_t>> ranked(drawn_by_name.begin(),
                                                       drawn_by_name.end());
  // The map is ordered by name, so a stable sort by count leaves equal counts
  // in ascending byte order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [name, count] : ranked) {
    const bool trusted = std::any_of(map.begin(), map.end(), [&](const FontMapEntry& font) {
      return fonts::strip_subset_prefix(font.base_name) == name &&
             std::all_of(text.begin(), text.end(), [&](char32_t c) {
               return c == U' ' || font.chars_drawn.contains(c);
             });
    });
    if (trusted) return name;
  }
  return std::nullopt;
}

Placement stamp_anchor(uint8_t position, double w, double h, double width) {
  if (position == kWatermark) return {w / 2, h / 2, std::atan2(h, w) * 180 / std::numbers::pi};
  if (position == kHeader) return {w / 2, kEdgeToCentre, 0};
  const double y = position < 3 ? h - kEdgeToCentre : kEdgeToCentre;
  switch (position % 3) {
    case 1:
      return {std::min(w / 2, kSideMargin + width / 2), y, 0};
    case 2:
      return {std::max(w / 2, w - kSideMargin - width / 2), y, 0};
    default:
      return {w / 2, y, 0};
  }
}

double watermark_scale(double w, double h, double width) {
  const double k = std::hypot(w, h) * 0.6 / std::max(width, 1e-9);
  return std::clamp(k, 0.15, 3.0);
}

void handle(OpContext& context, const AddText& request) {
  DocumentEntry* entry = editable_document(context, request.doc);
  if (!entry) return;
  const uint32_t count = entry->page_count();
  ObjectsAdded added;
  std::optional<Failure> failed;
  try {
    added.objects.reserve(count);
    for (uint32_t index = 0; index < count && !failed; ++index) {
      auto stamped = stamp_page(context, request.doc, request, index, count);
      if (auto* failure = std::get_if<Failure>(&stamped))
        failed = std::move(*failure);
      else
        added.objects.push_back({index, std::get<uint32_t>(stamped)});
    }
  } catch (const std::bad_alloc&) {
    failed = could_not_change(exception_cause(std::current_exception()));
  }
  // The pages stamped before a failure keep their stamps: they are shown and
  // can be undone like a finished run, and the failure is told after them.
  if (!added.objects.empty()) {
    UndoStacks& stacks = context.undo_stacks();
    stacks.push(request.doc, std::move(added));
    context.send(
        DocumentChanged{request.doc, true, stacks.depth(request.doc), std::nullopt, std::nullopt});
  }
  if (failed) context.send(Notice{failed->message, failed->cause});
}

}  // namespace brisvel
