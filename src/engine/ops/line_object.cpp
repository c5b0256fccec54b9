/*
 * Builds one line of text as a free page object. It tries the font steps returned by policy_steps
 * in order and keeps the first object one of them makes: a font from the document's font map found
 * again on its page, Helvetica, the embedded default font written as glyph codes, or a rasterised
 * picture coloured pixel by pixel. The font map is gathered by walking the characters drawn on a
 * few pages and grouping fonts by base name, with use counts that rank fonts sharing a name. A
 * line's metrics come from size-scaled constants and from PDFium's bounds of the new object.
 */
#include "engine/ops/line_object.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/document.h"
#include "fonts/default_font.h"
#include "fonts/text_image.h"
#include "engine/ops/context.h"
#include "engine/ops/font_embedding.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

using fonts::LineFont;

// These are fractions of the point size. At size 10, for example, the descent is -2.2 and the line
// height is 12.
constexpr double kDescent = -0.22;
constexpr double kLineHeight = 1.2;

// The fonts of the document's map that go by `name` once subset tags are
// dropped, the most used first.
std::vector<FontMapEntry*> fonts_named(DocumentEntry& entry, std::string_view name) {
  // Names are compared with the subset prefix removed on both sides. stable_sort keeps map order
  // among fonts with equal use counts.
  std::vector<FontMapEntry*> found;
  const std::string_view wanted = fonts::strip_subset_prefix(name);
  for (FontMapEntry& font : entry.fonts().font_map)
    if (fonts::strip_subset_prefix(font.base_name) == wanted) found.push_back(&font);
  std::stable_sort(found.begin(), found.end(), [](const FontMapEntry* a, const FontMapEntry* b) {
    return a->use_count > b->use_count;
  });
  return found;
}

std::optional<fonts::DocumentFontFit> fit_of(const std::vector<FontMapEntry*>& named,
                                             std::u32string_view text) {
  if (named.empty()) return std::nullopt;
  // Coverage is judged on the union of characters drawn by all same-named fonts, while the
  // embedded flag comes from the most used one.
  std::set<char32_t> drawn;
  for (const FontMapEntry* font : named)
    drawn.insert(font->chars_drawn.begin(), font->chars_drawn.end());
  // A space needs no outline, and the words it separated may have been drawn
  // apart without one.
  const bool every = std::all_of(text.begin(), text.end(),
                                 [&](char32_t c) { return c == U' ' || drawn.contains(c); });
  return fonts::DocumentFontFit{named.front()->embedded, every};
}

// Holds references to the services, entry and request, so it must not outlive them. The request
// text is converted to UTF-32 once, for coverage checks and glyph lookup.
class LineMaker {
 public:
  LineMaker(const LineServices& services, DocumentEntry& entry, const LineRequest& request)
      : s_(services),
        lib_(services.lib),
        entry_(entry),
        request_(request),
        text_(from_utf8(request.text)) {}

  std::optional<LineObject> make() {
    const auto named = request_.font_name ? fonts_named(entry_, *request_.font_name)
                                          : std::vector<FontMapEntry*>{};
    const bool default_covers = s_.default_font && s_.default_font->covers(text_);
    const auto steps =
        fonts::policy_steps(request_.font_name, fit_of(named, text_), text_, default_covers);
    // The DocumentFont step reads named.front(), so it relies on policy_steps offering that step
    // only when fit_of found fonts of that name.
    for (LineFont step : steps) {
      std::optional<LineObject> line;
      switch (step) {
        case LineFont::DocumentFont:
          line = document_text(live_document_font(s_, *named.front()));
          break;
        case LineFont::Helvetica:
          line = helvetica_text();
          break;
        case LineFont::DefaultFont:
          line = default_text();
          break;
        case LineFont::Picture:
          line = picture();
          break;
      }
      if (!line) {
        // Plain ASCII that Helvetica cannot take has nowhere else to go.
        if (step == LineFont::Helvetica) return std::nullopt;
        continue;
      }
      // The result records which step made it, and whether that step counts as a fallback from the
      // requested font.
      line->font = step;
      line->fallback = fonts::is_fallback(request_.font_name, step);
      return line;
    }
    return std::nullopt;
  }

