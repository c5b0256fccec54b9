/*
 * Runs one live text-editing session on a single page. LiveTextEdit::begin commits any open
 * session and pins the page. It maps the click from display points into page space through
 * DisplayMap, then either edits the smallest text object under the click together with the
 * same-style objects around it (begin_on_block) or starts a new line in the page's dominant style
 * (begin_new_text). input and move change style or position and re-apply the text, and end
 * finishes the session and unpins the page. The handle overloads route each request to the
 * context's LiveTextEdit.
 */
#include "engine/ops/text_edit.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/document_fonts.h"
#include "fonts/default_font.h"
#include "fonts/font_policy.h"
#include "engine/ops/annotate.h"
#include "engine/ops/context.h"
#include "engine/ops/editable.h"
#include "engine/ops/line_object.h"
#include "engine/ops/page_content.h"
#include "engine/ops/page_text.h"
#include "engine/ops/placement.h"
#include "engine/ops/text_edit_session.h"
#include "engine/ops/undo.h"
#include "text/edit_layout.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

using text_edit::Vec;

// Compared with FPDFPageObj_GetType to keep only text objects.
constexpr int kTextObject = 1;  // FPDF_PAGEOBJ_TEXT
// A new line's top sits this many font sizes above its baseline. With a click at display y 100 and
// size 12, begin_new_text gets y 111.4.
constexpr double kNewLineTop = 0.95;
constexpr Rgb kNewTextColour{20, 20, 20};

struct Bounds {
  float left = 0, bottom = 0, right = 0, top = 0;
};

std::optional<Bounds> bounds_of(const pdfium::PdfiumLibrary& lib, FPDF_PAGEOBJECT object) {
  Bounds b;
  // When PDFium has no bounds the object is skipped by every caller.
  if (!lib.FPDFPageObj_GetBounds(object, &b.left, &b.bottom, &b.right, &b.top)) return std::nullopt;
  return b;
}

ObjectMatrix matrix_of(const pdfium::PdfiumLibrary& lib, FPDF_PAGEOBJECT object) {
  // The identity stays in place if PDFium does not fill the matrix.
  FS_MATRIX m{1, 0, 0, 1, 0, 0};
  lib.FPDFPageObj_GetMatrix(object, &m);
  return {m.a, m.b, m.c, m.d, m.e, m.f};
}

std::u32string object_text(const pdfium::PdfiumLibrary& lib, FPDF_PAGEOBJECT object,
                           FPDF_TEXTPAGE text) {
  // The first call, with no buffer, returns the byte count of the UTF-16 text including its
  // terminating unit, so 2 bytes or fewer means no text.
  const unsigned long bytes = lib.FPDFTextObj_GetText(object, text, nullptr, 0);
  if (bytes <= 2) return {};
  std::vector<FPDF_WCHAR> units(bytes / 2);
  lib.FPDFTextObj_GetText(object, text, units.data(), static_cast<unsigned long>(bytes));
  return from_utf8(utf8_from_utf16_units(units));
}

// The size PDFium gives a text object; 0 when it has none.
double font_size_of(const pdfium::PdfiumLibrary& lib, FPDF_PAGEOBJECT object) {
  float size = 0;
  return lib.FPDFTextObj_GetFontSize(object, &size) ? size : 0;
}

struct StyleKey {
  FPDF_FONT font = nullptr;
  double size = 0;
  unsigned int r = 0, g = 0, b = 0, a = 0;
  ObjectMatrix matrix;
};

StyleKey style_of(const pdfium::PdfiumLibrary& lib, FPDF_PAGEOBJECT object) {
  StyleKey key;
  key.font = lib.FPDFTextObj_GetFont(object);
  key.size = font_size_of(lib, object);
  lib.FPDFPageObj_GetFillColor(object, &key.r, &key.g, &key.b, &key.a);
  key.matrix = matrix_of(lib, object);
  return key;
}

