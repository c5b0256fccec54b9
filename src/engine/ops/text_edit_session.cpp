/*
 * Carries out a live text edit's changes on the page and ends it. apply lays the text out, swaps
 * the objects of each changed line for newly made ones, regenerates the page content and calls
 * publish. publish reports the page change and the session state, including caret stops in display
 * coordinates built from each line's matrix, object bounds and character origins. finish either
 * restores every former object and destroys the made ones, or pushes the whole result as one undo
 * entry. All three share the lines' formers, removed and made objects, which take_off and
 * all_removed move between page, line and undo entry.
 */
#include "engine/ops/text_edit_session.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/document_fonts.h"
#include "fonts/font_policy.h"
#include "engine/ops/context.h"
#include "engine/ops/line_object.h"
#include "engine/ops/page_content.h"
#include "engine/ops/page_text.h"
#include "engine/ops/undo.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

using text_edit::Vec;

// A caret stop runs from the descent to the ascent, in font sizes.
constexpr double kStopBelow = 0.22;
constexpr double kStopAbove = 0.95;
// Caps the font menu at 400 names.
constexpr size_t kMenuFonts = 400;

// True for the empty string too, so an empty or all-space line gets no object.
bool blank(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c == U' '; });
}

double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// Takes the line's objects off the page: its own made object is destroyed,
// the page's former objects are kept for cancel and undo.
void take_off(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page, EditLine& line) {
  if (line.made) {
    if (lib.FPDFPage_RemoveObject(page, line.made)) lib.FPDFPageObj_Destroy(line.made);
    line.made = nullptr;
  }
  for (const OnPage& former : line.formers)
    if (lib.FPDFPage_RemoveObject(page, former.object))
      line.removed.push_back({former.index, pdfium::PageObjectHandle(&lib, former.object)});
  line.formers.clear();
}

// Sorted ascending by that original index, which put_back_removed needs so each object returns to
// its place among those already back; the lines' emptied handles are cleared, so touched() no
// longer counts them.
std::vector<RemovedObject> all_removed(std::vector<EditLine>& lines) {
  std::vector<RemovedObject> removed;
  for (EditLine& line : lines)
    for (RemovedObject& object : line.removed) removed.push_back(std::move(object));
  for (EditLine& line : lines) line.removed.clear();
  std::sort(removed.begin(), removed.end(),
            [](const RemovedObject& a, const RemovedObject& b) { return a.index < b.index; });
  return removed;
}

// Subset copies that differ only by their prefix collapse into one entry; default fonts and names
// that come out empty are left out.
std::vector<std::string> menu_font_names(const DocumentEntry* entry) {
  std::vector<std::string> names;
  if (!entry) return names;
  for (const FontMapEntry& font : entry->fonts().font_map) {
    if (fonts::is_default_font_name(font.base_name)) continue;
    std::string name = safe_font_name(fonts::strip_subset_prefix(font.base_name));
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(std::move(name));
    if (names.size() == kMenuFonts) break;
  }
  return names;
}

void notice_not_changed(OpContext& context, const std::string& cause) {
  const Failure failure = could_not_change(cause);
  context.send(Notice{failure.message, failure.cause});
}

}  // namespace

