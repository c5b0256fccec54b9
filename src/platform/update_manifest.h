// The update manifest the publisher serves, and version numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisvel {

inline constexpr std::string_view kCurrentVersion = "1.1.0";

struct UpdateInfo {
  std::string version;
  std::string url;
  std::string sha256;  // as given, ASCII letters lower-cased
  std::uint64_t size = 0;  // 0: not checked
  friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// White space trimmed, leading "v"s dropped, then the parts between dots as
// decimal numbers (one leading "+" allowed); a part that is empty, holds
// anything else or does not fit in 32 bits counts as 0.
std::vector<std::uint32_t> parse_version(std::string_view text);

// Negative, zero or positive as `a` is older, the same or newer; the shorter
// list counts as padded with zeros, so 1.1 and 1.1.0 are the same.
int compare_versions(std::string_view a, std::string_view b);

// The text shown for any manifest that breaks the rules.
inline constexpr std::string_view kManifestError = "manifest";

// One JSON object with "version" (1 to 32 of 0-9 and "."), "url" (beginning
// with "https://" exactly), "sha256" (a string) and an optional "size" (used
// only when it is a non-negative whole number: 1e3 is a fraction's notation
// and counts as no size). Other members are ignored; a repeated member's last
// value wins. Anything else, a byte order mark included, is kManifestError.
std::variant<UpdateInfo, std::string> parse_manifest(std::string_view text);

// `manifest_url` + "?v=<current>&lang=<language>".
std::string manifest_request_url(std::string_view manifest_url, std::string_view language);

}  // namespace brisvel
