/*
 * Builds the fixture documents that the page-organisation tests use, and reads a written PDF back
 * in two ways: qpdf for page dictionaries and content streams, and PDFium for a render on white at
 * one pixel per point. Each reader opens the file afresh, so the helpers can be called in any
 * order on any file a test has written. marked_page paints a red square, and red_corner looks for
 * it on the render. Where that square lands shows where the page's user-space top-left corner
 * went.
 */
#include "pages_fixture.h"

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>

#include "engine/pdfium/handles.h"

namespace brisvel::testing {
namespace {

namespace fs = std::filesystem;

// getKey returns null for a missing key, so an absent /MediaBox or /CropBox gives an empty vector
// and no error.
std::vector<double> numbers(QPDFObjectHandle array) {
  std::vector<double> out;
  if (!array.isArray()) return out;
  for (auto& item : array.getArrayAsVector()) out.push_back(item.getNumericValue());
  return out;
}

// The rendered page at 1 pixel per point, BGRA rows.
struct Rendered {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // Pixels are stored as B, G, R, A, so p[2] is the red channel. The pixel counts only when red is
  // strong and green and blue are both weak.
  bool red(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return p[2] > 192 && p[1] < 64 && p[0] < 64;
  }
  bool white(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
  }
};

// On any load failure the result has width 0, and red_corner and white_row treat that as nothing
// found.
Rendered render(const fs::path& file, int index) {
  auto lib = pdfium_for_tests();
  const std::string bytes = fixtures::read_file(file);
  pdfium::DocumentHandle doc(lib.get(),
                             lib->FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr));
  Rendered out;
  if (!doc) return out;
  FS_SIZEF size{};
  pdfium::PageHandle page(lib.get(), lib->FPDF_LoadPage(doc.get(), index));
  if (!page || !lib->FPDF_GetPageSizeByIndexF(doc.get(), index, &size)) return out;
  // The page size is truncated to whole points. For example, 300.0 x 400.0 gives a 300 x 400
  // bitmap.
  out.width = static_cast<int>(size.width);
  out.height = static_cast<int>(size.height);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  // The bitmap wraps out.pixels, so PDFium draws straight into the vector that is returned. The
  // handles are destroyed in reverse order: bitmap, then page, then document.
  pdfium::BitmapHandle bitmap(
      lib.get(), lib->FPDFBitmap_CreateEx(out.width, out.height, 4, out.pixels.data(), out.width * 4));
  // Fill with white first because the vector starts as zeros, which would read as black wherever
  // the page paints nothing.
  lib->FPDFBitmap_FillRect(bitmap.get(), 0, 0, out.width, out.height, 0xFFFFFFFF);
  lib->FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, out.width, out.height, 0, 0);
  return out;
}

}  // namespace

fixtures::FixturePage marked_page(const std::string& text, float width, float height,
                                  int rotate) {
  // The 30 x 30 square sits at y = height - 30, which is the top-left in PDF's upward y. For a 300
  // x 400 page it covers (0, 370) to (30, 400), and the text starts at (130, 200).
  fixtures::FixturePage page{width, height, rotate, ""};
  page.content = fixtures::filled_rect(0, height - 30, 30, 30, 1, 0, 0) +
                 fixtures::text_at(width / 2 - 20, height / 2, 24, text);
  return page;
}

fixtures::FixtureDocument three_marked_pages() {
  fixtures::FixtureDocument doc;
  doc.pages = {marked_page("P1", 300, 400), marked_page("P2", 300, 400, 90),
               marked_page("P3", 500, 250)};
  return doc;
}

std::vector<PageFacts> page_facts(const fs::path& file) {
  QPDF pdf;
  // processFile throws when the file cannot be read, which fails the calling test.
  pdf.processFile(file.c_str());
  std::vector<PageFacts> facts;
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    PageFacts f;
    QPDFObjectHandle rotate = page.getKey("/Rotate");
    // A /Rotate that is not an integer leaves the default of 0.
    if (rotate.isInteger()) f.rotate = static_cast<int>(rotate.getIntValue());
    f.media_box = numbers(page.getKey("/MediaBox"));
    f.crop_box = numbers(page.getKey("/CropBox"));
    facts.push_back(f);
  }
  return facts;
}