// The tolerance is relative, with +1 so values near zero compare absolutely: 0 and 0.0005 match,
// but 100 and 100.2 do not (limit 0.101).
bool close_enough(double a, double b) { return std::abs(a - b) < 0.001 * (std::abs(a) + 1); }

// Font handles must be identical and colour and alpha exact. Only the linear part of the matrix is
// compared: e and f are ignored, so lines at other positions can join the block.
bool same_block_style(const StyleKey& hit, const StyleKey& other) {
  return hit.font == other.font && std::abs(hit.size - other.size) < 0.05 && hit.r == other.r &&
         hit.g == other.g && hit.b == other.b && hit.a == other.a &&
         close_enough(other.matrix.a, hit.matrix.a) && close_enough(other.matrix.b, hit.matrix.b) &&
         close_enough(other.matrix.c, hit.matrix.c) && close_enough(other.matrix.d, hit.matrix.d);
}

// The font name a session offers for text drawn in `font`: the subset tag
// gone, and the default font under its own family name.
std::optional<std::string> session_font_name(const pdfium::PdfiumLibrary& lib, FPDF_FONT font) {
  if (!font) return std::nullopt;
  const std::string name = base_font_name(lib, font);
  // An unnamed font gives the session no font name.
  if (name.empty()) return std::nullopt;
  if (fonts::is_default_font_name(name)) return std::string(fonts::kDefaultFontFamily);
  return safe_font_name(fonts::strip_subset_prefix(name));
}

}  // namespace

// ---- the session's page, as display points and back ----

std::optional<DisplayMap> DisplayMap::of(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                         PageSize size) {
  const auto frame = display_frame(lib, page, size);
  if (!frame) return std::nullopt;
  DisplayMap map{*frame, size};
  // Cached so vector_to_display can invert the frame without recomputing it.
  map.det = frame->along_x.x * frame->along_y.y - frame->along_x.y * frame->along_y.x;
  return map;
}

Vec DisplayMap::to_page(Vec display) const {
  return {frame.origin.x + display.x * frame.along_x.x + display.y * frame.along_y.x,
          frame.origin.y + display.x * frame.along_x.y + display.y * frame.along_y.y};
}

// Vectors take no origin: only the frame's axes apply.
Vec DisplayMap::vector_to_page(Vec display) const {
  return {display.x * frame.along_x.x + display.y * frame.along_y.x,
          display.x * frame.along_x.y + display.y * frame.along_y.y};
}

Vec DisplayMap::vector_to_display(Vec page) const {
  const PageVector& u = frame.along_x;
  const PageVector& v = frame.along_y;
  // Inverts the 2×2 frame by Cramer's rule. With along_x (1,0), along_y (0,-1) and det -1, the
  // page vector (3,4) becomes (3,-4).
  return {(page.x * v.y - page.y * v.x) / det, (u.x * page.y - u.y * page.x) / det};
}

Vec DisplayMap::to_display(Vec page) const {
  return vector_to_display({page.x - frame.origin.x, page.y - frame.origin.y});
}

std::string safe_font_name(std::string_view name) {
  constexpr size_t kMaxBytes = 64;
  // Malformed UTF-8 is replaced before utf8_prefix cuts the name to at most 64 bytes.
  return std::string(utf8_prefix(to_utf8(from_utf8(name, Malformed::Replace)), kMaxBytes));
}

// ---- LiveTextEdit ----

LiveTextEdit::LiveTextEdit(PagePin pin) : pin_(pin) {}
LiveTextEdit::~LiveTextEdit() = default;

// 0 stands for no open session.
DocId LiveTextEdit::doc() const { return session_ ? session_->doc : 0; }

