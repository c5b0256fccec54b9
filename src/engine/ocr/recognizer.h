// Text recognition behind one small interface: a grey picture of a page in,
// its words with their boxes in the picture's pixels out. The engine sees only
// this; the Tesseract adapter (tesseract_recognizer.h) is one implementation
// and tests use their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "i18n/tr.h"

namespace brisvel::ocr {

// 8-bit grey pixels, one byte per pixel, rows of `width` bytes.
struct GreyImage {
  std::vector<uint8_t> pixels;
  uint32_t width = 0, height = 0;
};

// A word as the engine found it: UTF-8 text and its box in pixels (origin
// top-left, y down).
struct PixelWord {
  std::string text;
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelWord&, const PixelWord&) = default;
};

class Recognizer {
 public:
  virtual ~Recognizer() = default;
  // The words of `image`, in reading order as the engine gives them, taken at
  // `ppi` pixels per inch. Absent when the engine failed on this picture.
  virtual std::optional<std::vector<PixelWord>> recognize(const GreyImage& image, int ppi) = 0;
};

// Grey from BGRx pixels (4 bytes each, stride width * 4), by the usual luma
// weights. The layer is placed from the boxes alone, so colour is not needed.
GreyImage grey_from_bgrx(std::span<const uint8_t> bgrx, uint32_t width, uint32_t height);

// The language data folder: TESSDATA_PREFIX when set, else the system's.
std::filesystem::path language_data_folder();
// The languages with a ".traineddata" file in `folder` (names without the
// extension); none when the folder cannot be read.
std::set<std::string> installed_languages(const std::filesystem::path& folder);
// The engine's language list for a program shown in `ui`: that language's data
// and English, joined by "+", keeping only what `installed` has, e.g.
// "kor+eng". Empty when none is installed.
std::string recognition_languages(UiLanguage ui, const std::set<std::string>& installed);

}  // namespace brisvel::ocr