 private:
  // Colour and metrics of a made object; null when the object is null.
  std::optional<LineObject> finished(FPDF_PAGEOBJECT made) {
    if (!made) return std::nullopt;
    // The handle takes ownership at once, so every early return below destroys the object. A
    // failed fill colour drops the whole line.
    LineObject line;
    line.object = pdfium::PageObjectHandle(&lib_, made);
    line.descent = kDescent * request_.size;
    line.height = kLineHeight * request_.size;
    if (!lib_.FPDFPageObj_SetFillColor(made, request_.red, request_.green, request_.blue,
                                       request_.alpha))
      return std::nullopt;
    measure(line);
    return line;
  }

  void measure(LineObject& line) const {
    float left = 0, bottom = 0, right = 0, top = 0;
    // If the bounds cannot be read, left stays 0 and width stays 1. Otherwise the width has a
    // floor of 1 point, so bounds from 10 to 10 give a width of 1.
    if (lib_.FPDFPageObj_GetBounds(line.object.get(), &left, &bottom, &right, &top)) {
      line.left = left;
      line.width = std::max(static_cast<double>(right - left), 1.0);
    }
  }

  std::optional<LineObject> with_unicode_text(FPDF_PAGEOBJECT made) {
    // Ownership is taken before the null check, so a failed SetText destroys the object. release()
    // then hands it on to finished.
    pdfium::PageObjectHandle owned(&lib_, made);
    if (!made) return std::nullopt;
    const std::u16string utf16 = utf16_from_utf8(request_.text);
    if (!lib_.FPDFText_SetText(made, reinterpret_cast<FPDF_WIDESTRING>(utf16.c_str())))
      return std::nullopt;
    return finished(owned.release());
  }

  std::optional<LineObject> helvetica_text() {
    return with_unicode_text(
        lib_.FPDFPageObj_NewTextObj(entry_.document(), "Helvetica", request_.size));
  }

  std::optional<LineObject> document_text(FPDF_FONT font) {
    if (!font) return std::nullopt;
    return with_unicode_text(
        lib_.FPDFPageObj_CreateTextObj(entry_.document(), font, request_.size));
  }

  std::optional<LineObject> default_text() {
    if (!s_.default_font) return std::nullopt;
    FPDF_FONT font = document_font(lib_, entry_, *s_.default_font);
    if (!font) return std::nullopt;
    std::vector<uint32_t> glyphs;
    // Each character is mapped to a default-font glyph, and those glyphs are set as the character
    // codes. The font's use is recorded only once the object exists.
    for (char32_t c : text_) glyphs.push_back(s_.default_font->glyph_for(c));
    pdfium::PageObjectHandle made(
        &lib_, lib_.FPDFPageObj_CreateTextObj(entry_.document(), font, request_.size));
    if (!made || !lib_.FPDFText_SetCharcodes(made.get(), glyphs.data(), glyphs.size()))
      return std::nullopt;
    auto line = finished(made.release());
    if (line) record_font_use(entry_, text_);
    return line;
  }

