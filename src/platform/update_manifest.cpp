/*
 * Turns version text into number lists and compares them. It also checks the publisher's JSON
 * manifest and turns it into an UpdateInfo. parse_version feeds compare_versions, and
 * parse_manifest validates each field, returning either the info or kManifestError.
 * manifest_request_url builds the address a check asks for, carrying this program's version and
 * the UI language.
 */
#include "platform/update_manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace brisvel {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Any other character, or a value past 0xFFFFFFFF, makes the whole part 0 rather than a partial
// number: "12a" gives 0. The check runs after every digit, so the 64-bit value never overflows
// before it is caught.
std::uint32_t version_part(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + std::uint64_t(c - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

bool valid_version_text(const std::string& v) {
  return !v.empty() && v.size() <= 32 &&
         std::all_of(v.begin(), v.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

std::vector<std::uint32_t> parse_version(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  while (text.starts_with('v')) text.remove_prefix(1);
  std::vector<std::uint32_t> parts;
  // Always yields at least one part: "" gives {0}, "1..2" gives {1, 0, 2}, and "v1.2" gives {1, 2}
  // once the prefix is stripped.
  for (;;) {
    const size_t dot = text.find('.');
    parts.push_back(version_part(text.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

int compare_versions(std::string_view a, std::string_view b) {
  const auto x = parse_version(a), y = parse_version(b);
  // Missing parts count as 0, so "1.2" against "1.10" compares 2 with 10 and gives -1, while
  // "1.0.0" equals "1".
  for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const std::uint32_t p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

std::variant<UpdateInfo, std::string> parse_manifest(std::string_view text) {
  const std::string failure(kManifestError);
  // The JSON reader would skip a byte order mark; the manifest is plain JSON text.
  if (text.starts_with("\xEF\xBB\xBF")) return failure;
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false,
                                              /*ignore_comments=*/false);
  if (json.is_discarded() || !json.is_object()) return failure;
  auto text_member = [&](const char* name) -> const std::string* {
    auto it = json.find(name);
    return it != json.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* version = text_member("version");
  const std::string* url = text_member("url");
  const std::string* sha256 = text_member("sha256");
  if (!version || !url || !sha256) return failure;
  // Only digits and dots pass here, so "v1.2" or "1.2-beta" are refused even though parse_version
  // could read them.
  if (!valid_version_text(*version) || !url->starts_with("https://")) return failure;
  UpdateInfo info{*version, *url, *sha256, 0};
  // Lower-casing lets the digest match the lower-case text sha256_hex produces; all other
  // characters are kept as given.
  for (char& c : info.sha256)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // A negative or fractional number, or a string, leaves size at 0, which means the size is not
  // checked.
  if (auto size = json.find("size"); size != json.end() && size->is_number_unsigned())
    info.size = size->get<std::uint64_t>();
  return info;
}

// The language is appended as given, with no escaping.
std::string manifest_request_url(std::string_view manifest_url, std::string_view language) {
  return std::string(manifest_url) + "?v=" + std::string(kCurrentVersion) + "&lang=" +
         std::string(language);
}

}  // namespace brisvel
