// Text recognition against the engine's own command line on the same page
// picture: an A4 page of known Latin and Hangul text is rendered at the
// recognition resolution, then recognised by the in-place request on a
// document that is only that picture, and by the `tesseract` program on the
// picture as a PGM file. Both run with one OpenMP thread, as the program does.
// Prints "name: value" lines; a ratio below 1 means brisvel was faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "engine/ocr/recognizer.h"
#include "engine/ocr/tesseract_recognizer.h"
#include "engine/ops/page_text.h"
#include "engine/ops/recognize.h"
#include "engine/output_render.h"
#include "fixtures/pdf_writer.h"
#include "unicode/unicode.h"
#include "unicode/white_space.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr float kWidth = 595.28f, kHeight = 841.89f;
constexpr char kLanguages[] = "kor+eng";
constexpr int kRuns = 3;

const char* const kLines[] = {
    "The quick brown fox jumps over the lazy dog.",
    "Scanned pages become searchable with a text layer.",
    "다람쥐 헌 쳇바퀴에 타고파",
    "글자 인식은 그림 속의 글자를 찾아냅니다.",
    "Invoices, letters and receipts from 2026.",
    "키스의 고유조건은 입술끼리 만나야 하고",
    "Pack my box with five dozen liquor jugs.",
    "한국어와 영어를 함께 인식합니다.",
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Characters without white space: the error rate is taken over what a reader
// would search for, not over how the engines lay out blanks and line breaks.
std::u32string letters(std::u32string_view text) {
  std::u32string out;
  for (char32_t c : text)
    if (!is_white_space(c)) out += c;
  return out;
}

// Levenshtein distance over code points, divided by the reference length.
double error_rate(const std::u32string& reference, const std::u32string& found) {
  std::vector<size_t> row(found.size() + 1);
  for (size_t j = 0; j <= found.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= reference.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= found.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (reference[i - 1] == found[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return reference.empty() ? 0 : static_cast<double>(row[found.size()]) / reference.size();
}

}  // namespace

int main() {
  fixtures::TempDir dir;
  std::u32string reference;
  fixtures::FixtureDocument typed;
  std::string content;
  for (size_t i = 0; i < std::size(kLines); ++i) {
    content += fixtures::text_at(60, 760 - 40 * static_cast<float>(i), 16, kLines[i]);
    reference += from_utf8(kLines[i]);
  }
  typed.pages.push_back({kWidth, kHeight, 0, content});
  fixtures::write_file(dir / "typed.pdf", fixtures::make_pdf(typed));

  BenchEngine e(dir / "typed.pdf");
  const OcrScale scale = ocr_scale(kWidth, kHeight, kOcrDefaultLimit);
  const OutputRender rendered =
      render_for_output(e.engine(), BenchEngine::kDoc, 0, scale.width, scale.height);
  const ocr::GreyImage grey =
      ocr::grey_from_bgrx(std::get<Pixels>(rendered), scale.width, scale.height);

  fixtures::FixtureDocument scan;
  scan.pages.push_back({kWidth, kHeight, 0,
                        fixtures::picture_content(grey.pixels, grey.width, grey.height, kWidth,
                                                  kHeight)});
  fixtures::write_file(dir / "scan.pdf", fixtures::make_pdf(scan));
  {
    std::ofstream pgm(dir / "page.pgm", std::ios::binary);
    pgm << "P5\n" << grey.width << " " << grey.height << "\n255\n";
    pgm.write(reinterpret_cast<const char*>(grey.pixels.data()),
              static_cast<std::streamsize>(grey.pixels.size()));
  }

  // Ours: the whole request, engine start included, as the command line
  // starts its engine too.
  const fs::path data = ocr::language_data_folder();
  e.engine().set_recognizer_source([data] { return ocr::open_tesseract(data, kLanguages); });
  constexpr DocId kScan = BenchEngine::kDoc + 1;
  e.handle(OpenDocument{dir / "scan.pdf", std::nullopt, kScan});
  // The best of a few runs each keeps a busy machine's noise out of the
  // ratio; Undo puts the picture-only page back between runs.
  double ours = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    if (run > 0) e.handle(Undo{kScan});
    const auto start = Clock::now();
    e.handle(RecognizeText{kScan});
    ours = std::min(ours, seconds_since(start));
  }
  const PageChars ours_text = load_page_text(e.engine(), kScan, 0);

  const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + (dir / "page.pgm").string() +
                              "' '" + (dir / "theirs").string() + "' -l " + kLanguages +
                              " --dpi " + std::to_string(static_cast<int>(72 * scale.scale + 0.5)) +
                              " quiet";
  double theirs = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    theirs = std::min(theirs, seconds_since(start));
  }
  const std::u32string theirs_text = from_utf8(fixtures::read_file(dir / "theirs.txt"));

  const std::u32string expected = letters(reference);
  if (std::getenv("BRISVEL_OCR_BENCH_TEXTS"))
    std::fprintf(stderr, "ours:\n%s\ntheirs:\n%s\n",
                 to_utf8(std::u32string(ours_text.chars.begin(), ours_text.chars.end())).c_str(),
                 to_utf8(theirs_text).c_str());
  std::printf("ocr_page_seconds: %.2f\n", ours);
  std::printf("ocr_page_ratio: %.3f (tesseract command line %.2f s)\n", ours / theirs, theirs);
  std::printf("ocr_cer: %.4f (tesseract command line %.4f)\n",
              error_rate(expected, letters(std::u32string(ours_text.chars.begin(),
                                                          ours_text.chars.end()))),
              error_rate(expected, letters(theirs_text)));
  return 0;
}