void TextEditSession::apply(OpContext& context, std::u32string new_text, bool style_same) {
  const pdfium::PdfiumLibrary& lib = context.lib();
  FPDF_PAGE loaded = context.page(doc, page);
  if (!loaded) {
    notice_not_changed(context, "the edited page does not load");
    // Publish even on failure.
    return publish(context);  // the UI waits for an answer to every change
  }
  fallback = false;
  const LineRequest style{font_name, {}, static_cast<float>(size), color.r, color.g, color.b, 255};
  auto line_object = [&](std::u32string_view line) {
    LineRequest request = style;
    request.text = to_utf8(line);
    return make_line_object(context, doc, request);
  };
  // Uses the last caret offset when the object gives offsets, otherwise its width; 0 when no
  // object can be made for the line.
  auto measure = [&](std::u32string_view line) -> double {
    const auto measured = line_object(line);  // destroyed again at once
    if (!measured) return 0;
    if (measured->caret_offsets && !measured->caret_offsets->empty())
      return measured->caret_offsets->back();
    return measured->width;
  };
  // A new font, size or colour makes every cached word width stale.
  if (!style_same) word_widths.clear();
  auto width = [&](std::u32string_view line) { return word_widths.line(line, measure); };
  text_edit::VisualLines laid =
      text_edit::lay_out(new_text, wrap_cache, style_same, width, wrap_width);
  wrap_cache = std::move(laid.cache);

  // Grows the line list to the layout's count; lines are never removed, surplus ones are emptied
  // below. Each new line copies the last line's matrix and gets an origin one step down the first
  // line's y axis: with c=0, d=1 and size 12 the step is (0, -12). Needs at least one line.
  while (lines.size() < laid.lines.size()) {
    std::vector<Vec> origins;
    for (const EditLine& line : lines) origins.push_back({line.matrix.e, line.matrix.f});
    const ObjectMatrix& first = lines.front().matrix;
    const Vec origin = text_edit::next_line_origin(origins, {-first.c * size, -first.d * size});
    EditLine line;
    line.matrix = lines.back().matrix;
    line.matrix.e = origin.x;
    line.matrix.f = origin.y;
    lines.push_back(std::move(line));
  }

  bool failed = false;
  // Lines past the layout get empty text, so their objects come off and nothing replaces them.
  for (size_t i = 0; i < lines.size(); ++i) {
    EditLine& line = lines[i];
    std::u32string want = i < laid.lines.size() ? laid.lines[i] : std::u32string();
    if (style_same && want == line.text) continue;
    take_off(lib, loaded, line);
    line.text = std::move(want);
    line.caret_offsets.reset();
    if (blank(line.text)) continue;
    std::optional<LineObject> made = line_object(line.text);
    // A line that cannot be made stays off the page; the other lines still go on.
    if (!made) {
      failed = true;
      continue;
    }
    fallback = fallback || made->fallback;
    const ObjectMatrix& m = line.matrix;
    lib.FPDFPageObj_Transform(made->object.get(), m.a, m.b, m.c, m.d, m.e, m.f);
    // The page owns the object once inserted; made only keeps the handle.
    line.made = made->object.release();
    lib.FPDFPage_InsertObject(loaded, line.made);
    line.caret_offsets = std::move(made->caret_offsets);
  }
  // At least 1, so an empty text still has a line to hold the caret.
  lines_in_use = std::max<size_t>(1, laid.lines.size());
  text = std::move(new_text);
  // Done once after all lines, so a single regeneration covers every change.
  if (!regenerate_page_content(lib, loaded))
    notice_not_changed(context, "the page content was not generated");
  else if (failed)
    notice_not_changed(context, "no font or picture could carry a line");
  publish(context);
}

