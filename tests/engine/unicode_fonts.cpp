/*
 * Produces test PDFs whose text is written as raw UTF-16 code units. write_with_unicode_fonts
 * builds the fixture with make_pdf, loads it with qpdf, and gives every page a font /F2: a Type0
 * font with Identity-H encoding over a copy of the CID font under page 0's /F1, plus a ToUnicode
 * CMap that maps each two-byte code to the same value. units_at writes content that shows its text
 * in /F2, so that text only reads correctly once it has passed through write_with_unicode_fonts.
 * Page 0 must have /F1 with /DescendantFonts.
 */
#include "unicode_fonts.h"

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>

namespace brisvel::testing {
namespace {

namespace fs = std::filesystem;

// Each unit becomes four uppercase hex digits of a PDF hex string, so u"ab" gives <00610062>;
// surrogate halves are written one by one, which lets unpaired ones reach the file as they are.
std::string hex_units(std::u16string_view text) {
  std::string hex = "<";
  for (char16_t unit : text) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(unit));
    hex += buffer;
  }
  return hex + ">";
}

std::string identity_to_unicode() {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CMapName /Identity-UTF16 def /CMapType 2 def\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  // A range may only vary its last byte.
  for (int block = 0; block < 256; block += 100) {
    // 256 high bytes in blocks of 100 give sections of 100, 100 and 56 lines, since one bfrange
    // section may hold at most 100 entries.
    const int end = std::min(256, block + 100);
    cmap += std::to_string(end - block) + " beginbfrange\n";
    for (int high = block; high < end; ++high) {
      char line[48];
      // For high byte 0x12 this maps <1200>..<12FF> onward from <1200>, so every code reads back
      // as the unit it was written with.
      std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
      cmap += line;
    }
    cmap += "endbfrange\n";
  }
  return cmap + "endcmap CMapName currentdict /CMap defineresource pop end end\n";
}

}  // namespace

std::string units_at(float x, float y, float size, std::u16string_view text) {
  char head[96];
  // Td sets the start of the baseline at (x, y) in page units, with y measured up from the bottom.
  std::snprintf(head, sizeof head, "BT /F2 %g Tf %g %g Td ", size, x, y);
  return head + hex_units(text) + " Tj ET\n";
}

void write_with_unicode_fonts(const fs::path& path, const fixtures::FixtureDocument& document) {
  const std::string bytes = fixtures::make_pdf(document);
  QPDF pdf;
  pdf.processMemoryFile("fixture", bytes.data(), bytes.size());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  auto text_font =
      pages.at(0).getObjectHandle().getKey("/Resources").getKey("/Font").getKey("/F1");
  auto cid = text_font.getKey("/DescendantFonts").getArrayItem(0).shallowCopy();
  cid.removeKey("/W");  // every code is as wide as /DW
  // With Identity-H each two-byte code is used directly as the CID.
  auto units = pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /NanumGothic /Encoding /Identity-H >>"));
  units.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({pdf.makeIndirectObject(cid)}));
  units.replaceKey("/ToUnicode", pdf.newStream(identity_to_unicode()));
  // Each page gets the same indirect font object under /F2.
  for (auto& page : pages)
    page.getObjectHandle().getKey("/Resources").getKey("/Font").replaceKey("/F2", units);
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
}

}  // namespace brisvel::testing
