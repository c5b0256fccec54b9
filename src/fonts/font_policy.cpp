#include "fonts/font_policy.h"

#include <algorithm>
#include <cmath>

#include "fonts/default_font.h"

namespace brisvel::fonts {
namespace {

constexpr int kMaxPictureHeight = 2000;
constexpr int kMaxPictureWidth = 8000;

std::string reduced(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

}  // namespace

std::vector<LineFont> policy_steps(std::optional<std::string_view> font_name,
                                   std::optional<DocumentFontFit> document_font,
                                   std::u32string_view text, bool default_font_covers) {
  std::vector<LineFont> steps;
  if (font_name == kDefaultFontFamily) {
    if (default_font_covers) steps.push_back(LineFont::DefaultFont);
  } else if (font_name && document_font &&
             (document_font->drew_every_char ||
              (!document_font->embedded && is_printable_ascii(text)))) {
    // An embedded font is usually a subset: a character it never drew may
    // have no glyph in it and would show as nothing at all. A font that is
    // not embedded has only its simple encoding, which reaches no further
    // than ASCII for certain: Hangul through it would show as accented Latin.
    steps.push_back(LineFont::DocumentFont);
  }
  if (is_printable_ascii(text)) {
    steps.push_back(LineFont::Helvetica);
    return steps;
  }
  if (default_font_covers &&
      std::find(steps.begin(), steps.end(), LineFont::DefaultFont) == steps.end())
    steps.push_back(LineFont::DefaultFont);
  steps.push_back(LineFont::Picture);
  return steps;
}

bool is_fallback(std::optional<std::string_view> font_name, LineFont carried_by) {
  if (carried_by == LineFont::Picture) return true;
  if (!font_name) return false;
  if (*font_name == kDefaultFontFamily) return carried_by != LineFont::DefaultFont;
  return carried_by != LineFont::DocumentFont;
}

bool is_default_font_name(std::string_view name) {
  const std::string r = reduced(name);
  return r.starts_with(reduced(kDefaultFontFamily)) || r.starts_with("malgungothic");
}

std::string_view strip_subset_prefix(std::string_view name) {
  if (name.size() >= 8 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    return name.substr(7);
  return name;
}

bool is_printable_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x20 && c <= 0x7E; });
}

PictureSize picture_size(double measured_width, double measured_height) {
  const auto clamp = [](double v, int high) {
    if (!std::isfinite(v)) return 1;
    return static_cast<int>(std::clamp(std::ceil(v), 1.0, static_cast<double>(high)));
  };
  return {clamp(measured_width + 2, kMaxPictureWidth), clamp(measured_height, kMaxPictureHeight)};
}

}  // namespace brisvel::fonts
