#include "engine/pdfium/incremental_xref.h"

#include <optional>
#include <string_view>

namespace brisvel::pdfium {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f'; }

// The number at `at` after any white space; `at` moves past it.
std::optional<size_t> number_at(std::string_view text, size_t& at) {
  while (at < text.size() && is_space(text[at])) ++at;
  const size_t start = at;
  size_t value = 0;
  while (at < text.size() && is_digit(text[at]) && at - start < 15)
    value = value * 10 + (text[at++] - '0');
  if (at == start) return std::nullopt;
  return value;
}

// Where the dictionary of the "N G obj" at the start of `object` begins.
std::optional<size_t> dictionary_start(std::string_view object) {
  size_t at = 0;
  if (!number_at(object, at) || !number_at(object, at)) return std::nullopt;
  while (at < object.size() && is_space(object[at])) ++at;
  if (object.substr(at, 3) != "obj") return std::nullopt;
  at += 3;
  while (at < object.size() && is_space(object[at])) ++at;
  if (object.substr(at, 2) != "<<") return std::nullopt;
  return at;
}

}  // namespace

bool complete_incremental_xref_stream(std::vector<uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t startxref = text.rfind("startxref");
  if (startxref == std::string_view::npos) return false;
  size_t at = startxref + 9;
  const std::optional<size_t> offset = number_at(text, at);
  if (!offset || *offset >= startxref) return false;
  const std::string_view object = text.substr(*offset, startxref - *offset);
  const std::optional<size_t> dictionary = dictionary_start(object);
  if (!dictionary) return false;
  const size_t stream = object.find("stream", *dictionary);
  const size_t endstream = object.rfind("endstream");
  if (stream == std::string_view::npos || endstream == std::string_view::npos ||
      endstream <= stream)
    return false;
  const std::string_view keys = object.substr(*dictionary, stream - *dictionary);
  // Only a cross-reference stream has /W; a trailer or another object is not ours to touch.
  if (keys.find("/W") == std::string_view::npos || keys.find("/Index") == std::string_view::npos)
    return false;
  const bool add_type = keys.find("/Type") == std::string_view::npos;
  const bool add_endobj = object.find("endobj", endstream) == std::string_view::npos;
  if (!add_type && !add_endobj) return false;
  // The later insertion first, so the earlier position still holds.
  constexpr std::string_view kEndobj = "endobj\r\n", kType = "/Type/XRef";
  if (add_endobj) bytes.insert(bytes.begin() + startxref, kEndobj.begin(), kEndobj.end());
  if (add_type) {
    const size_t after_open = *offset + *dictionary + 2;
    bytes.insert(bytes.begin() + after_open, kType.begin(), kType.end());
  }
  return true;
}

}  // namespace brisvel::pdfium
