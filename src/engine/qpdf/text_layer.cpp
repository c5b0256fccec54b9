/*
 * Builds an invisible text layer over recognised pages and adds it to a PDF with qpdf. word_line
 * turns one word into a text-matrix line: it puts the box's bottom-left corner through the page's
 * DisplayToPdf transform and stretches the text with Tz to the box width. layer_content wraps a
 * page's lines in one text block. add_text_layer adds one glyph-less Type0 font and one shared "q"
 * stream. For each recognised page it puts that "q" before the old content and the layer after it,
 * then writes the whole file again.
 */
#include "engine/qpdf/text_layer.h"

// First: it settles qpdf's pointer type before any qpdf header is read.
#include "engine/qpdf/qpdf_access.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "base/pdf_number.h"
#include "fonts/glyphless_font.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// Writes four uppercase hex digits, most significant first: unit 0x00E9 gives "00E9", one two-byte
// code of the Identity-H font.
void append_hex(std::string& out, char16_t unit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

// Every two-byte code stands for the UTF-16 unit of the same value.
constexpr std::string_view kIdentityCMap =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
    "1 beginbfrange\n<0000> <FFFF> <0000>\nendbfrange\n"
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// Every code to glyph 0: two zero bytes for each of the 65536 codes.
constexpr size_t kCidToGidMapSize = 131072;

}  // namespace

std::optional<std::string> word_line(const DisplayToPdf& t, const RecognizedWord& word) {
  const std::u16string units = utf16_from_utf8(word.text);
  // Comparing with > also rejects NaN sides, since NaN fails every comparison.
  if (units.empty() || !(word.w > 0.5f) || !(word.h > 0.5f)) return std::nullopt;
  // The baseline sits on the box's bottom edge, because display y grows downwards.
  const double x = word.x, bottom = double{word.y} + word.h;
  const double width = word.w, height = word.h;
  // The font's default width is 500 of 1000, so unscaled text is 0.5 × units × height wide, and Tz
  // stretches it to the box: 4 units in a 40 × 10 box give 100 × 40 / 20 = 200 percent.
  const double scaling = 100.0 * width / (0.5 * static_cast<double>(units.size()) * height);
  std::string line;
  // The text x axis follows display x, and its y axis is negated because display y points down
  // while text y points up.
  for (double m : {t.a, t.b, -t.c, -t.d}) line += pdf_fixed(m, 4) + ' ';
  line += pdf_fixed(t.a * x + t.c * bottom + t.e, 3) + ' ';
  line += pdf_fixed(t.b * x + t.d * bottom + t.f, 3) + " Tm ";
  line += pdf_fixed(scaling, 2) + " Tz /";
  line += kTextLayerFont;
  // The font size is the box height, which the scaling above assumes.
  line += ' ' + pdf_fixed(height, 2) + " Tf <";
  for (char16_t unit : units) append_hex(line, unit);
  line += "> Tj\n";
  return line;
}

std::string layer_content(const RecognizedPage& page) {
  // Q restores the state the shared prefix's q saved, undoing whatever the old content left, and q
  // saves it again for the layer; 3 Tr sets text that is neither filled nor stroked.
  std::string content = "Q\nq\nBT\n3 Tr\n";
  // Words that give no line are skipped; a page with none still gets an empty text block.
  for (const RecognizedWord& word : page.words)
    if (auto line = word_line(page.transform, word)) content += *line;
  content += "ET\nQ\n";
  return content;
}

namespace qpdf {
namespace {

// Makes a new direct dictionary with the same keys, while indirect values stay references to the
// same objects; anything that is not a dictionary, such as a missing /Resources, gives an empty
// one.
QPDFObjectHandle direct_copy(QPDFObjectHandle dictionary) {
  QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
  if (dictionary.isDictionary())
    for (const auto& [key, value] : dictionary.ditems()) copy.replaceKey(key, value);
  return copy;
}

// The Type0 font and everything under it, added to `q` once per run.
QPDFObjectHandle add_glyphless_font(QPDF& q) {
  const std::vector<uint8_t> program = fonts::glyphless_font_bytes();
  QPDFObjectHandle font_file =
      QPDFObjectHandle::newStream(&q, std::string(program.begin(), program.end()));
  font_file.getDict().replaceKey("/Length1",
                                 QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));

