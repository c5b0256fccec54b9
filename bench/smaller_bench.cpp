// "Make the file smaller" against qpdf's own packing on the same documents:
// scanned pages (large JPEG images) and plain text. Prints "name: value"
// lines; a size ratio below 1 means brisvel's copy is smaller than qpdf's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "bench_document.h"
#include "bench_engine.h"
#include "bench_timing.h"
#include "engine/codec/picture_writer.h"

using namespace brisvel;
using Clock = BenchClock;
namespace fs = std::filesystem;

namespace {

constexpr int kScannedPages = 4;
constexpr uint32_t kScanWidth = 2550, kScanHeight = 3300;  // letter at 300 dpi
constexpr int kTextPages = 100;

// A scanner's page: paper grain with dark lines of "text", stored as a
// high-quality JPEG the way scanners write them.
std::string scanned_page_jpeg(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> samples(size_t{kScanWidth} * kScanHeight * 3);
  for (uint32_t y = 0; y < kScanHeight; ++y) {
    const bool line = (y / 40) % 2 == 1 && y > 300 && y < 3000;
    for (uint32_t x = 0; x < kScanWidth; ++x) {
      const bool ink = line && x > 300 && x < 2250 && (x / 25) % 5 != 0;
      const int base = ink ? 40 : 235;
      for (int k = 0; k < 3; ++k)
        samples[(size_t{y} * kScanWidth + x) * 3 + k] =
            static_cast<uint8_t>(std::clamp(base + static_cast<int>(random() % 17) - 8, 0, 255));
    }
  }
  const auto jpeg = encode_jpeg({samples, kScanWidth, kScanHeight, 3}, 92);
  return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

void write_scanned_document(const fs::path& path) {
  QPDF pdf;
  pdf.emptyPDF();
  for (int p = 0; p < kScannedPages; ++p) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    image.replaceStreamData(scanned_page_jpeg(static_cast<unsigned>(p) + 1),
                            QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    for (const auto& [key, value] :
         QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width 2550 /Height 3300 "
                                 "/BitsPerComponent 8 /ColorSpace /DeviceRGB >>")
             .getDictAsMap())
      image.getDict().replaceKey(key, value);
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Scan", image);
    resources.replaceKey("/XObject", xobjects);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents",
                    QPDFObjectHandle::newStream(&pdf, "q 612 0 0 792 0 0 cm /Scan Do Q\n"));
    pdf.addPage(page, false);
  }
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
}

std::string extracted_text(const fs::path& pdf) {
  const fs::path text = pdf.string() + ".txt";
  const std::string command =
      "pdftotext -enc UTF-8 '" + pdf.string() + "' '" + text.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return fixtures::read_file(text);
}

// Our copy and qpdf's of `input`: sizes, times and whether the text survived.
void compare(const std::string& name, const fs::path& input, const fs::path& dir) {
  const fs::path ours = dir / (name + "-ours.pdf"), theirs = dir / (name + "-qpdf.pdf");
  BenchEngine engine(input);
  const auto start = Clock::now();
  engine.run(MakeSmaller{BenchEngine::kDoc, ours});
  const double ours_seconds = seconds_since(start);
  const double theirs_seconds = command_seconds(
      "qpdf --object-streams=generate --recompress-flate --compression-level=9 '" +
      input.string() + "' '" + theirs.string() + "'");
  // Nothing written means nothing could be saved: the copy is the document.
  const fs::path ours_result = fs::exists(ours) ? ours : input;
  const double ratio = static_cast<double>(fs::file_size(ours_result)) /
                       static_cast<double>(fs::file_size(theirs));
  std::printf("smaller_%s_input_bytes: %ju\n", name.c_str(), fs::file_size(input));
  std::printf("smaller_%s_bytes: %ju\n", name.c_str(), fs::file_size(ours_result));
  std::printf("smaller_%s_qpdf_bytes: %ju\n", name.c_str(), fs::file_size(theirs));
  std::printf("smaller_vs_qpdf_%s: %.3f\n", name.c_str(), ratio);
  std::printf("smaller_%s_text_kept: %d\n", name.c_str(),
              extracted_text(ours_result) == extracted_text(input) ? 1 : 0);
  std::printf("smaller_%s_seconds: %.3f\n", name.c_str(), ours_seconds);
  std::printf("smaller_%s_qpdf_seconds: %.3f\n", name.c_str(), theirs_seconds);
}

}  // namespace

int main() {
  fixtures::TempDir dir;
  write_scanned_document(dir / "scanned.pdf");
  fixtures::write_file(dir / "text.pdf", generated_document(kTextPages));
  compare("images", dir / "scanned.pdf", dir.path());
  compare("text", dir / "text.pdf", dir.path());
  return 0;
}
