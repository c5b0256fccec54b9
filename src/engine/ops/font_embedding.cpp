#include "engine/ops/font_embedding.h"

#include <optional>

#include "engine/document.h"
#include "fonts/default_font.h"
#include "engine/ops/context.h"
#include "engine/ops/save.h"
#include "engine/qpdf/qpdf.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

constexpr int kFontTrueType = 2;  // FPDF_FONT_TRUETYPE

// The whole default font as a stream of some document.
qpdf::StreamMatch whole_font(const fonts::DefaultFont& font) {
  return {font.bytes().size(), [&font](std::span<const uint8_t> data) {
            const auto digest = fonts::sha256(data);
            return digest && *digest == font.digest();
          }};
}

// Whether the document as it was read already carried the whole font. When
// that cannot be told, it is taken to have: a document kept whole is only larger.
// qpdf cannot read an encrypted file without its password, so such a document
// is asked through PDFium's copy without it; this runs before the font is
// loaded, while that copy still shows only what the document held.
bool held_font_before(const pdfium::PdfiumLibrary& lib, const DocumentEntry& entry,
                      const fonts::DefaultFont& font) {
  std::optional<bool> found;
  if (lib.FPDF_GetSecurityHandlerRevision(entry.document()) >= 0) {
    BytesOrFailure plain = saved_bytes(lib, entry.document(), pdfium::kSaveRemoveSecurity);
    if (auto* bytes = std::get_if<Bytes>(&plain))
      found = qpdf::contains_matching_stream(*bytes, whole_font(font));
  } else {
    const std::span<const uint8_t> memory = entry.memory_bytes();
    found = memory.empty() ? qpdf::contains_matching_stream(entry.path(), whole_font(font))
                           : qpdf::contains_matching_stream(memory, whole_font(font));
  }
  return found.value_or(true);
}

}  // namespace

FPDF_FONT document_font(const pdfium::PdfiumLibrary& lib, DocumentEntry& entry,
                        const fonts::DefaultFont& font) {
  DocumentFonts& fonts = entry.fonts();
  if (fonts.default_handle) return fonts.default_handle.get();
  if (!fonts.default_font_preexisting)
    fonts.default_font_preexisting = held_font_before(lib, entry, font);
  const std::vector<uint8_t>& bytes = font.bytes();
  // CID-keyed: text objects take glyph ids as character codes.
  fonts.default_handle = pdfium::FontHandle(
      &lib, lib.FPDFText_LoadFont(entry.document(), bytes.data(),
                                  static_cast<uint32_t>(bytes.size()), kFontTrueType, 1));
  return fonts.default_handle.get();
}

void record_font_use(DocumentEntry& entry, std::u32string_view text) {
  entry.fonts().used_chars.insert(text.begin(), text.end());
}

bool needs_font_subset(const DocumentEntry& entry) {
  const DocumentFonts& fonts = entry.fonts();
  return fonts.default_font_preexisting == false && !fonts.used_chars.empty();
}

Bytes subset_default_font(Bytes saved, const fonts::DefaultFont& font,
                          const std::set<char32_t>& used_chars) {
  try {
    const fonts::SfntFont& sfnt = font.sfnt();
    const auto subset = sfnt.build_subset(sfnt.glyphs_for(used_chars));
    if (!subset) return saved;
    auto replaced = qpdf::replace_matching_streams(
        saved, whole_font(font), *subset,
        std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")));
    auto* done = std::get_if<qpdf::ReplacedStreams>(&replaced);
    if (!done || done->count == 0) return saved;
    return std::move(done->pdf);
  } catch (...) {
    return saved;
  }
}

BytesOrFailure save_with_font_subset(OpContext& context, DocumentEntry& entry, FPDF_DWORD flags) {
  BytesOrFailure bytes = saved_bytes(context.lib(), entry.document(), flags);
  auto* saved = std::get_if<Bytes>(&bytes);
  if (!saved || !needs_font_subset(entry)) return bytes;
  const fonts::DefaultFont* font = context.default_font();
  if (!font) return bytes;
  // Every open document's characters: a page moved from one to another takes
  // its copy of the font along.
  std::set<char32_t> used;
  for (DocumentEntry* open : context.documents())
    used.insert(open->fonts().used_chars.begin(), open->fonts().used_chars.end());
  return subset_default_font(std::move(*saved), *font, used);
}

}  // namespace brisvel
