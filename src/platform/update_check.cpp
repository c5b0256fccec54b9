/*
 * Decides from stored text whether the update check is due. The stored time must be plain decimal
 * seconds, the form that update_check_stamp writes.
 */
#include "platform/update_check.h"

#include <charconv>

namespace brisvel {
namespace {

std::optional<std::int64_t> parse_seconds(std::string_view text) {
  // The leading-digit test rejects a minus sign, which from_chars accepts for signed types.
  // Trailing text fails the end check, so "12x" counts as never checked.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool update_due(std::int64_t now, std::optional<std::string_view> last_check,
                std::optional<std::uint32_t> auto_update) {
  if (auto_update && *auto_update == 0) return false;
  const std::optional<std::int64_t> last = last_check ? parse_seconds(*last_check) : std::nullopt;
  if (!last) return true;
  if (*last > now) return true;
  return now - *last >= kUpdateCheckInterval;
}

std::string update_check_stamp(std::int64_t now) { return std::to_string(now); }

}  // namespace brisvel