void TextEditSession::publish(OpContext& context) {
  const pdfium::PdfiumLibrary& lib = context.lib();
  TextEditState state{id,   to_utf8(text), font_name, static_cast<float>(size),
                      color, menu_font_names(context.document(doc)), {}, fallback};
  FPDF_PAGE loaded = context.page(doc, page);
  // Without a loaded page or an invertible map, the state goes out with no caret stops.
  const auto map = loaded ? DisplayMap::of(lib, loaded, displayed_page_size(context, doc, page))
                          : std::nullopt;
  if (map && map->invertible()) {
    // Each object's character origins, in character order.
    std::map<FPDF_PAGEOBJECT, std::vector<Vec>> origins;
    for (size_t i = 0; i < lines_in_use && i < lines.size(); ++i) {
      if (lines[i].made) origins[lines[i].made];
      for (const OnPage& former : lines[i].formers) origins[former.object];
    }
    // Collects each line object's character origins from the page text, in character order.
    if (pdfium::TextPageHandle text_page(&lib, lib.FPDFText_LoadPage(loaded)); text_page) {
      const int count = lib.FPDFText_CountChars(text_page.get());
      for (int c = 0; c < count; ++c) {
        auto it = origins.find(lib.FPDFText_GetTextObject(text_page.get(), c));
        Vec at;
        if (it != origins.end() && lib.FPDFText_GetCharOrigin(text_page.get(), c, &at.x, &at.y))
          it->second.push_back(at);
      }
    }
    for (size_t i = 0; i < lines_in_use && i < lines.size(); ++i) {
      const EditLine& line = lines[i];
      const ObjectMatrix& m = line.matrix;
      const Vec o{m.e, m.f};
      // The scale of the line's x axis; the floor keeps a degenerate matrix from dividing by zero.
      const double length = std::max(std::hypot(m.a, m.b), 1e-9);
      const Vec d{m.a / length, m.b / length};
      std::vector<FPDF_PAGEOBJECT> objects;
      if (line.made) objects.push_back(line.made);
      for (const OnPage& former : line.formers) objects.push_back(former.object);
      // extent is the farthest bounds corner along the line; along holds each character origin's
      // distance from the line origin.
      double extent = 0;
      std::vector<double> along;
      for (FPDF_PAGEOBJECT object : objects) {
        float l = 0, b = 0, r = 0, t = 0;
        if (lib.FPDFPageObj_GetBounds(object, &l, &b, &r, &t))
          for (Vec corner : {Vec{l, b}, Vec{r, b}, Vec{l, t}, Vec{r, t}})
            extent = std::max(extent, dot({corner.x - o.x, corner.y - o.y}, d));
        for (Vec at : origins[object]) along.push_back(dot({at.x - o.x, at.y - o.y}, d));
      }
      std::optional<std::vector<double>> offsets;
      // Caret offsets are in the object's own units; scaling by length gives page units: offset 10
      // with a=2, b=0 becomes 20.
      if (line.caret_offsets) {
        offsets.emplace();
        for (double k : *line.caret_offsets) offsets->push_back(k * length);
      }
      // Each stop runs from 0.22 of this vector below the caret point to 0.95 above it, both
      // mapped to display points.
      const Vec up{m.c * size, m.d * size};
      for (double t : text_edit::caret_positions(line.text.size(), extent, offsets, along)) {
        const Vec p{o.x + t * d.x, o.y + t * d.y};
        const Vec bottom = map->to_display({p.x - kStopBelow * up.x, p.y - kStopBelow * up.y});
        const Vec top = map->to_display({p.x + kStopAbove * up.x, p.y + kStopAbove * up.y});
        state.stops.push_back({static_cast<float>(bottom.x), static_cast<float>(bottom.y),
                               static_cast<float>(top.x), static_cast<float>(top.y)});
      }
    }
  }
  // A session that has not touched the page yet leaves the document unchanged.
  context.send(
      DocumentChanged{doc, touched(), context.undo_stacks().depth(doc), std::nullopt, page});
  context.send(std::move(state));
}

bool TextEditSession::touched() const {
  return std::any_of(lines.begin(), lines.end(), [](const EditLine& line) {
    return line.made || !line.removed.empty();
  });
}

void TextEditSession::finish(OpContext& context, bool commit) {
  const pdfium::PdfiumLibrary& lib = context.lib();
  FPDF_PAGE loaded = context.page(doc, page);
  // An untouched session or an unloaded page sends nothing and pushes no undo entry.
  if (!touched() || !loaded) return;  // what the session holds goes with it
  UndoStacks& stacks = context.undo_stacks();
  if (!commit) {
    for (EditLine& line : lines)
      if (line.made && lib.FPDFPage_RemoveObject(loaded, line.made)) {
        lib.FPDFPageObj_Destroy(line.made);
        line.made = nullptr;
      }
    std::vector<RemovedObject> removed = all_removed(lines);
    put_back_removed(lib, loaded, removed);
    regenerate_page_content(lib, loaded);
    context.send(DocumentChanged{doc, true, stacks.depth(doc), std::nullopt, page});
    return;
  }
  // Made objects are found by scanning the page, so added holds their current indices in ascending
  // order.
  std::set<FPDF_PAGEOBJECT> made;
  for (const EditLine& line : lines)
    if (line.made) made.insert(line.made);
  std::vector<uint32_t> added;
  const int count = lib.FPDFPage_CountObjects(loaded);
  for (int i = 0; i < count; ++i)
    if (made.contains(lib.FPDFPage_GetObject(loaded, i))) added.push_back(static_cast<uint32_t>(i));
  std::vector<RemovedObject> removed = all_removed(lines);
  // With formers removed, undo must take the added objects off and put the formers back; with
  // none, undoing is only removing what was added. The content was already regenerated by apply.
  if (!removed.empty()) {
    stacks.push(doc, PageObjectsReplaced{page, std::move(added), std::move(removed)});
  } else {
    ObjectsAdded objects;
    for (uint32_t index : added) objects.objects.push_back({page, index});
    stacks.push(doc, std::move(objects));
  }
  context.send(DocumentChanged{doc, true, stacks.depth(doc), std::nullopt, page});
}

}  // namespace brisvel