  std::optional<LineObject> picture() {
    if (!s_.rasterizer) return std::nullopt;
    // The bitmap height in pixels follows the point size, with at least 1 pixel for very small
    // sizes.
    const int pixels = static_cast<int>(std::lround(request_.size * fonts::kPicturePixelsPerPoint));
    auto drawn = s_.rasterizer->draw_line(text_, std::max(pixels, 1));
    if (!drawn) return std::nullopt;
    const fonts::CoverageImage& image = drawn->image;
    // The pixel count is multiplied in size_t, and the coverage buffer must hold exactly one value
    // per pixel.
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || image.coverage.size() != count)
      return std::nullopt;
    std::vector<uint8_t> bgra(count * 4);
    // Every pixel takes the request's colour; only the alpha varies, combining the request alpha
    // with that pixel's coverage.
    for (size_t i = 0; i < count; ++i) {
      bgra[4 * i] = request_.blue;
      bgra[4 * i + 1] = request_.green;
      bgra[4 * i + 2] = request_.red;
      bgra[4 * i + 3] = fonts::alpha_from_coverage(request_.alpha, image.coverage[i]);
    }
    pdfium::BitmapHandle bitmap(
        &lib_, lib_.FPDFBitmap_CreateEx(image.width, image.height, pdfium::kBitmapBGRA, bgra.data(),
                                        image.width * 4));
    pdfium::PageObjectHandle made(&lib_, lib_.FPDFPageObj_NewImageObj(entry_.document()));
    if (!bitmap || !made || !lib_.FPDFImageObj_SetBitmap(nullptr, 0, made.get(), bitmap.get()))
      return std::nullopt;
    // Dividing by kPicturePixelsPerPoint turns the bitmap size in pixels into points, so the
    // picture keeps that density on the page.
    const double sx = image.width / fonts::kPicturePixelsPerPoint;
    const double sy = image.height / fonts::kPicturePixelsPerPoint;
    // A unit square until scaled; shifted down so it stands on the baseline like text.
    lib_.FPDFPageObj_Transform(made.get(), sx, 0, 0, sy, 0, kDescent * request_.size);
    LineObject line;
    line.object = std::move(made);
    line.scale_x = sx;
    line.scale_y = sy;
    line.descent = kDescent * request_.size;
    line.height = kLineHeight * request_.size;
    measure(line);
    if (drawn->caret_offsets) {
      line.caret_offsets.emplace();
      // Caret offsets are converted from pixels to points with the same density as the picture.
      for (double px : *drawn->caret_offsets)
        line.caret_offsets->push_back(px / fonts::kPicturePixelsPerPoint);
    }
    return line;
  }

  const LineServices& s_;
  const pdfium::PdfiumLibrary& lib_;
  DocumentEntry& entry_;
  const LineRequest& request_;
  const std::u32string text_;
};


// Calls `each` with the font and the character of every character the page
// draws, in text order.
template <typename Each>
void for_each_drawn_char(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page, Each&& each) {
  // The text page is freed when the handle goes. Characters without a text object or font are
  // skipped.
  pdfium::TextPageHandle text(&lib, lib.FPDFText_LoadPage(page));
  if (!text) return;
  const int count = lib.FPDFText_CountChars(text.get());
  for (int i = 0; i < count; ++i) {
    FPDF_PAGEOBJECT object = lib.FPDFText_GetTextObject(text.get(), i);
    FPDF_FONT font = object ? lib.FPDFTextObj_GetFont(object) : nullptr;
    if (font) each(font, static_cast<char32_t>(lib.FPDFText_GetUnicode(text.get(), i)));
  }
}

}  // namespace

std::string base_font_name(const pdfium::PdfiumLibrary& lib, FPDF_FONT font) {
  // The first call asks for the length including the terminating NUL, so 1 or less means no name.
  // For "Arial", size is 6, the buffer holds 6, and resize trims it to 5.
  const size_t size = lib.FPDFFont_GetBaseFontName(font, nullptr, 0);
  if (size <= 1) return {};
  std::string name(size, '\0');
  lib.FPDFFont_GetBaseFontName(font, name.data(), name.size());
  name.resize(size - 1);
  return name;
}

std::optional<LineObject> make_line_object(const LineServices& services, DocumentEntry& entry,
                                           const LineRequest& request) {
  return LineMaker(services, entry, request).make();
}

std::optional<LineObject> make_line_object(OpContext& context, DocId doc,
                                           const LineRequest& request) {
  DocumentEntry* entry = context.document(doc);
  if (!entry) return std::nullopt;
  const LineServices services{context.lib(), context.default_font(), context.text_rasterizer(),
                              [&context, doc](uint32_t index) { return context.page(doc, index); }};
  return make_line_object(services, *entry, request);
}

