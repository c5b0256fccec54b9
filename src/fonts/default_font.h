// The default font: the one system TrueType font the program embeds in
// documents for text no document font can show. Found through fontconfig,
// read and hashed once per process, then shared read-only by every document.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fonts/sfnt.h"

namespace brisvel::fonts {

// The family the default font is looked up by first, and the name a caller
// passes to ask for it.
inline constexpr std::string_view kDefaultFontFamily = "NanumGothic";

class DefaultFont {
 public:
  // Absent when the file cannot be read or is not a single TrueType font with
  // glyf/loca outlines and a usable Unicode cmap.
  static std::unique_ptr<const DefaultFont> load(const std::filesystem::path& path);
  static std::unique_ptr<const DefaultFont> from_bytes(std::vector<uint8_t> bytes);

  DefaultFont(const DefaultFont&) = delete;
  DefaultFont& operator=(const DefaultFont&) = delete;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // SHA-256 of bytes(): how a saved document's copy of the font is recognised.
  const std::array<uint8_t, 32>& digest() const { return digest_; }
  const SfntFont& sfnt() const { return sfnt_; }

  uint16_t glyph_for(char32_t c) const { return sfnt_.glyph_for(c); }
  bool covers(std::u32string_view text) const { return sfnt_.covers(text); }

 private:
  DefaultFont(std::vector<uint8_t> bytes, std::array<uint8_t, 32> digest);

  std::vector<uint8_t> bytes_;
  std::array<uint8_t, 32> digest_{};
  SfntFont sfnt_;  // views bytes_
};

// SHA-256 of `bytes`; absent only when the digest cannot be computed.
std::optional<std::array<uint8_t, 32>> sha256(std::span<const uint8_t> bytes);

// The files that may serve as the default font, best first: NanumGothic,
// then NanumBarunGothic, then any Korean font; only single TrueType files
// (face index 0), regular weight before others. Empty without fontconfig.
std::vector<std::filesystem::path> default_font_candidates();

// The process-wide default font: the first candidate that loads, found on
// first use behind a once-only guard; null when none does (for the whole run).
const DefaultFont* default_font();

}  // namespace brisvel::fonts