void LiveTextEdit::begin(OpContext& context, const BeginTextEdit& request) {
  // Any open session is committed before a new one starts, so only one session ever exists.
  end(context, true);
  // Every refusal closes request.session, so the client's session always ends; a notice is sent
  // only when there is a failure.
  auto refuse = [&](std::optional<Failure> failure) {
    if (failure) context.send(Notice{failure->message, failure->cause});
    context.send(TextEditClosed{request.session});
  };
  DocumentEntry* entry = editable_document(context, request.doc);
  if (!entry) return refuse(std::nullopt);
  if (request.page >= entry->page_count())
    return refuse(could_not_change("no page " + std::to_string(request.page)));
  // The page is pinned before it loads and unpinned again if loading fails.
  pin_.doc = request.doc;
  pin_.pages = {request.page};
  learn_document_fonts(context, request.doc, request.page);
  const pdfium::PdfiumLibrary& lib = context.lib();
  FPDF_PAGE page = context.page(request.doc, request.page);
  const PageSize size = displayed_page_size(context, request.doc, request.page);
  const auto map = page ? DisplayMap::of(lib, page, size) : std::nullopt;
  if (!page || !map) {
    pin_.pages.clear();
    return refuse(could_not_change("page " + std::to_string(request.page) + " does not load"));
  }

  auto session = std::make_unique<TextEditSession>();
  session->doc = request.doc;
  session->page = request.page;
  session->id = request.session;
  const Vec click = map->to_page({request.at.x, request.at.y});

  // The handle may be empty; then even a hit is edited as new text.
  pdfium::TextPageHandle text_page(&lib, lib.FPDFText_LoadPage(page));
  std::vector<FPDF_PAGEOBJECT> texts;
  std::vector<uint32_t> indices;
  const int count = lib.FPDFPage_CountObjects(page);
  // Page indices are kept beside the objects because candidates and formers refer to objects by
  // index.
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = lib.FPDFPage_GetObject(page, i);
    if (object && lib.FPDFPageObj_GetType(object) == kTextObject) {
      texts.push_back(object);
      indices.push_back(static_cast<uint32_t>(i));
    }
  }

  std::optional<size_t> hit;
  double hit_area = 0;
  // A request to add text skips hit testing entirely.
  if (!request.add_text)
    for (size_t t = 0; t < texts.size(); ++t) {
      const auto b = bounds_of(lib, texts[t]);
      // One point of slack around each object's bounds.
      if (!b || click.x < b->left - 1 || click.x > b->right + 1 || click.y < b->bottom - 1 ||
          click.y > b->top + 1)
        continue;
      const double area = double(b->right - b->left) * double(b->top - b->bottom);
      // The smallest box under the click wins; on equal area the earlier object stays.
      if (!hit || area < hit_area) hit = t, hit_area = area;
    }

  if (hit && text_page) {
    session->begin_on_block(lib, *map, texts, indices, *hit, text_page.get());
  } else {
    std::vector<text_edit::StyleUse> uses;
    for (FPDF_PAGEOBJECT object : texts) {
      FPDF_FONT font = lib.FPDFTextObj_GetFont(object);
      // Without a text page each object counts as 0 characters.
      const size_t chars = text_page ? object_text(lib, object, text_page.get()).size() : 0;
      uses.push_back({font ? std::string(fonts::strip_subset_prefix(base_font_name(lib, font)))
                           : std::string(),
                      font_size_of(lib, object), chars});
    }
    const text_edit::DominantStyle style = text_edit::dominant_style(uses);
    session->size = style.size;
    if (style.font)
      session->font_name = fonts::is_default_font_name(*style.font)
                               ? std::string(fonts::kDefaultFontFamily)
                               : safe_font_name(*style.font);
    session->color = kNewTextColour;
    session->new_text = true;
    session->begin_new_text(*map, {request.at.x, request.at.y + kNewLineTop * session->size});
  }
  // At least one line counts as in use, even when lines is empty.
  session->lines_in_use = std::max<size_t>(1, session->lines.size());
  // The session is stored before publishing, so doc() already returns its document.
  session_ = std::move(session);
  session_->publish(context);
}