std::vector<uint32_t> font_map_pages(uint32_t page, uint32_t page_count) {
  // A set removes duplicates and sorts. Signed 64-bit arithmetic keeps page - 2 from wrapping on
  // pages 0 and 1. For example, page 10 of 20 gives 0, 1, 2, 3, 8, 9, 11, 12, 10, and page 1 of 3
  // gives 0, 2, 1.
  std::set<uint32_t> pages;
  for (int64_t p = int64_t{page} - 2; p <= int64_t{page} + 2; ++p)
    if (p >= 0 && p < page_count) pages.insert(static_cast<uint32_t>(p));
  for (uint32_t p = 0; p < 4 && p < page_count; ++p) pages.insert(p);
  std::vector<uint32_t> ordered;
  for (uint32_t p : pages)
    if (p != page) ordered.push_back(p);
  // A page at or beyond page_count is left out, even at the end.
  if (page < page_count) ordered.push_back(page);
  return ordered;
}

void fill_font_map(OpContext& context, DocId doc, std::span<const uint32_t> pages) {
  DocumentEntry* entry = context.document(doc);
  if (!entry) return;
  const pdfium::PdfiumLibrary& lib = context.lib();
  std::vector<FontMapEntry> map;
  for (uint32_t index : pages) {
    FPDF_PAGE loaded = context.page(doc, index);
    if (!loaded) continue;
    // Per page, each font handle is resolved to a map entry once. Entries are shared across pages
    // by base name, and the page recorded is the first one where that name was seen.
    std::map<FPDF_FONT, FontMapEntry*> on_page;
    for_each_drawn_char(lib, loaded, [&](FPDF_FONT font, char32_t c) {
      FontMapEntry*& known = on_page[font];
      if (!known) {
        std::string name = base_font_name(lib, font);
        auto same = std::find_if(map.begin(), map.end(),
                                 [&](const FontMapEntry& e) { return e.base_name == name; });
        if (same == map.end()) {
          map.push_back(
              {std::move(name), font, index, lib.FPDFFont_GetIsEmbedded(font) != 0, {}, 0});
          same = std::prev(map.end());
        }
        known = &*same;
      }
      // NUL and control characters are neither recorded as drawn nor counted as uses.
      if (c != 0 && !is_control(c)) {
        known->chars_drawn.insert(c);
        ++known->use_count;
      }
    });
  }
  // The document's map is replaced as a whole, so fonts from pages not walked this time are
  // dropped.
  entry->fonts().font_map = std::move(map);
}

void learn_document_fonts(OpContext& context, DocId doc, uint32_t page) {
  DocumentEntry* entry = context.document(doc);
  if (!entry) return;
  // This goes through fill_font_map, so it replaces the map with the fonts of the window around
  // `page`.
  fill_font_map(context, doc, font_map_pages(page, entry->page_count()));
}

FPDF_FONT live_document_font(const LineServices& services, FontMapEntry& font) {
  // A font handle stored earlier may no longer be usable, so the font is found again by base name
  // on its recorded page. The first match in text order wins.
  FPDF_PAGE loaded = services.page ? services.page(font.page) : nullptr;
  if (!loaded) return nullptr;
  FPDF_FONT found = nullptr;
  std::map<FPDF_FONT, bool> named;
  for_each_drawn_char(services.lib, loaded, [&](FPDF_FONT candidate, char32_t) {
    if (found) return;
    // Each distinct handle has its name compared only once.
    auto [it, fresh] = named.try_emplace(candidate, false);
    if (fresh) it->second = base_font_name(services.lib, candidate) == font.base_name;
    if (it->second) found = candidate;
  });
  // The entry's handle is updated even when nothing matched, in which case it becomes null.
  font.handle = found;
  return found;
}

}  // namespace brisvel