std::string page_content(const fs::path& file, int page) {
  QPDF pdf;
  pdf.processFile(file.c_str());
  std::string text;
  // at throws for a page index past the end.
  QPDFObjectHandle chosen = pdf.getAllPages().at(static_cast<size_t>(page));
  QPDFObjectHandle contents = chosen.getKey("/Contents");
  // /Contents may be a single stream or an array of streams; both become one list.
  std::vector<QPDFObjectHandle> streams =
      contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents};
  for (auto& stream : streams) {
    // qpdf_dl_generalized decodes the general filters such as Flate. The newline after each stream
    // keeps the last token of one stream from joining the first token of the next.
    auto data = stream.getStreamData(qpdf_dl_generalized);
    text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    text += "\n";
  }
  return text;
}

int red_corner(const fs::path& file, int page) {
  const Rendered r = render(file, page);
  // Below 12 pixels, the sample points 5 pixels in from each edge would meet or cross. When the
  // 30-pixel square sits in a corner, that corner's sample point lies inside it.
  if (r.width < 12 || r.height < 12) return -1;
  const int corners[4][2] = {
      {5, 5}, {r.width - 6, 5}, {r.width - 6, r.height - 6}, {5, r.height - 6}};
  int found = -1;
  for (int i = 0; i < 4; ++i)
    if (r.red(corners[i][0], corners[i][1])) {
      if (found >= 0) return -1;  // more than one: the mark is not a corner
      found = i;
    }
  return found;
}

bool white_row(const fs::path& file, int page, double fraction) {
  const Rendered r = render(file, page);
  if (r.width == 0) return false;
  // For a render 400 pixels high, fraction 0.5 gives row 200. The clamp keeps fraction 1.0 on the
  // last row, 399.
  const int y = std::clamp(static_cast<int>(r.height * fraction), 0, r.height - 1);
  for (int x = 0; x < r.width; ++x)
    if (!r.white(x, y)) return false;
  return true;
}

void write_restricted(const fs::path& in, const fs::path& out, const std::string& user,
                      const std::string& owner) {
  QPDF pdf;
  pdf.processFile(in.c_str());
  QPDFWriter writer(pdf, out.c_str());
  // The arguments in order: accessibility and extraction allowed; assembly, annotation and forms,
  // form filling and other changes forbidden; full printing; metadata encrypted.
  writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, true, false, false, false,
                                   false, qpdf_r3p_full, true);
  writer.write();
}

std::vector<std::u32string> open_page_texts(DirectEngine& e, DocId doc, uint32_t count) {
  std::vector<std::u32string> texts;
  for (uint32_t p = 0; p < count; ++p) {
    const PageTextLoaded loaded = e.only<PageTextLoaded>(LoadPageText{doc, p});
    std::u32string visible;
    for (char32_t c : loaded.chars)
      if (c != U'\r' && c != U'\n' && c != U' ') visible += c;
    texts.push_back(visible);
  }
  return texts;
}

std::vector<std::u32string> page_texts(DirectEngine& e, const fs::path& file) {
  // The read uses DocId 900, so that id must not be one the test already has open.
  constexpr DocId kReader = 900;
  const DocumentOpened opened = e.only<DocumentOpened>(OpenDocument{file, std::nullopt, kReader});
  auto texts = open_page_texts(e, kReader, static_cast<uint32_t>(opened.page_sizes.size()));
  e.engine->handle(CloseDocument{kReader});
  return texts;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename());
  // The names are sorted because directory_iterator yields entries in no set order. Only the top
  // level of the folder is listed.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brisvel::testing
