/*
 * Converts BGRx page pictures to grey and picks the engine's language list from the UI language
 * and the data files in the language folder. Callers chain the helpers: language_data_folder gives
 * the folder, installed_languages scans it, and recognition_languages keeps only codes found in
 * that scan.
 */
#include "engine/ocr/recognizer.h"

#include <cstdlib>
#include <system_error>

namespace brisvel::ocr {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataSuffix = ".traineddata";

// Maps each UI language to the engine's code for its data file; a value the switch does not name
// falls back to English.
std::string_view language_code(UiLanguage ui) {
  switch (ui) {
    case UiLanguage::En: return "eng";
    case UiLanguage::Ko: return "kor";
    case UiLanguage::Ja: return "jpn";
    case UiLanguage::ZhHans: return "chi_sim";
    case UiLanguage::ZhHant: return "chi_tra";
    case UiLanguage::Es: return "spa";
    case UiLanguage::Fr: return "fra";
    case UiLanguage::De: return "deu";
    case UiLanguage::Pt: return "por";
    case UiLanguage::Ru: return "rus";
  }
  return "eng";
}

}  // namespace

GreyImage grey_from_bgrx(std::span<const uint8_t> bgrx, uint32_t width, uint32_t height) {
  GreyImage grey{std::vector<uint8_t>(size_t{width} * height), width, height};
  // Limited to the pixels the input holds, so a short buffer leaves the rest of the picture at 0
  // (black) rather than reading past its end.
  const size_t count = std::min(grey.pixels.size(), bgrx.size() / 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &bgrx[4 * i];
    // 0.114 B + 0.587 G + 0.299 R in 16-bit fixed point, rounded.
    grey.pixels[i] = static_cast<uint8_t>((7471u * p[0] + 38470u * p[1] + 19595u * p[2] + 32768u) >> 16);
  }
  return grey;
}

fs::path language_data_folder() {
  if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) return prefix;
  return "/usr/share/tesseract-ocr/5/tessdata";
}

std::set<std::string> installed_languages(const fs::path& folder) {
  std::set<std::string> found;
  std::error_code error;
  // Errors end the scan quietly: a missing folder gives an empty set, and a failure midway keeps
  // what was found before it.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The length check skips a file named only ".traineddata", which would give an empty language
    // name.
    if (name.size() > kDataSuffix.size() && name.ends_with(kDataSuffix))
      found.insert(name.substr(0, name.size() - kDataSuffix.size()));
  }
  return found;
}

std::string recognition_languages(UiLanguage ui, const std::set<std::string>& installed) {
  std::string joined;
  // For example, a Korean UI with kor and eng installed gives "kor+eng", with only eng gives
  // "eng", and with neither gives the empty string.
  for (std::string_view code : {language_code(ui), std::string_view("eng")}) {
    if (!installed.contains(std::string(code))) continue;
    if (joined == code) continue;  // an English UI names English once
    if (!joined.empty()) joined += '+';
    joined += code;
  }
  return joined;
}

}  // namespace brisvel::ocr