  QPDFObjectHandle descriptor = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /GlyphLessFont /Flags 5 /FontBBox [0 0 500 1000]"
      " /ItalicAngle 0 /Ascent 1000 /Descent 0 /CapHeight 1000 /StemV 80 >>"));
  descriptor.replaceKey("/FontFile2", font_file);

  // Every code maps to glyph 0, so any text draws the same glyph at the /DW width.
  QPDFObjectHandle cid_to_gid =
      QPDFObjectHandle::newStream(&q, std::string(kCidToGidMapSize, '\0'));
  QPDFObjectHandle cid_font = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /GlyphLessFont"
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>"));
  cid_font.replaceKey("/FontDescriptor", descriptor);
  cid_font.replaceKey("/CIDToGIDMap", cid_to_gid);

  QPDFObjectHandle to_unicode = QPDFObjectHandle::newStream(&q, std::string(kIdentityCMap));
  QPDFObjectHandle type0 = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /GlyphLessFont /Encoding /Identity-H >>"));
  type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid_font}));
  type0.replaceKey("/ToUnicode", to_unicode);
  return type0;
}

// The shared "q" first, then the page's own content streams in order, then
// the layer.
QPDFObjectHandle contents_array(QPDFObjectHandle old, QPDFObjectHandle prefix,
                                QPDFObjectHandle layer) {
  std::vector<QPDFObjectHandle> items{prefix};
  // /Contents may be one stream or an array; anything else contributes nothing, and the page gets
  // just the prefix and the layer.
  if (old.isArray()) {
    for (const QPDFObjectHandle& item : old.getArrayAsVector()) items.push_back(item);
  } else if (old.isStream()) {
    items.push_back(old);
  }
  items.push_back(layer);
  return QPDFObjectHandle::newArray(items);
}

// The page's resources (its own or inherited) as a direct copy whose /Font
// is also a copy, so a dictionary other pages share is left alone.
void add_font_resource(QPDFPageObjectHelper& page, QPDFObjectHandle font) {
  // Missing resources give an empty dictionary, so the page ends with only this font in /Font.
  QPDFObjectHandle resources = direct_copy(page.getAttribute("/Resources", false));
  QPDFObjectHandle fonts = direct_copy(resources.getKey("/Font"));
  fonts.replaceKey("/" + std::string(kTextLayerFont), font);
  resources.replaceKey("/Font", fonts);
  page.getObjectHandle().replaceKey("/Resources", resources);
}

}  // namespace

std::variant<Bytes, Failure> add_text_layer(std::span<const uint8_t> pdf,
                                            std::span<const RecognizedPage> pages,
                                            const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Bytes, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is encrypted"};
    // The font and the prefix are created once and shared by every page the loop touches.
    QPDFObjectHandle font = add_glyphless_font(*document);
    QPDFObjectHandle prefix = QPDFObjectHandle::newStream(document.get(), std::string("q\n"));
    std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(*document).getAllPages();
    for (const RecognizedPage& recognized : pages) {
      // An index past the last page fails the whole call, naming the page 1-based, and nothing is
      // written.
      if (recognized.page >= all.size())
        return Failure{refused, "no page " + std::to_string(recognized.page + 1)};
      QPDFPageObjectHelper& page = all[recognized.page];
      QPDFObjectHandle layer =
          QPDFObjectHandle::newStream(document.get(), layer_content(recognized));
      QPDFObjectHandle object = page.getObjectHandle();
      object.replaceKey("/Contents", contents_array(object.getKey("/Contents"), prefix, layer));
      add_font_resource(page, font);
    }
    QPDFWriter writer(*document);
    writer.setOutputMemory();
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setLinearization(false);
    writer.write();
    return written_bytes(writer);
  });
}

}  // namespace qpdf
}  // namespace brisvel
