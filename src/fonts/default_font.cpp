/*
 * Picks a TrueType font for the engine's default text through fontconfig and loads it. Candidates
 * come from three patterns in turn and are sorted within each. default_font tries them in order
 * and keeps the first file that passes from_bytes. from_bytes requires a single TrueType font,
 * takes a SHA-256 digest of its bytes, and parses it with SfntFont. It accepts the font only if
 * the parse has TrueType outlines and at least one glyph.
 */
#include "fonts/default_font.h"

#include <fontconfig/fontconfig.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "files/read_file.h"

namespace brisvel::fonts {
namespace {

// A single TrueType font: 0x00010000 or 'true'. Collections ('ttcf') and CFF
// fonts ('OTTO') cannot be embedded as one FontFile2 and subset by glyf/loca.
bool is_single_truetype(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  // Reads the first four bytes big-endian, as sfnt headers store them.
  const uint32_t version =
      uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  return version == 0x00010000 || version == 0x74727565;
}

// weight_distance is how far the face's weight is from FC_WEIGHT_REGULAR. upright is true for
// roman slant.
struct Candidate {
  std::filesystem::path file;
  int weight_distance = 0;
  bool upright = true;
};

// Fonts fontconfig lists for `pattern_text`, TrueType at face index 0 only,
// regular upright faces first.
std::vector<Candidate> listed(FcConfig* config, const char* pattern_text) {
  std::vector<Candidate> found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT,
                                          static_cast<char*>(nullptr));
  // When the pattern or the object set cannot be built, set stays null, and the loop and sort run
  // over nothing.
  FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = -1, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) continue;
    // Only face 0 of a file is taken; faces at other indices come from collections.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index != 0) continue;
    if (std::string_view(reinterpret_cast<const char*>(format)) != "TrueType") continue;
    // A missing weight or slant keeps its default, so such a face sorts as regular and upright.
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    found.push_back({reinterpret_cast<const char*>(file), std::abs(weight - FC_WEIGHT_REGULAR),
                     slant == FC_SLANT_ROMAN});
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  // Upright faces sort first, then faces closer to regular weight. A bold upright face (distance
  // 120) comes ahead of a regular italic one. stable_sort keeps fontconfig's order among equal
  // faces.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.upright != b.upright) return a.upright;
    return a.weight_distance < b.weight_distance;
  });
  return found;
}

}  // namespace

DefaultFont::DefaultFont(std::vector<uint8_t> bytes, std::array<uint8_t, 32> digest)
    : bytes_(std::move(bytes)), digest_(digest) {}

std::unique_ptr<const DefaultFont> DefaultFont::load(const std::filesystem::path& path) {
  auto bytes = files::read_whole_file(path);
  if (!bytes) return nullptr;
  return from_bytes(std::move(*bytes));
}

std::unique_ptr<const DefaultFont> DefaultFont::from_bytes(std::vector<uint8_t> bytes) {
  if (!is_single_truetype(bytes)) return nullptr;
  const auto digest = sha256(bytes);
  if (!digest) return nullptr;
  // The font is built first so that the parse runs over font->bytes_, the buffer the font keeps,
  // not the moved-from local vector.
  std::unique_ptr<DefaultFont> font(new DefaultFont(std::move(bytes), *digest));
  auto sfnt = SfntFont::parse(font->bytes_);
  if (!sfnt || !sfnt->has_truetype_outlines() || sfnt->glyph_count() == 0) return nullptr;
  font->sfnt_ = std::move(*sfnt);
  return font;
}

std::optional<std::array<uint8_t, 32>> sha256(std::span<const uint8_t> bytes) {
  std::array<uint8_t, 32> digest{};
  unsigned int size = 0;
  // EVP_Digest returns 0 on failure, and the size check rejects any digest shorter than 32 bytes.
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) ||
      size != digest.size())
    return std::nullopt;
  return digest;
}

std::vector<std::filesystem::path> default_font_candidates() {
  std::vector<std::filesystem::path> files;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return files;
  const std::string family = ":family=" + std::string(kDefaultFontFamily);
  // Files are taken in pattern order: the configured family, then NanumBarunGothic, then any font
  // covering Korean. A file found by an earlier pattern is not added again.
  for (const char* pattern : {family.c_str(), ":family=NanumBarunGothic", ":lang=ko"})
    for (Candidate& candidate : listed(config, pattern))
      if (std::find(files.begin(), files.end(), candidate.file) == files.end())
        files.push_back(std::move(candidate.file));
  FcConfigDestroy(config);
  return files;
}

const DefaultFont* default_font() {
  // Initialised once per process. If no candidate loads, null is cached, and later calls return
  // null without searching again.
  static const std::unique_ptr<const DefaultFont> font = [] {
    for (const std::filesystem::path& file : default_font_candidates())
      if (auto loaded = DefaultFont::load(file)) return loaded;
    return std::unique_ptr<const DefaultFont>();
  }();
  return font.get();
}

}  // namespace brisvel::fonts