void TextEditSession::begin_on_block(const pdfium::PdfiumLibrary& lib, const DisplayMap& map,
                                     std::span<const FPDF_PAGEOBJECT> texts,
                                     std::span<const uint32_t> indices, size_t hit,
                                     FPDF_TEXTPAGE text_page) {
  const StyleKey key = style_of(lib, texts[hit]);
  const ObjectMatrix& m = key.matrix;
  const double det = m.a * m.d - m.b * m.c;
  // 12 is used when PDFium gives no size.
  size = key.size > 0 ? key.size : 12;
  color = {static_cast<uint8_t>(key.r), static_cast<uint8_t>(key.g), static_cast<uint8_t>(key.b)};
  font_name = session_font_name(lib, key.font);

  std::vector<text_edit::Candidate> candidates;
  std::vector<FPDF_PAGEOBJECT> objects;
  std::vector<uint32_t> places;
  size_t hit_candidate = 0;
  // A singular hit matrix leaves candidates empty, so find_block returns nothing and the new-text
  // branch below runs.
  if (std::abs(det) >= 1e-12) {
    // Into the hit object's text space.
    auto local = [&](double x, double y) {
      x -= m.e, y -= m.f;
      // Applies the inverse of the hit's matrix after removing its translation, giving coordinates
      // in the hit's text space.
      return Vec{(m.d * x - m.c * y) / det, (m.a * y - m.b * x) / det};
    };
    for (size_t t = 0; t < texts.size(); ++t) {
      // The hit always joins; other objects join only with the same style.
      if (t != hit && !same_block_style(key, style_of(lib, texts[t]))) continue;
      const auto b = bounds_of(lib, texts[t]);
      if (!b) continue;
      // xmin starts huge and xmax tiny, so the first corner sets both.
      text_edit::Candidate c{indices[t], 1e300, -1e300, 0, object_text(lib, texts[t], text_page)};
      for (Vec corner : {Vec{b->left, b->bottom}, Vec{b->right, b->bottom}, Vec{b->left, b->top},
                         Vec{b->right, b->top}}) {
        const Vec p = local(corner.x, corner.y);
        c.xmin = std::min(c.xmin, p.x);
        c.xmax = std::max(c.xmax, p.x);
      }
      const ObjectMatrix own = matrix_of(lib, texts[t]);
      // The baseline is the local y of the object's own origin.
      c.baseline = local(own.e, own.f).y;
      if (t == hit) hit_candidate = candidates.size();
      candidates.push_back(std::move(c));
      objects.push_back(texts[t]);
      places.push_back(indices[t]);
    }
  }
  const auto block = text_edit::find_block(candidates, hit_candidate, size);
  if (block.empty()) {
    // A hit object that has no text space of its own: edited as new text at its place.
    new_text = true;
    // One empty line carrying the hit's matrix, so typed text starts where the hit object was,
    // with no wrapping.
    lines.push_back(EditLine{});
    lines.back().matrix = m;
    wrap_width = std::nullopt;
    return;
  }
  const text_edit::Paragraphs paragraphs = text_edit::make_paragraphs(block);
  text = paragraphs.text;
  wrap_cache = paragraphs.cache;
  for (const text_edit::BlockLine& line : block) {
    EditLine edit;
    edit.text = line.text;
    // Formers are sorted by page index, whatever order find_block listed the members in.
    for (size_t member : line.members) edit.formers.push_back({places[member], objects[member]});
    std::sort(edit.formers.begin(), edit.formers.end(),
              [](const OnPage& a, const OnPage& b) { return a.index < b.index; });
    // The leftmost object carries the line's matrix.
    edit.matrix = matrix_of(lib, objects[line.members.front()]);
    lines.push_back(std::move(edit));
  }
  former_texts.clear();
  // One former text per line, in line order.
  for (const EditLine& line : lines) former_texts.push_back(line.text);
  const EditLine& first = lines.front();
  // Wrap width depends on line count, widest paragraph, size and the room ahead of the first line.
  wrap_width = text_edit::block_wrap_width(lines.size(), paragraphs.widest, size,
                                           room_of(map, first.matrix));
}

void TextEditSession::begin_new_text(const DisplayMap& map, Vec top_left) {
  EditLine line;
  const Vec origin = map.to_page(top_left);
  const Vec right = map.vector_to_page({1, 0});
  // Display y grows downward, so "up" on the page is display (0,-1).
  const Vec up = map.vector_to_page({0, -1});
  // Columns along display x and up, with the origin at top_left, give an upright line running left
  // to right on screen.
  line.matrix = {right.x, right.y, up.x, up.y, origin.x, origin.y};
  lines.push_back(std::move(line));
  former_texts = {U""};
  wrap_cache = {{U"", {U""}}};
  wrap_width = text_edit::new_text_wrap_width(room_of(map, lines.front().matrix), size);
}

std::optional<double> TextEditSession::room_of(const DisplayMap& map, const ObjectMatrix& m) {
  const Vec origin = map.to_display({m.e, m.f});
  const Vec along = map.vector_to_display({m.a, m.b});
  return text_edit::room(origin, along, map.size.w, map.size.h);
}

void LiveTextEdit::input(OpContext& context, const TextEditInput& request) {
  if (!session_ || request.doc != session_->doc) return;
  std::optional<std::string> font;
  if (request.font_name) font = safe_font_name(*request.font_name);
  // Requested sizes are clamped to 1–400 points.
  const double size = std::clamp(static_cast<double>(request.size), 1.0, 400.0);
  // Compared before the session's style is overwritten below.
  const bool style_same =
      font == session_->font_name && size == session_->size && request.color == session_->color;
  session_->font_name = font;
  session_->size = size;
  session_->color = request.color;
  session_->apply(context, from_utf8(request.text), style_same);
}

void LiveTextEdit::move(OpContext& context, const TextEditCommand& request) {
  if (!session_ || request.doc != session_->doc) return;
  FPDF_PAGE page = context.page(session_->doc, session_->page);
  const auto map = page
                       ? DisplayMap::of(context.lib(), page,
                                        displayed_page_size(context, session_->doc, session_->page))
                       : std::nullopt;
  if (!map) return;
  // A move is a vector: only the linear part of the display map applies.
  const Vec step = map->vector_to_page({request.dx, request.dy});
  // Every line's translation moves with the running offset.
  session_->offset.x += step.x;
  session_->offset.y += step.y;
  for (EditLine& line : session_->lines) {
    line.matrix.e += step.x;
    line.matrix.f += step.y;
  }
  // Re-applied as a style change, so the text is laid out again at its new place.
  session_->apply(context, session_->text, false);
}

void LiveTextEdit::end(OpContext& context, bool commit) {
  if (!session_) return;
  // session_ is emptied before finish runs, so the session counts as closed while it finishes.
  std::unique_ptr<TextEditSession> session = std::move(session_);
  session->finish(context, commit);
  pin_.pages.clear();
  context.send(TextEditClosed{session->id});
}

void LiveTextEdit::drop() {
  // Discards the session without finishing it or sending TextEditClosed.
  session_.reset();
  pin_.pages.clear();
}

void LiveTextEdit::end_for(OpContext& context, DocId doc) {
  // Sessions on other documents are left open.
  if (session_ && session_->doc == doc) end(context, true);
}

void handle(OpContext& context, const BeginTextEdit& request) {
  context.live_text_edit().begin(context, request);
}
void handle(OpContext& context, const TextEditInput& request) {
  context.live_text_edit().input(context, request);
}
void handle(OpContext& context, const TextEditCommand& request) {
  context.live_text_edit().move(context, request);
}
void handle(OpContext& context, const EndTextEdit& request) {
  context.live_text_edit().end(context, request.commit != 0);
}

}  // namespace brisvel
